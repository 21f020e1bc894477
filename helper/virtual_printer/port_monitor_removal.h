// Removal of the port monitor's registry key. With the spooler stopped, the monitor and its
// port are gone when the spooler starts again.
#pragma once

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kOpenMonitorsKeyStep[] = L"RegOpenKeyExW(monitors)";
inline constexpr wchar_t kDeleteMonitorKeyStep[] = L"RegDeleteTreeW(monitor)";

// Deletes the key of "ZELT Port Monitor" and everything below it; a missing key is success.
bool DeletePortMonitor(const FailureReporter& report);

}  // namespace virtual_printer
