// The printer port is not deleted by a spooler call: it goes with its monitor. This step
// checks that nothing keeps it, before the monitor is removed.
#pragma once

#include <cstdint>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kFixedQueueStillUsesPortStep[] = L"FixedPrinterQueueStillUsesPrinterPort";
inline constexpr wchar_t kFixedPortMonitorMismatchStep[] = L"FixedPrinterPortMonitorMismatch";

// True when no queue prints to "ZELTPort:" and the port, if there is one, is served by
// "ZELT Port Monitor". `failure_code` becomes 12, then 10 for a conflict or 11 for a failed
// listing.
bool DeletePrinterPort(int32_t& failure_code, const FailureReporter& report);

}  // namespace virtual_printer
