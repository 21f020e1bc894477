// Path names, drive types and the current directory.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_path.h>
#include <winsim/text.h>

using winsim::ApiCall;

namespace {
// The longest path Windows handles, in UTF-16 units.
constexpr size_t kMaxPathUnits = 32767;

std::wstring full_path_for(const winsim::Process& p, std::wstring_view name) {
  const auto& env = p.environment;
  return winsim::fs::full_path(name, p.current_directory, [&env](wchar_t drive) {
    auto it = env.find(std::wstring{L'=', drive, L':'});
    return it == env.end() ? std::wstring() : it->second;
  });
}

// The two-call protocol: the length without terminator when it fits, else the size needed.
DWORD copy_out(const std::wstring& value, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
  return static_cast<DWORD>(value.size());
}
}  // namespace

DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  ApiCall call("GetFullPathNameW", name);
  if (call.blocked()) return call.fail(DWORD{0});
  if (name == nullptr) return call.fail(DWORD{0}, ERROR_INVALID_PARAMETER);
  if (*name == 0) return call.fail(DWORD{0}, ERROR_INVALID_NAME);
  std::wstring full = full_path_for(call.process(), name);
  if (full.size() >= kMaxPathUnits) return call.fail(DWORD{0}, ERROR_FILENAME_EXCED_RANGE);
  DWORD result = copy_out(full, buffer, size);
  if (result == full.size() && file_part) {
    size_t offset = winsim::fs::file_part_offset(full);
    *file_part = offset < full.size() ? buffer + offset : nullptr;
  }
  return result;
}

UINT WINAPI GetDriveTypeW(LPCWSTR root) {
  ApiCall call("GetDriveTypeW", root);
  if (call.blocked()) return call.fail(UINT{DRIVE_UNKNOWN});
  std::wstring path = root ? std::wstring(root) : call.process().current_directory.substr(0, 3);
  // Any directory names the volume it leads to (links followed); a missing final separator
  // is supplied.
  if (path.empty()) return DRIVE_NO_ROOT_DIR;
  if (!winsim::fs::is_separator(path.back())) path += L'\\';
  winsim::FsLookup r = winsim::file_system(call.machine()).lookup_for(call.process(), path, true);
  if (r.error != 0 || !r.node || !r.node->directory) return DRIVE_NO_ROOT_DIR;
  return r.drive->type;
}
