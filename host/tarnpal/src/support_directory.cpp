#include <windows.h>

#include <string>

#include "tarnpal.h"

namespace {

constexpr wchar_t kSupportDirectoryVariable[] = L"TARNPAL_SUPPORT_DIR";
constexpr DWORD kPathUnits = 32768;

// The variable's value; empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring value(kPathUnits, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return {};
  value.resize(length);
  return value;
}

// The directory of the process's executable, without a trailing backslash; empty on failure.
std::wstring ExecutableDirectory() {
  std::wstring path(kPathUnits, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  // Keep the backslash of a drive root ("C:\").
  if (slash == 2 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, slash);
}

}  // namespace

extern "C" int tarnpal_Directory_GetSupportDirectory(wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  std::wstring directory = EnvironmentValue(kSupportDirectoryVariable);
  if (directory.empty()) directory = ExecutableDirectory();
  if (directory.empty() || directory.size() + 1 > static_cast<size_t>(capacity)) return 0;
  directory.copy(buffer, directory.size());
  buffer[directory.size()] = L'\0';
  return 1;
}
