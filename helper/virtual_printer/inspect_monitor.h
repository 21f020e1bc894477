// The port monitor "ZELT Port Monitor": how the spooler has it loaded and its registry key.
#pragma once

#include <string_view>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kMonitorContractSizeStep[] = L"EnumMonitorsW(contract size)";
inline constexpr wchar_t kMonitorContractStep[] = L"EnumMonitorsW(contract)";
inline constexpr wchar_t kMonitorKeyContractStep[] = L"RegOpenKeyExW(monitor contract)";

// Absent when the spooler has no monitor of that name. The first one so named conforms when
// it is for "Windows x64", its DLL is the system directory's "ZELTPort.dll", and its key
// holds only the value "Driver" naming that DLL.
Inspection InspectMonitor(std::wstring_view system_directory, const FailureReporter& report);

}  // namespace virtual_printer
