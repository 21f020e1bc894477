#include "protected_file.h"

#include <objbase.h>

#include <climits>
#include <limits>
#include <string>

#include "sddl_security_attributes.h"
#include "security_match.h"

namespace virtual_printer {

namespace {

constexpr int kGuidTextLength = 39;  // with braces and the terminator
constexpr ULONGLONG kMaxWriteSize = std::numeric_limits<DWORD>::max();

// A plain file on a disk: no directory, no reparse point, exactly one link.
bool IsPlainSingleLinkFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         info.nNumberOfLinks == 1;
}

std::string ToUtf8(std::wstring_view text, bool& ok) {
  ok = false;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  const int units = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), units, bytes.data(), size, nullptr, nullptr) != size) {
    SetLastError(ERROR_INVALID_DATA);
    return {};
  }
  ok = true;
  return bytes;
}

bool WriteAll(HANDLE file, const void* bytes, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(file, bytes, size, &written, nullptr)) return false;
  if (written != size) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

bool NewGuidText(std::wstring& text) {
  GUID guid{};
  const HRESULT hr = CoCreateGuid(&guid);
  if (FAILED(hr)) {
    // A Windows error wrapped in the HRESULT is given back as itself.
    const DWORD code = static_cast<DWORD>(hr);
    SetLastError((code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code);
    return false;
  }
  wchar_t buffer[kGuidTextLength] = {};
  if (StringFromGUID2(guid, buffer, kGuidTextLength) != kGuidTextLength) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  text = buffer;
  return true;
}

// Removes our own temporary file; the error of what failed before stays the last error.
void DeleteTemporary(const std::wstring& path) {
  const DWORD error = GetLastError();
  DeleteFileW(path.c_str());
  SetLastError(error);
}

}  // namespace

bool CreateProtectedFile(std::wstring_view path, bool create, DWORD access, DWORD share, std::wstring_view sddl,
                         ScopedHandle& file) {
  file.reset();
  SddlSecurityAttributes attributes(sddl);
  if (!attributes.valid()) return false;
  const std::wstring name(path);
  ScopedHandle opened(CreateFileW(
      name.c_str(), access | READ_CONTROL | FILE_READ_ATTRIBUTES, share, create ? attributes.get() : nullptr,
      create ? CREATE_NEW : OPEN_EXISTING,
      create ? FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL
             : FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL,
      nullptr));
  if (!opened.valid()) return false;
  if (!IsPlainSingleLinkFile(opened.get())) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (!SecurityMatchesSddl(opened.get(), SE_FILE_OBJECT, sddl)) return false;
  file = std::move(opened);
  return true;
}

bool WriteProtectedText(std::wstring_view path, std::wstring_view text, bool append) {
  // Converted first, so that text that cannot be converted leaves no new empty file behind.
  bool converted = false;
  const std::string bytes = ToUtf8(text, converted);
  if (!converted) return false;
  ScopedHandle file;
  if (!CreateProtectedFile(path, !append, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ,
                           kProtectedFileSddl, file))
    return false;
  if (bytes.size() > kMaxWriteSize) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return WriteAll(file.get(), bytes.data(), static_cast<DWORD>(bytes.size())) && FlushFileBuffers(file.get());
}

bool ReplaceFileAtomically(std::wstring_view path, const BYTE* bytes, ULONGLONG size, std::wstring_view sddl) {
  if (bytes == nullptr || size == 0 || size > kMaxWriteSize) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::wstring guid;
  if (!NewGuidText(guid)) return false;
  const std::wstring target(path);
  const std::wstring temporary = target + kReplacementInfix + guid;
  {
    ScopedHandle file;
    if (!CreateProtectedFile(temporary, true, GENERIC_READ | GENERIC_WRITE, 0, sddl, file)) return false;
    LARGE_INTEGER written_size{};
    const bool written = WriteAll(file.get(), bytes, static_cast<DWORD>(size)) && FlushFileBuffers(file.get()) &&
                         GetFileSizeEx(file.get(), &written_size) &&
                         static_cast<ULONGLONG>(written_size.QuadPart) == size;
    if (!written) {
      file.reset();
      SetLastError(ERROR_WRITE_FAULT);
      DeleteTemporary(temporary);
      return false;
    }
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteTemporary(temporary);
    return false;
  }
  return true;
}

}  // namespace virtual_printer
