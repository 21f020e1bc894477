#include "virtual_printer/empty_driver_directory.h"

#include <windows.h>

#include <string>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {
namespace {

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsDotEntry(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

// Whether the directory holds nothing but its dot entries.
EmptyDirectoryRemoval CheckEmpty(const std::wstring& directory, const FailureReporter& report) {
  WIN32_FIND_DATAW found;
  ScopedFindHandle find;
  *find.receive() = FindFirstFileW(JoinPath(directory, L"*").c_str(), &found);
  if (!find.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return EmptyDirectoryRemoval::kRemovedOrAbsent;
    report(kListEmptyDriverDirectoryStep, error);
    return EmptyDirectoryRemoval::kError;
  }
  do {
    if (!IsDotEntry(found.cFileName)) {
      report(kRejectNonEmptyDriverDirectoryStep, ERROR_DIR_NOT_EMPTY);
      return EmptyDirectoryRemoval::kRejected;
    }
  } while (FindNextFileW(find.get(), &found));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) {
    report(kListEmptyDriverDirectoryNextStep, error);
    return EmptyDirectoryRemoval::kError;
  }
  return EmptyDirectoryRemoval::kRemovedOrAbsent;
}

}  // namespace

EmptyDirectoryRemoval RemoveEmptyDriverDirectory(std::wstring_view target_directory, const FailureReporter& report) {
  const std::wstring directory = JoinPath(target_directory, kDriverPackageDirectory);
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return NotFound(GetLastError()) ? EmptyDirectoryRemoval::kRemovedOrAbsent : EmptyDirectoryRemoval::kError;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    report(kRejectUnsafeEmptyDriverDirectoryStep, ERROR_INVALID_DATA);
    return EmptyDirectoryRemoval::kRejected;
  }

  const EmptyDirectoryRemoval listing = CheckEmpty(directory, report);
  if (listing != EmptyDirectoryRemoval::kRemovedOrAbsent) return listing;

  DWORD error = ERROR_SUCCESS;
  for (int attempt = 1; attempt <= kEmptyDriverDirectoryAttempts; ++attempt) {
    if (RemoveDirectoryW(directory.c_str())) return EmptyDirectoryRemoval::kRemovedOrAbsent;
    error = GetLastError();
    if (NotFound(error)) return EmptyDirectoryRemoval::kRemovedOrAbsent;
    if (error == ERROR_DIR_NOT_EMPTY) {
      report(kRemoveEmptyDriverDirectoryStep, ERROR_DIR_NOT_EMPTY);
      return EmptyDirectoryRemoval::kRejected;
    }
    // Someone may hold it open for a moment (a scanner, an indexer).
    if (attempt < kEmptyDriverDirectoryAttempts) Sleep(kEmptyDriverDirectoryRetryMilliseconds);
  }
  report(kRemoveEmptyDriverDirectoryStep, error);
  return EmptyDirectoryRemoval::kError;
}

}  // namespace virtual_printer
