#include "virtual_printer/directory_identity.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "cleanup_log.h"
#include "scoped_handle.h"

namespace virtual_printer {

namespace {

// Reports the failed step and leaves its error as the thread's last error.
void Fail(const wchar_t* step, DWORD error) {
  ReportFailure(step, error);
  SetLastError(error);
}

struct DirectoryIdentity {
  ULONGLONG volume = 0;
  FILE_ID_128 id{};
};

std::optional<DirectoryIdentity> ReadDirectoryIdentity(std::wstring_view path) {
  const std::wstring name(path);
  ScopedHandle directory(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!directory.valid()) {
    Fail(kCompareDirectoryIdentityOpenStep, GetLastError());
    return std::nullopt;
  }
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(directory.get(), FileStandardInfo, &standard, sizeof standard)) {
    Fail(kStandardInfoStep, GetLastError());
    return std::nullopt;
  }
  if (!standard.Directory) {
    Fail(kCompareDirectoryIdentityStep, ERROR_DIRECTORY);
    return std::nullopt;
  }
  FILE_ID_INFO id{};
  if (!GetFileInformationByHandleEx(directory.get(), FileIdInfo, &id, sizeof id)) {
    Fail(kFileIdInfoStep, GetLastError());
    return std::nullopt;
  }
  return DirectoryIdentity{id.VolumeSerialNumber, id.FileId};
}

}  // namespace

bool CompareDirectoryIdentity(std::wstring_view first, std::wstring_view second) {
  const auto a = ReadDirectoryIdentity(first);
  if (!a) return false;
  const auto b = ReadDirectoryIdentity(second);
  if (!b) return false;
  if (a->volume != b->volume || std::memcmp(&a->id, &b->id, sizeof a->id) != 0) {
    Fail(kCompareDirectoryIdentityStep, ERROR_NOT_SAME_DEVICE);
    return false;
  }
  return true;
}

}  // namespace virtual_printer
