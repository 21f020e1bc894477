#include "package_path.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace virtual_printer {

namespace {

constexpr size_t kMaxPathText = 32767;
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr size_t kDriveRootLength = 3;  // "C:\"

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StartsWithDriveRoot(std::wstring_view path) {
  return path.size() >= kDriveRootLength && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool ComponentValid(std::wstring_view component) {
  if (component.empty() || component == L"." || component == L"..") return false;
  if (component.find(L':') != std::wstring_view::npos) return false;
  return component.back() != L'.' && component.back() != L' ';
}

bool IsLocalDriveType(UINT type) {
  return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_CDROM || type == DRIVE_RAMDISK;
}

}  // namespace

bool PackagePathComponentsValid(std::wstring_view path) {
  if (path.size() <= kDriveRootLength) return true;
  std::wstring_view rest = path.substr(kDriveRootLength);
  if (rest.back() == L'\\') rest.remove_suffix(1);
  while (true) {
    const size_t separator = rest.find(L'\\');
    if (!ComponentValid(rest.substr(0, separator))) return false;
    if (separator == std::wstring_view::npos) return true;
    rest.remove_prefix(separator + 1);
  }
}

bool NormalizePackagePathLexically(std::wstring_view text, std::wstring& path) {
  path.clear();
  if (text.empty() || text.size() > kMaxPathText || text.find(L'\0') != std::wstring_view::npos) return false;
  std::wstring candidate(text);
  std::replace(candidate.begin(), candidate.end(), L'/', L'\\');
  const std::wstring_view view = candidate;
  if (view.substr(0, kLongUncPrefix.size()) == kLongUncPrefix || view.substr(0, kDevicePrefix.size()) == kDevicePrefix)
    return false;
  if (view.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) candidate.erase(0, kLongPathPrefix.size());
  if (!StartsWithDriveRoot(candidate) || candidate.find(L':', 2) != std::wstring::npos) return false;
  if (candidate.compare(0, 2, L"\\\\") == 0) return false;
  if (!PackagePathComponentsValid(candidate)) return false;
  path = std::move(candidate);
  return true;
}

bool NormalizePackagePath(std::wstring_view text, std::wstring& path) {
  path.clear();
  std::wstring lexical;
  if (!NormalizePackagePathLexically(text, lexical)) return false;

  const wchar_t root[] = {static_cast<wchar_t>(lexical[0] & ~0x20), L':', L'\\', L'\0'};
  if (!IsLocalDriveType(GetDriveTypeW(root))) return false;

  const DWORD needed = GetFullPathNameW(lexical.c_str(), 0, nullptr, nullptr);
  if (needed == 0 || needed > kMaxPathText) return false;
  std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 1, L'\0');
  const DWORD length = GetFullPathNameW(lexical.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0 || length >= buffer.size()) return false;

  std::wstring full(buffer.data(), length);
  std::replace(full.begin(), full.end(), L'/', L'\\');
  while (full.size() > kDriveRootLength && full.back() == L'\\') full.pop_back();
  if (!StartsWithDriveRoot(full) || !PackagePathComponentsValid(full)) return false;
  path = std::move(full);
  return true;
}

}  // namespace virtual_printer
