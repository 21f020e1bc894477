#include "package_directory.h"

#include "final_path.h"
#include "package_path.h"

namespace virtual_printer {

namespace {

constexpr wchar_t kNormalizeStep[] = L"NormalizePackageTargetPath";
constexpr wchar_t kOpenStep[] = L"OpenPackageDirectoryPath";
constexpr wchar_t kValidateStep[] = L"ValidatePackageDirectoryPath";
constexpr wchar_t kCanonicalStep[] = L"VerifyPackageDirectoryCanonicalPath";
constexpr size_t kDriveRootLength = 3;
// Windows leaves an open out of the share checks when it holds only attribute and
// security access; traverse access makes it count, so that withholding delete sharing
// really keeps the directory from being renamed or deleted while it is pinned.
constexpr DWORD kPinAccess = READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_TRAVERSE;

// A plain directory: no reparse point of any kind, and the directory flag set.
bool IsPlainDirectory(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return false;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || tag.ReparseTag != 0) return false;
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof(standard))) return false;
  return standard.Directory != FALSE;
}

}  // namespace

bool OpenPackageDirectory(std::wstring_view path, const FailureReporter& report, PackageDirectory& directory) {
  directory = PackageDirectory{};
  PackageDirectory opened;
  std::wstring normalized;
  if (!NormalizePackagePath(path, normalized)) {
    report(kNormalizeStep, ERROR_INVALID_NAME);
    return false;
  }

  size_t end = kDriveRootLength;
  while (true) {
    const std::wstring prefix = normalized.substr(0, end);
    ScopedHandle handle(CreateFileW(prefix.c_str(), kPinAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
      report(kOpenStep, GetLastError());
      return false;
    }
    if (!IsPlainDirectory(handle.get())) {
      report(kValidateStep, ERROR_REPARSE_TAG_INVALID);
      return false;
    }
    opened.handles.push_back(std::move(handle));
    if (end >= normalized.size()) break;
    const size_t next = normalized.find(L'\\', end + 1);
    end = next == std::wstring::npos ? normalized.size() : next;
  }

  std::wstring final_path;
  if (!NormalizedFinalPath(opened.handles.back().get(), final_path) ||
      !PathTextsEqualIgnoringCase(final_path, normalized)) {
    report(kCanonicalStep, ERROR_BAD_PATHNAME);
    return false;
  }
  opened.path = std::move(normalized);
  directory = std::move(opened);
  return true;
}

}  // namespace virtual_printer
