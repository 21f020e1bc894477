#include "module_path.h"

#include <vector>

namespace virtual_printer {

namespace {
constexpr DWORD kMaxModulePathBuffer = 32768;
}

bool QueryModuleFileName(std::wstring& path, DWORD& error) {
  path.clear();
  error = ERROR_SUCCESS;
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      error = GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_INVALID_DATA;
      return false;
    }
    if (length < buffer.size()) {
      path.assign(buffer.data(), length);
      return true;
    }
    // A full buffer means the path was cut.
    if (buffer.size() >= kMaxModulePathBuffer) {
      error = ERROR_FILENAME_EXCED_RANGE;
      return false;
    }
    buffer.assign(buffer.size() * 2 > kMaxModulePathBuffer ? kMaxModulePathBuffer : buffer.size() * 2, L'\0');
  }
}

std::wstring_view ParentDirectory(std::wstring_view path) {
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring_view::npos) return {};
  // A file at a drive root: the root keeps its separator.
  if (separator == 2 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, separator);
}

std::wstring_view LastComponent(std::wstring_view path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

}  // namespace virtual_printer
