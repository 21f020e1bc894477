#include "final_path.h"

#include <vector>

#include "package_path.h"

namespace virtual_printer {

namespace {
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr DWORD kMaxPathBuffer = 32768;
}  // namespace

bool NormalizedFinalPath(HANDLE handle, std::wstring& path) {
  path.clear();
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  DWORD length = 0;
  while (true) {
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return false;
    if (length < buffer.size()) break;
    // Too small: the answer is the size needed, terminator included.
    if (length > kMaxPathBuffer || buffer.size() >= kMaxPathBuffer) return false;
    buffer.assign(length, L'\0');
  }
  std::wstring_view final_path(buffer.data(), length);
  if (final_path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) return false;
  if (final_path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) final_path.remove_prefix(kLongPathPrefix.size());
  return NormalizePackagePath(final_path, path);
}

bool PathTextsEqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace virtual_printer
