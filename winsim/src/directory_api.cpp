// The process's current directory.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_path.h>

using winsim::ApiCall;

namespace {
// Windows keeps the directory with a trailing separator, which must fit in MAX_PATH.
constexpr size_t kMaxCurrentDirectory = MAX_PATH - 2;

bool is_root(const std::wstring& path) { return path.size() == 3 && path[1] == L':'; }
}  // namespace

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  ApiCall call("GetCurrentDirectoryW");
  if (call.blocked()) return call.fail(DWORD{0});
  const std::wstring& directory = call.process().current_directory;
  if (buffer == nullptr || size <= directory.size()) return static_cast<DWORD>(directory.size() + 1);
  std::memcpy(buffer, directory.c_str(), (directory.size() + 1) * sizeof(wchar_t));
  return static_cast<DWORD>(directory.size());
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  ApiCall call("SetCurrentDirectoryW", path);
  if (call.blocked()) return call.fail(FALSE);
  if (path == nullptr || *path == 0) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  winsim::Process& process = call.process();
  std::wstring full = winsim::fs::full_path(path, process.current_directory);
  // Kept as the caller spelled it, without a trailing separator except at a drive's root.
  while (full.size() > 1 && full.back() == L'\\' && !is_root(full)) full.pop_back();
  if (full.size() > kMaxCurrentDirectory) return call.fail(FALSE, ERROR_FILENAME_EXCED_RANGE);
  winsim::FsLookup found = winsim::file_system(call.machine()).lookup_for(process, full, true);
  if (found.error != 0) return call.fail(FALSE, found.error);
  if (!found.node) return call.fail(FALSE, ERROR_FILE_NOT_FOUND);
  if (!found.node->directory) return call.fail(FALSE, ERROR_DIRECTORY);
  process.current_directory = full;
  return TRUE;
}
