#include "virtual_printer/inspect_driver_directory.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_scopes.h"

namespace virtual_printer {
namespace {

constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

bool IsDotEntry(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

}  // namespace

Inspection InspectDriverDirectory(std::wstring_view target_directory, const FailureReporter& report) {
  const std::wstring directory = JoinPath(target_directory, kDriverPackageDirectory);
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Inspection::kAbsent;
    report(kDriverDirectoryContractStep, error);
    return Inspection::kFailed;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return Inspection::kMismatch;

  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find;
  *find.receive() = FindFirstFileW(JoinPath(directory, L"*").c_str(), &entry);
  if (!find.valid()) {
    // No entry at all matches: the listing is empty.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      report(kDriverDirectoryListingStep, error);
      return Inspection::kFailed;
    }
  } else {
    do {
      if (IsDotEntry(entry.cFileName)) continue;
      const DWORD child = GetFileAttributesW(JoinPath(directory, entry.cFileName).c_str());
      if (child == INVALID_FILE_ATTRIBUTES) {
        report(kDriverDirectoryChildContractStep, GetLastError());
        return Inspection::kFailed;
      }
      if (child & kNotPlain) return Inspection::kMismatch;
      names.push_back(AsciiLower(entry.cFileName));
    } while (FindNextFileW(find.get(), &entry));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
      report(kDriverDirectoryListingStep, error);
      return Inspection::kFailed;
    }
  }

  if (names.empty()) return Inspection::kConforming;
  std::vector<std::wstring> package = {kDriverPackageCatalogLower, kDriverPackageInfLower, kDriverPackagePpdLower};
  std::sort(names.begin(), names.end());
  std::sort(package.begin(), package.end());
  return names == package ? Inspection::kConforming : Inspection::kMismatch;
}

}  // namespace virtual_printer
