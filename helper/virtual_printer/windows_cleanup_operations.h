// The Windows implementation of the virtual printer's cleanup operations and the state its
// steps share. The entry creates one for the whole process; it is never copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reporting.h"
#include "virtual_printer/cleanup_operations.h"
#include "virtual_printer/spooler_control.h"

namespace virtual_printer {

class WindowsCleanupOperations final : public CleanupOperations {
 public:
  // The code the cleanup flow returns when a step fails: 10 conflict with the contract,
  // 11 a probe or Windows call failed, 12 something is still present or in use.
  static constexpr int32_t kStillPresentFailureCode = virtual_printer::kStillPresentFailureCode;

  explicit WindowsCleanupOperations(int32_t failure_code = kStillPresentFailureCode);
  WindowsCleanupOperations(const WindowsCleanupOperations&) = delete;
  WindowsCleanupOperations& operator=(const WindowsCleanupOperations&) = delete;

  OwnerState ReadOwnerInstallPath(std::wstring& path) override;
  // The spooler for the cleanup: the first preparation captures its state, the restore
  // brings that state back.
  bool PrepareSpoolerForCleanupInspection() override;
  bool RestoreOriginalSpoolerState() override;
  ContractInspection InspectCleanupContract(std::wstring_view target_directory) override;
  bool TerminateOwnedTray(std::wstring_view target_directory) override;
  bool DeleteRunValue() override;
  bool DeletePrinterQueue() override;
  bool DeletePrinterPort() override;
  bool DeletePrinterDriver() override;
  bool StopSpooler() override;
  bool DeletePortMonitor() override;
  bool DeleteSystemDlls() override;
  bool StartSpooler() override;
  bool DeleteLocalPayload(std::wstring_view target_directory) override;
  bool DeleteOwnerMarker() override;
  bool VerifyCleanupPostconditions(std::wstring_view target_directory) override;
  int32_t RecoverOwnerlessLegacy(std::wstring_view target_directory) override;
  void WaitBeforeRetry() override;
  bool CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second) override;
  void ReportFailure(std::wstring_view step, DWORD error) override;
  int32_t LastFailureCode() const override { return failure_code_; }
  bool DriverDeletionBlocked() const override { return driver_deletion_blocked_; }

 private:
  // Every step reports through ReportFailure.
  FailureReporter Reporter();

  int32_t failure_code_;
  SpoolerCapture spooler_capture_;
  bool driver_deletion_blocked_ = false;
};

}  // namespace virtual_printer
