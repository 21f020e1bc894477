#include "virtual_printer/cleanup_flow.h"

#include <string>

namespace virtual_printer {

namespace {

constexpr wchar_t kReadOwnerStep[] = L"ReadOwnerInstallPath";
constexpr wchar_t kOwnerDirectoryMismatchStep[] = L"OwnerInstallDirectoryMismatch";
constexpr wchar_t kOwnerManagedByInstallerStep[] = L"OwnerManagedByWindowsInstaller";
constexpr wchar_t kPrepareSpoolerStep[] = L"PrepareSpoolerForCleanupInspection";
constexpr wchar_t kRestoreAfterPreparationStep[] = L"RestoreSpoolerAfterPreparationFailure";
constexpr wchar_t kContractConflictStep[] = L"CleanupContractConflict";
constexpr wchar_t kInspectContractStep[] = L"InspectCleanupContract";
constexpr wchar_t kRestoreAfterFailureStep[] = L"RestoreSpoolerAfterCleanupFailure";
constexpr wchar_t kTerminateTrayStep[] = L"TerminateOwnedTray";
constexpr wchar_t kDeleteRunValueStep[] = L"DeleteRunValue";
constexpr wchar_t kDeleteQueueStep[] = L"DeletePrinterQueue";
constexpr wchar_t kDeletePortStep[] = L"DeletePrinterPort";
constexpr wchar_t kDeleteDriverStep[] = L"DeletePrinterDriver";
constexpr wchar_t kStopSpoolerStep[] = L"StopSpooler";
constexpr wchar_t kDeleteMonitorStep[] = L"DeletePortMonitor";
constexpr wchar_t kDeleteSystemDllsStep[] = L"DeleteSystemDlls";
constexpr wchar_t kStartSpoolerStep[] = L"StartSpooler";
constexpr wchar_t kDeletePayloadStep[] = L"DeleteLocalPayload";
constexpr wchar_t kVerifyPostconditionsStep[] = L"VerifyCleanupPostconditions";
constexpr wchar_t kRestoreOriginalStep[] = L"RestoreOriginalSpoolerState";
constexpr wchar_t kDeleteOwnerMarkerStep[] = L"DeleteOwnerMarker";

// Attempts per step. The DLLs get the most: the spooler may keep them mapped for a few
// seconds after it stopped.
constexpr int kQueueAttempts = 3;
constexpr int kPortAttempts = 3;
constexpr int kSystemDllAttempts = 26;
constexpr int kStartAttempts = 3;
constexpr int kPayloadAttempts = 3;

// Calls `step` up to `attempts` times, waiting between attempts but not after the last.
template <class Step>
bool WithRetries(CleanupOperations& operations, int attempts, Step step) {
  for (int attempt = 1;; ++attempt) {
    if (step()) return true;
    if (attempt >= attempts) return false;
    operations.WaitBeforeRetry();
  }
}

// Every failure ends with the spooler put back; when that fails too, the answer says so.
int32_t RestoreAfterFailure(CleanupOperations& operations, int32_t answer) {
  if (operations.RestoreOriginalSpoolerState()) return answer;
  operations.ReportFailure(kRestoreAfterFailureStep, ERROR_GEN_FAILURE);
  return kCleanupSpoolerNotRestored;
}

int32_t FailAtStep(CleanupOperations& operations, const wchar_t* step) {
  operations.ReportFailure(step, ERROR_GEN_FAILURE);
  return RestoreAfterFailure(operations, operations.LastFailureCode());
}

// A failure while the spooler may be stopped: start it again first (its answer does not
// matter, the restore follows and says whether the spooler came back).
int32_t FailWithSpoolerStopped(CleanupOperations& operations, const wchar_t* step) {
  WithRetries(operations, kStartAttempts, [&] { return operations.StartSpooler(); });
  return FailAtStep(operations, step);
}

}  // namespace

int32_t RunCleanupFlow(std::wstring_view target_directory, CleanupOperations& operations) {
  std::wstring owner_path;
  const OwnerState owner = operations.ReadOwnerInstallPath(owner_path);
  switch (owner) {
    case OwnerState::kNoOwnerMarker:
      if (operations.VerifyCleanupPostconditions(target_directory)) return kCleanupDone;
      return operations.RecoverOwnerlessLegacy(target_directory);
    case OwnerState::kOwnedOutsideWindowsInstaller:
    case OwnerState::kOwnedByWindowsInstaller:
      if (!operations.CompareDirectoryIdentity(owner_path, target_directory)) {
        operations.ReportFailure(kOwnerDirectoryMismatchStep, ERROR_INVALID_OWNER);
        return kCleanupRefused;
      }
      if (owner == OwnerState::kOwnedByWindowsInstaller) {
        operations.ReportFailure(kOwnerManagedByInstallerStep, ERROR_ACCESS_DENIED);
        return kCleanupRefused;
      }
      break;
    case OwnerState::kUnreadable:
    default:
      operations.ReportFailure(kReadOwnerStep, ERROR_INVALID_DATA);
      return kCleanupWindowsFailure;
  }

  if (!operations.PrepareSpoolerForCleanupInspection()) {
    operations.ReportFailure(kPrepareSpoolerStep, ERROR_GEN_FAILURE);
    if (operations.RestoreOriginalSpoolerState()) return kCleanupWindowsFailure;
    operations.ReportFailure(kRestoreAfterPreparationStep, ERROR_GEN_FAILURE);
    return kCleanupSpoolerNotRestored;
  }

  switch (operations.InspectCleanupContract(target_directory)) {
    case ContractInspection::kClean:
      break;
    case ContractInspection::kConflict:
      operations.ReportFailure(kContractConflictStep, ERROR_INVALID_DATA);
      return RestoreAfterFailure(operations, kCleanupRefused);
    case ContractInspection::kError:
    default:
      operations.ReportFailure(kInspectContractStep, ERROR_GEN_FAILURE);
      return RestoreAfterFailure(operations, kCleanupWindowsFailure);
  }

  if (!operations.TerminateOwnedTray(target_directory)) return FailAtStep(operations, kTerminateTrayStep);
  if (!operations.DeleteRunValue()) return FailAtStep(operations, kDeleteRunValueStep);
  if (!WithRetries(operations, kQueueAttempts, [&] { return operations.DeletePrinterQueue(); }))
    return FailAtStep(operations, kDeleteQueueStep);
  if (!WithRetries(operations, kPortAttempts, [&] { return operations.DeletePrinterPort(); }))
    return FailAtStep(operations, kDeletePortStep);
  if (!operations.DeletePrinterDriver()) {
    // A driver that stays in use was reported where it was found; no step line repeats it.
    if (operations.DriverDeletionBlocked()) return RestoreAfterFailure(operations, operations.LastFailureCode());
    return FailAtStep(operations, kDeleteDriverStep);
  }

  if (!operations.StopSpooler()) return FailWithSpoolerStopped(operations, kStopSpoolerStep);
  if (!operations.DeletePortMonitor()) return FailWithSpoolerStopped(operations, kDeleteMonitorStep);
  if (!WithRetries(operations, kSystemDllAttempts, [&] { return operations.DeleteSystemDlls(); }))
    return FailWithSpoolerStopped(operations, kDeleteSystemDllsStep);
  if (!WithRetries(operations, kStartAttempts, [&] { return operations.StartSpooler(); }))
    return FailAtStep(operations, kStartSpoolerStep);

  if (!WithRetries(operations, kPayloadAttempts, [&] { return operations.DeleteLocalPayload(target_directory); }))
    return FailAtStep(operations, kDeletePayloadStep);
  if (!operations.VerifyCleanupPostconditions(target_directory)) return FailAtStep(operations, kVerifyPostconditionsStep);

  if (!operations.RestoreOriginalSpoolerState()) {
    operations.ReportFailure(kRestoreOriginalStep, ERROR_GEN_FAILURE);
    return kCleanupSpoolerNotRestored;
  }
  // The marker goes last, so that whatever is still installed keeps its owner.
  if (!operations.DeleteOwnerMarker()) return FailAtStep(operations, kDeleteOwnerMarkerStep);
  return kCleanupDone;
}

}  // namespace virtual_printer
