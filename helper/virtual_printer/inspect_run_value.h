// The Run value "ZELTTray": it must start the target's tray program and nothing else.
#pragma once

#include <string_view>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kRunKeyContractStep[] = L"RegOpenKeyExW(Run contract)";
inline constexpr wchar_t kRunValueContractSizeStep[] = L"RegQueryValueExW(Run contract size)";
inline constexpr wchar_t kRunValueContractStep[] = L"RegQueryValueExW(Run contract)";
inline constexpr wchar_t kRunCommandLineContractStep[] = L"CommandLineToArgvW(Run contract)";

// Conforming when the value's text, split as a command line and not environment-expanded,
// is exactly one argument naming the target directory's "zelttray.exe".
Inspection InspectRunValue(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
