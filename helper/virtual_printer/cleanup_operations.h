// The steps of removing, checking and recovering the virtual printer, one operation each, so
// that the decisions above them can also run against a substitute. The process uses
// WindowsCleanupOperations. The order of the operations is part of the interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <windows.h>
// The real winspool.h makes DeletePrinterDriver a macro; included here, it renames the
// operation alike in every file that sees the interface.
#include <winspool.h>

#include "virtual_printer/contract_inspection.h"

namespace virtual_printer {

// What ReadOwnerInstallPath found.
enum class OwnerState : int32_t {
  kNoOwnerMarker = 0,
  kOwnedOutsideWindowsInstaller = 1,  // the path is returned
  kOwnedByWindowsInstaller = 2,       // the path is returned
  kUnreadable = 3,                    // the path is empty
};

// Codes a failed step leaves for the flow to answer.
inline constexpr int32_t kConflictFailureCode = 10;
inline constexpr int32_t kProbeFailureCode = 11;
inline constexpr int32_t kStillPresentFailureCode = 12;

class CleanupOperations {
 public:
  virtual ~CleanupOperations() = default;

  virtual OwnerState ReadOwnerInstallPath(std::wstring& path) = 0;
  virtual bool PrepareSpoolerForCleanupInspection() { return true; }
  virtual bool RestoreOriginalSpoolerState() { return true; }
  virtual ContractInspection InspectCleanupContract(std::wstring_view target_directory) = 0;
  virtual bool TerminateOwnedTray(std::wstring_view target_directory) = 0;
  virtual bool DeleteRunValue() = 0;
  virtual bool DeletePrinterQueue() = 0;
  virtual bool DeletePrinterPort() = 0;
  virtual bool DeletePrinterDriver() = 0;
  virtual bool StopSpooler() = 0;
  virtual bool DeletePortMonitor() = 0;
  virtual bool DeleteSystemDlls() = 0;
  virtual bool StartSpooler() = 0;
  virtual bool DeleteLocalPayload(std::wstring_view target_directory) = 0;
  virtual bool DeleteOwnerMarker() = 0;
  virtual bool VerifyCleanupPostconditions(std::wstring_view target_directory) = 0;
  virtual bool InspectExactReuse(std::wstring_view target_directory, std::wstring_view expected_version) {
    (void)target_directory;
    (void)expected_version;
    return false;
  }
  virtual int32_t RecoverOwnerlessLegacy(std::wstring_view target_directory) = 0;
  virtual void WaitBeforeRetry() = 0;
  virtual bool CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second) = 0;
  virtual void ReportFailure(std::wstring_view step, DWORD error) = 0;
  virtual int32_t LastFailureCode() const { return kStillPresentFailureCode; }
  virtual bool DriverDeletionBlocked() const { return false; }
};

}  // namespace virtual_printer
