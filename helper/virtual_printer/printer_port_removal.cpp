#include "virtual_printer/printer_port_removal.h"

#include <windows.h>

#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/contract_inspection.h"
#include "virtual_printer/inspect_port.h"
#include "virtual_printer/inspect_queue_consumers.h"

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

  switch (InspectPort(report)) {
    case Inspection::kFailed:
      failure_code = kProbeFailureCode;
      return false;
    case Inspection::kMismatch:
      failure_code = kConflictFailureCode;
      report(kFixedPortMonitorMismatchStep, ERROR_INVALID_DATA);
      return false;
    case Inspection::kAbsent:
    case Inspection::kConforming:
      break;
  }
  return true;
}

}  // namespace virtual_printer
