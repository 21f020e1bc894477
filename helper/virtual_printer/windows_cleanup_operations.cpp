#include "virtual_printer/windows_cleanup_operations.h"

#include <windows.h>

#include "cleanup_log.h"
#include "virtual_printer/cleanup_postconditions.h"
#include "virtual_printer/directory_identity.h"
#include "virtual_printer/owned_tray.h"
#include "virtual_printer/owner_marker.h"
#include "virtual_printer/payload_deletion.h"
#include "virtual_printer/port_monitor_removal.h"
#include "virtual_printer/printer_driver_removal.h"
#include "virtual_printer/printer_port_removal.h"
#include "virtual_printer/printer_queue_removal.h"
#include "virtual_printer/run_value_removal.h"

namespace virtual_printer {
namespace {

constexpr wchar_t kRecoverOwnerlessLegacyStep[] = L"RecoverOwnerlessLegacy";
constexpr DWORD kRetryDelayMilliseconds = 200;

}  // namespace

WindowsCleanupOperations::WindowsCleanupOperations(int32_t failure_code) : failure_code_(failure_code) {}

FailureReporter WindowsCleanupOperations::Reporter() {
  return [this](std::wstring_view step, DWORD error) { ReportFailure(step, error); };
}

OwnerState WindowsCleanupOperations::ReadOwnerInstallPath(std::wstring& path) {
  return ReadOwnerMarker(path, Reporter());
}

bool WindowsCleanupOperations::PrepareSpoolerForCleanupInspection() {
  return virtual_printer::PrepareSpoolerForCleanupInspection(spooler_capture_, Reporter());
}

bool WindowsCleanupOperations::RestoreOriginalSpoolerState() {
  return virtual_printer::RestoreOriginalSpoolerState(spooler_capture_, Reporter());
}

ContractInspection WindowsCleanupOperations::InspectCleanupContract(std::wstring_view target_directory) {
  return virtual_printer::InspectCleanupContract(target_directory, Reporter());
}

bool WindowsCleanupOperations::TerminateOwnedTray(std::wstring_view target_directory) {
  return virtual_printer::TerminateOwnedTray(target_directory, Reporter());
}

bool WindowsCleanupOperations::DeleteRunValue() { return virtual_printer::DeleteRunValue(Reporter()); }

bool WindowsCleanupOperations::DeletePrinterQueue() {
  return virtual_printer::DeletePrinterQueue(failure_code_, Reporter());
}

bool WindowsCleanupOperations::DeletePrinterPort() {
  return virtual_printer::DeletePrinterPort(failure_code_, Reporter());
}

bool WindowsCleanupOperations::DeletePrinterDriver() {
  const SpoolerRestart restart{[this] { return StopSpooler(); }, [this] { return StartSpooler(); }};
  return RemovePrinterDriver(restart, failure_code_, driver_deletion_blocked_, Reporter());
}

bool WindowsCleanupOperations::StopSpooler() { return virtual_printer::StopSpooler(Reporter()); }

bool WindowsCleanupOperations::DeletePortMonitor() { return virtual_printer::DeletePortMonitor(Reporter()); }

bool WindowsCleanupOperations::DeleteSystemDlls() { return virtual_printer::DeleteSystemDlls(Reporter()); }

bool WindowsCleanupOperations::StartSpooler() { return virtual_printer::StartSpooler(Reporter()); }

bool WindowsCleanupOperations::DeleteLocalPayload(std::wstring_view target_directory) {
  return virtual_printer::DeleteLocalPayload(target_directory, Reporter());
}

bool WindowsCleanupOperations::DeleteOwnerMarker() { return virtual_printer::DeleteOwnerMarker(Reporter()); }

bool WindowsCleanupOperations::VerifyCleanupPostconditions(std::wstring_view target_directory) {
  return virtual_printer::VerifyCleanupPostconditions(target_directory, failure_code_, Reporter());
}

int32_t WindowsCleanupOperations::RecoverOwnerlessLegacy(std::wstring_view target_directory) {
  (void)target_directory;
  // Legacy recovery is not built yet: the mode fails as a failed call would.
  ReportFailure(kRecoverOwnerlessLegacyStep, ERROR_NOT_SUPPORTED);
  return kProbeFailureCode;
}

void WindowsCleanupOperations::WaitBeforeRetry() { Sleep(kRetryDelayMilliseconds); }

bool WindowsCleanupOperations::CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second) {
  return virtual_printer::CompareDirectoryIdentity(first, second);
}

void WindowsCleanupOperations::ReportFailure(std::wstring_view step, DWORD error) {
  virtual_printer::ReportFailure(step, error);
}

}  // namespace virtual_printer
