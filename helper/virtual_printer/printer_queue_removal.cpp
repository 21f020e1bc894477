#include "virtual_printer/printer_queue_removal.h"

#include <windows.h>
#include <winspool.h>

#include <string>

#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_answer.h"
#include "virtual_printer/inspect_queue.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/settle_inspection.h"

namespace virtual_printer {
namespace {

constexpr DWORD kQueueDeletionAccess = DELETE | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;

bool QueueGone(DWORD error) { return error == ERROR_INVALID_PRINTER_NAME || error == ERROR_FILE_NOT_FOUND; }

bool WaitUntilGone(int32_t& failure_code, const FailureReporter& report) {
  const ULONGLONG started = GetTickCount64();
  while (true) {
    if (const auto settled = SettleInspection(InspectQueue(report), kQueueReplacedDuringDeletionStep, failure_code, report))
      return *settled;
    if (GetTickCount64() - started >= kQueueDeletionWaitMilliseconds) {
      report(kWaitForQueueDeletionStep, ERROR_BUSY);
      return false;
    }
    Sleep(kQueueDeletionPollMilliseconds);
  }
}

}  // namespace

bool DeletePrinterQueue(int32_t& failure_code, const FailureReporter& report) {
  failure_code = kStillPresentFailureCode;
  if (const auto settled = SettleInspection(InspectQueue(report), kQueueMismatchBeforeDeletionStep, failure_code, report))
    return *settled;

  {
    std::wstring name(kPrinterQueueName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, kQueueDeletionAccess};
    ScopedPrinterHandle printer;
    if (!OpenPrinterW(name.data(), printer.receive(), &defaults)) {
      const DWORD error = GetLastError();
      if (QueueGone(error)) return true;
      failure_code = kProbeFailureCode;
      report(kOpenQueueForDeletionStep, error);
      return false;
    }
    // The name may have been taken over between the inspection and the open.
    const Inspection on_handle = InspectQueueOnHandle(printer.get(), report);
    if (on_handle != Inspection::kConforming) {
      failure_code = on_handle == Inspection::kFailed ? kProbeFailureCode : kConflictFailureCode;
      report(kQueueChangedBeforeDeletionStep, ERROR_INVALID_DATA);
      return false;
    }
    if (!SetPrinterW(printer.get(), 0, nullptr, PRINTER_CONTROL_PURGE)) {
      const DWORD error = GetLastError();
      if (error != ERROR_SUCCESS && error != ERROR_NO_MORE_ITEMS) {
        report(kPurgeQueueStep, error);
        return false;
      }
    }
    if (!DeletePrinter(printer.get())) {
      const DWORD error = GetLastError();
      if (!QueueGone(error)) {
        report(kDeleteQueueStep, error);
        return false;
      }
    }
  }
  // The spooler removes the queue once the last handle is closed and its jobs are gone.
  return WaitUntilGone(failure_code, report);
}

}  // namespace virtual_printer
