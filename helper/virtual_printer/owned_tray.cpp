#include "virtual_printer/owned_tray.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "scoped_handle.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/path_equality.h"

namespace virtual_printer {
namespace {

// The process ended between the snapshot and the call.
bool Gone(DWORD error) { return error == ERROR_INVALID_PARAMETER; }

enum class TrayOutcome { kLeftAlone, kEnded, kFailed };

TrayOutcome EndIfOwned(DWORD process_id, const std::wstring& owned_image, const FailureReporter& report) {
  ScopedHandle query(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!query.valid()) {
    const DWORD error = GetLastError();
    if (Gone(error)) return TrayOutcome::kLeftAlone;
    report(kOpenTrayQueryStep, error);
    return TrayOutcome::kFailed;
  }
  std::vector<wchar_t> image(kTrayImagePathUnits, L'\0');
  DWORD size = kTrayImagePathUnits;
  if (!QueryFullProcessImageNameW(query.get(), 0, image.data(), &size)) {
    const DWORD error = GetLastError();
    if (Gone(error)) return TrayOutcome::kLeftAlone;
    report(kTrayImageStep, error);
    return TrayOutcome::kFailed;
  }
  // Another installation's tray.
  if (!PathsEqual(std::wstring_view(image.data(), size), owned_image)) return TrayOutcome::kLeftAlone;

  ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id));
  if (!process.valid()) {
    const DWORD error = GetLastError();
    if (Gone(error)) return TrayOutcome::kLeftAlone;
    report(kOpenTrayStep, error);
    return TrayOutcome::kFailed;
  }
  if (!TerminateProcess(process.get(), 0)) {
    const DWORD error = GetLastError();
    // Ending by itself meanwhile is as good as being ended.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return TrayOutcome::kEnded;
    report(kTerminateTrayStep, error);
    return TrayOutcome::kFailed;
  }
  const DWORD waited = WaitForSingleObject(process.get(), kTrayExitWaitMilliseconds);
  if (waited == WAIT_OBJECT_0) return TrayOutcome::kEnded;
  report(kWaitTrayStep, waited == WAIT_TIMEOUT ? static_cast<DWORD>(ERROR_TIMEOUT) : GetLastError());
  return TrayOutcome::kFailed;
}

}  // namespace

bool TerminateOwnedTray(std::wstring_view target_directory, const FailureReporter& report) {
  const std::wstring owned_image = JoinPath(target_directory, kTrayProgram);
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) {
    report(kTraySnapshotStep, GetLastError());
    return false;
  }
  bool failed = false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  BOOL more = Process32FirstW(snapshot.get(), &entry);
  const wchar_t* walk_step = kTrayFirstProcessStep;
  while (more) {
    if (NamesEqual(entry.szExeFile, kTrayProgram) &&
        EndIfOwned(entry.th32ProcessID, owned_image, report) == TrayOutcome::kFailed)
      failed = true;
    walk_step = kTrayNextProcessStep;
    more = Process32NextW(snapshot.get(), &entry);
  }
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) {
    report(walk_step, error);
    failed = true;
  }
  return !failed;
}

}  // namespace virtual_printer
