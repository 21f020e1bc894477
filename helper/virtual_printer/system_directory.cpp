#include "virtual_printer/system_directory.h"

#include <windows.h>

#include <vector>

namespace virtual_printer {

std::optional<std::wstring> QuerySystemDirectory(const FailureReporter& report) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  while (true) {
    const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) {
      report(kSystemDirectoryStep, GetLastError());
      return std::nullopt;
    }
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    // Too small: the length needed, terminator included.
    buffer.assign(length, L'\0');
  }
}

}  // namespace virtual_printer
