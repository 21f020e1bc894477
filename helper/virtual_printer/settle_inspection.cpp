#include "virtual_printer/settle_inspection.h"

#include <windows.h>

#include "virtual_printer/cleanup_operations.h"

namespace virtual_printer {

std::optional<bool> SettleInspection(Inspection inspection, const wchar_t* mismatch_step, int32_t& failure_code,
                                     const FailureReporter& report) {
  switch (inspection) {
    case Inspection::kAbsent:
      return true;
    case Inspection::kFailed:
      failure_code = kProbeFailureCode;
      return false;
    case Inspection::kMismatch:
      failure_code = kConflictFailureCode;
      report(mismatch_step, ERROR_INVALID_DATA);
      return false;
    case Inspection::kConforming:
      break;
  }
  return std::nullopt;
}

}  // namespace virtual_printer
