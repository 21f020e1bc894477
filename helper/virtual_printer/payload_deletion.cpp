#include "virtual_printer/payload_deletion.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/system_directory.h"

namespace virtual_printer {
namespace {

constexpr DWORD kUnsafe = ERROR_INVALID_DATA;
constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool IsDotEntry(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

bool IsPackageFile(const wchar_t* name) {
  return NamesEqual(name, kDriverPackageCatalog) || NamesEqual(name, kDriverPackageInf) ||
         NamesEqual(name, kDriverPackagePpd);
}

// Clears the read-only attribute if it is set; a file left without attributes is normal.
bool ClearReadOnly(const std::wstring& path, DWORD attributes, const FailureReporter& report) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (cleared == 0) cleared = FILE_ATTRIBUTE_NORMAL;
  if (SetFileAttributesW(path.c_str(), cleared)) return true;
  report(kClearReadOnlyStep, GetLastError());
  return false;
}

struct PackageEntry {
  std::wstring path;
  DWORD attributes = 0;
};

// The directory's entries, each checked to be a package file; nothing after a reported
// failure. The walk never descends: a subdirectory is refused where it is found.
std::optional<std::vector<PackageEntry>> CheckedPackageEntries(const std::wstring& directory,
                                                               const FailureReporter& report) {
  std::vector<PackageEntry> entries;
  WIN32_FIND_DATAW found;
  ScopedFindHandle find;
  *find.receive() = FindFirstFileW(JoinPath(directory, L"*").c_str(), &found);
  if (!find.valid()) {
    const DWORD error = GetLastError();
    // Nothing matches, or a directory it may not list: an empty walk; the removal decides.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED) return entries;
    report(kPackageDirectoryWalkStep, error);
    return std::nullopt;
  }
  do {
    if (IsDotEntry(found.cFileName)) continue;
    PackageEntry entry{JoinPath(directory, found.cFileName), 0};
    entry.attributes = GetFileAttributesW(entry.path.c_str());
    if (entry.attributes == INVALID_FILE_ATTRIBUTES || (entry.attributes & kNotPlain) != 0) {
      report(kRejectUnsafePayloadDirectoryEntryStep, kUnsafe);
      return std::nullopt;
    }
    if (!IsPackageFile(found.cFileName)) {
      report(kRejectUnknownDriverDirectoryEntryStep, kUnsafe);
      return std::nullopt;
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find.get(), &found));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) {
    report(kPackageDirectoryWalkStep, error);
    return std::nullopt;
  }
  return entries;
}

}  // namespace

bool DeletePayloadFile(std::wstring_view path, const FailureReporter& report) {
  const std::wstring name(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (NotFound(error)) return true;
    report(kPayloadAttributesStep, error);
    return false;
  }
  if (attributes & kNotPlain) {
    report(kRejectUnsafePayloadFileStep, kUnsafe);
    return false;
  }
  if (!ClearReadOnly(name, attributes, report)) return false;
  if (DeleteFileW(name.c_str())) return true;
  report(kDeletePayloadFileStep, GetLastError());
  return false;
}

bool DeletePackageDirectory(std::wstring_view directory, const FailureReporter& report) {
  const std::wstring path(directory);
  // The link itself is looked at, never its target: a junction here is refused, not followed.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (NotFound(error)) return true;
    report(kPackageDirectoryExistsStep, error);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    report(kRejectUnsafePayloadDirectoryStep, kUnsafe);
    return false;
  }

  const std::optional<std::vector<PackageEntry>> entries = CheckedPackageEntries(path, report);
  if (!entries) return false;
  for (const PackageEntry& entry : *entries)
    if (!ClearReadOnly(entry.path, entry.attributes, report)) return false;
  if (!ClearReadOnly(path, attributes, report)) return false;

  // Only the entries that were checked are deleted; one that appeared since keeps the
  // directory from going.
  for (const PackageEntry& entry : *entries) {
    if (DeleteFileW(entry.path.c_str())) continue;
    const DWORD error = GetLastError();
    if (NotFound(error)) continue;
    report(kPackageDirectoryRemoveStep, error);
    return false;
  }
  if (RemoveDirectoryW(path.c_str())) return true;
  const DWORD error = GetLastError();
  if (NotFound(error)) return true;
  report(kPackageDirectoryRemoveStep, error);
  return false;
}

bool DeleteSystemDlls(const FailureReporter& report) {
  const std::optional<std::wstring> system_directory = QuerySystemDirectory(report);
  if (!system_directory) return false;
  const bool monitor = DeletePayloadFile(JoinPath(*system_directory, kPortMonitorDll), report);
  const bool monitor_ui = DeletePayloadFile(JoinPath(*system_directory, kPortMonitorUiDll), report);
  return monitor && monitor_ui;
}

bool DeleteLocalPayload(std::wstring_view target_directory, const FailureReporter& report) {
  const bool tray = DeletePayloadFile(JoinPath(target_directory, kTrayProgram), report);
  const bool ghostscript = DeletePayloadFile(JoinPath(target_directory, kGhostscriptLibrary), report);
  const bool package = DeletePackageDirectory(JoinPath(target_directory, kDriverPackageDirectory), report);
  return tray && ghostscript && package;
}

}  // namespace virtual_printer
