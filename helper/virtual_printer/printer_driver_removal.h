// Deletion of the printer driver "ZELT Printer Driver", restarting the spooler once when
// the driver stays in use.
#pragma once

#include <cstdint>
#include <functional>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kConflictingDriverStep[] = L"ConflictingPrinterDriverVersionOrDuplicate";
inline constexpr wchar_t kFixedQueueStillUsesDriverStep[] = L"FixedQueueStillUsesPrinterDriver";
inline constexpr wchar_t kDeleteDriverCallStep[] = L"DeletePrinterDriverExW";
inline constexpr wchar_t kDriverReplacedDuringDeletionStep[] = L"PrinterDriverReplacedDuringDeletion";

// The spooler restart the deletion may use once: stop, then start.
struct SpoolerRestart {
  std::function<bool()> stop;
  std::function<bool()> start;
};

// Deletes the driver when only it is left: no queue may use it. An absent driver is
// success. `failure_code` becomes 12, then 10 for a conflict or 11 for a failed inspection;
// `blocked` is set when the driver stays in use after the restart.
bool RemovePrinterDriver(const SpoolerRestart& restart, int32_t& failure_code, bool& blocked,
                         const FailureReporter& report);

}  // namespace virtual_printer
