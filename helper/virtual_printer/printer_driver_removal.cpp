#include "virtual_printer/printer_driver_removal.h"

#include <windows.h>
#include <winspool.h>

#include <string>

#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/contract_inspection.h"
#include "virtual_printer/inspect_answer.h"
#include "virtual_printer/inspect_driver.h"
#include "virtual_printer/inspect_queue_consumers.h"
#include "virtual_printer/settle_inspection.h"

namespace virtual_printer {
namespace {

bool StillInUse(DWORD error) { return error == ERROR_PRINTER_DRIVER_IN_USE || error == ERROR_BUSY; }

}  // namespace

bool RemovePrinterDriver(const SpoolerRestart& restart, int32_t& failure_code, bool& blocked,
                         const FailureReporter& report) {
  failure_code = kStillPresentFailureCode;
  blocked = false;
  if (const auto settled = SettleInspection(InspectDriver(report), kConflictingDriverStep, failure_code, report))
    return *settled;

  const QueueConsumers consumers = InspectQueuesUsingDriver(report);
  if (!consumers.listed) {
    failure_code = kProbeFailureCode;
    return false;
  }
  if (consumers.use == QueueUse::kOtherQueue) {
    failure_code = kConflictFailureCode;
    report(kUnexpectedQueueUsesDriverStep, ERROR_PRINTER_DRIVER_IN_USE);
    return false;
  }
  if (consumers.use == QueueUse::kOnlyPrinterQueue) {
    report(kFixedQueueStillUsesDriverStep, ERROR_PRINTER_DRIVER_IN_USE);
    return false;
  }

  std::wstring environment(kPrinterEnvironment);
  std::wstring driver(kPrinterDriverName);
  bool restarted = false;
  while (true) {
    DWORD in_use = ERROR_PRINTER_DRIVER_IN_USE;
    if (!DeletePrinterDriverExW(nullptr, environment.data(), driver.data(), 0, 0)) {
      const DWORD error = GetLastError();
      if (error == ERROR_UNKNOWN_PRINTER_DRIVER) return true;
      if (!StillInUse(error)) {
        report(kDeleteDriverCallStep, error);
        return false;
      }
      in_use = error;
    }
    if (const auto settled =
            SettleInspection(InspectDriver(report), kDriverReplacedDuringDeletionStep, failure_code, report))
      return *settled;
    // A restart lets the spooler unload a driver it still holds; one restart per call.
    if (!restarted && restart.stop() && restart.start()) {
      restarted = true;
      continue;
    }
    blocked = true;
    report(kDeleteDriverCallStep, in_use);
    return false;
  }
}

}  // namespace virtual_printer
