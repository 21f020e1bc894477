#include "virtual_printer/printer_port_removal.h"

#include <windows.h>

#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/contract_inspection.h"
#include "virtual_printer/inspect_port.h"
#include "virtual_printer/inspect_queue_consumers.h"
#include "virtual_printer/settle_inspection.h"

namespace virtual_printer {

bool DeletePrinterPort(int32_t& failure_code, const FailureReporter& report) {
  failure_code = kStillPresentFailureCode;
  const QueueConsumers consumers = InspectQueuesUsingPort(report);
  if (!consumers.listed) {
    failure_code = kProbeFailureCode;
    return false;
  }
  if (consumers.use == QueueUse::kOtherQueue) {
    failure_code = kConflictFailureCode;
    report(kUnexpectedQueueUsesPortStep, ERROR_BUSY);
    return false;
  }
  if (consumers.use == QueueUse::kOnlyPrinterQueue) {
    report(kFixedQueueStillUsesPortStep, ERROR_BUSY);
    return false;
  }

  // No port, or the port with its own monitor: nothing keeps it once the monitor goes.
  return SettleInspection(InspectPort(report), kFixedPortMonitorMismatchStep, failure_code, report).value_or(true);
}

}  // namespace virtual_printer
