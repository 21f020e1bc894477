#include "object_check.h"

namespace virtual_printer {

bool CheckLogObject(HANDLE handle, ExpectedObject expected) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;

  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      tag.ReparseTag != 0) {
    SetLastError(ERROR_REPARSE_TAG_INVALID);
    return false;
  }
  const bool is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_directory != (expected == ExpectedObject::Directory)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (expected == ExpectedObject::File && info.nNumberOfLinks != 1) {
    SetLastError(ERROR_TOO_MANY_LINKS);
    return false;
  }
  return true;
}

}  // namespace virtual_printer
