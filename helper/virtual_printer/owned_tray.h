// Ending the target installation's tray program before its files are removed. Tray programs
// of other installations keep running.
#pragma once

#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kTraySnapshotStep[] = L"CreateToolhelp32Snapshot";
inline constexpr wchar_t kTrayFirstProcessStep[] = L"Process32FirstW";
inline constexpr wchar_t kTrayNextProcessStep[] = L"Process32NextW";
inline constexpr wchar_t kOpenTrayQueryStep[] = L"OpenProcess(query zelttray)";
inline constexpr wchar_t kTrayImageStep[] = L"QueryFullProcessImageNameW(zelttray)";
inline constexpr wchar_t kOpenTrayStep[] = L"OpenProcess(zelttray)";
inline constexpr wchar_t kWaitTrayStep[] = L"WaitForSingleObject(zelttray)";
inline constexpr wchar_t kTerminateTrayStep[] = L"TerminateProcess(zelttray)";

inline constexpr DWORD kTrayExitWaitMilliseconds = 5000;
// Long enough for any Windows path.
inline constexpr DWORD kTrayImagePathUnits = 32768;

// Terminates every running "zelttray.exe" whose image is the target directory's tray
// program, waiting for each to end. A process that ends on its own meanwhile is skipped.
// True when every such process is gone and nothing failed.
bool TerminateOwnedTray(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
