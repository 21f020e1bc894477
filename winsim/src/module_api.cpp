// LoadLibraryW, LoadLibraryExW, GetProcAddress and FreeLibrary: modules are found in the
// simulated file system as Windows searches for them, and loaded as the host libraries
// behind those files.
#include <windows.h>

#include <dlfcn.h>

#include <optional>
#include <string>
#include <vector>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_path.h>
#include <winsim/modules.h>

using winsim::ApiCall;
using winsim::LoadedModules;

namespace {
constexpr DWORD kSupportedFlags = LOAD_WITH_ALTERED_SEARCH_PATH;
constexpr wchar_t kDefaultExtension[] = L".dll";

bool has_directory(std::wstring_view name) { return name.find_first_of(L"\\/") != std::wstring_view::npos; }

// A name without an extension gets ".dll"; a trailing dot means "no extension".
std::wstring with_extension(std::wstring_view name) {
  std::wstring out(name);
  size_t sep = out.find_last_of(L"\\/");
  std::wstring_view file = sep == std::wstring::npos ? std::wstring_view(out) : std::wstring_view(out).substr(sep + 1);
  if (!file.empty() && file.back() == L'.')
    out.pop_back();
  else if (file.find(L'.') == std::wstring_view::npos)
    out += kDefaultExtension;
  return out;
}

std::wstring directory_of(const std::wstring& path) {
  size_t sep = path.find_last_of(L'\\');
  if (sep == std::wstring::npos) return {};
  return sep == 2 && path[1] == L':' ? path.substr(0, 3) : path.substr(0, sep);
}

std::wstring join(const std::wstring& directory, const std::wstring& name) {
  if (directory.empty()) return name;
  return directory.back() == L'\\' ? directory + name : directory + L"\\" + name;
}

// The directories searched for a bare name, in the order of safe DLL search mode.
std::vector<std::wstring> search_path(const winsim::Process& process) {
  std::vector<std::wstring> dirs = {directory_of(process.image_path), L"C:\\Windows\\System32",
                                    L"C:\\Windows\\System", L"C:\\Windows", process.current_directory};
  auto path = process.environment.find(std::wstring_view(L"PATH"));
  if (path != process.environment.end()) {
    std::wstring_view rest = path->second;
    while (!rest.empty()) {
      size_t end = rest.find(L';');
      std::wstring_view item = rest.substr(0, end);
      if (!item.empty()) dirs.emplace_back(item);
      rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    }
  }
  return dirs;
}

// The simulated file a module name leads to: its full path as the disk spells it.
std::optional<std::wstring> find_module_file(ApiCall& call, const std::wstring& name) {
  winsim::FileSystem& fs = winsim::file_system(call.machine());
  winsim::Process& process = call.process();
  auto probe = [&](const std::wstring& candidate) -> std::optional<std::wstring> {
    winsim::FsLookup found = fs.lookup_for(process, candidate, true);
    if (found.error != 0 || !found.node || found.node->directory) return std::nullopt;
    return found.path;
  };
  if (has_directory(name)) return probe(name);
  for (const auto& dir : search_path(process))
    if (auto hit = probe(join(dir, name))) return hit;
  return std::nullopt;
}

HMODULE load(ApiCall& call, LPCWSTR file_name) {
  if (file_name == nullptr || *file_name == 0) return call.fail(HMODULE{nullptr}, ERROR_INVALID_PARAMETER);
  LoadedModules& modules = call.process().state<LoadedModules>();
  const std::wstring name = with_extension(file_name);

  // A module of that name that is already loaded is used without searching.
  HMODULE loaded = has_directory(name) ? nullptr : modules.find_name(name);
  std::optional<std::wstring> path;
  if (loaded == nullptr) {
    path = find_module_file(call, name);
    if (!path) return call.fail(HMODULE{nullptr}, ERROR_MOD_NOT_FOUND);
    loaded = modules.find_path(*path);
  }
  if (loaded != nullptr) {
    ++modules.find(loaded)->references;
    return loaded;
  }

  std::optional<std::string> host = winsim::file_system(call.machine()).host_path(*path);
  if (!host) return call.fail(HMODULE{nullptr}, ERROR_BAD_EXE_FORMAT);
  void* library = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return call.fail(HMODULE{nullptr}, ERROR_BAD_EXE_FORMAT);
  winsim::LoadedModule module;
  module.path = *path;
  module.host_path = *host;
  module.library = library;
  return modules.add(std::move(module));
}
}  // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR file_name) {
  ApiCall call("LoadLibraryW", file_name);
  if (call.blocked()) return call.fail(HMODULE{nullptr});
  return load(call, file_name);
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR file_name, HANDLE file, DWORD flags) {
  ApiCall call("LoadLibraryExW", file_name);
  if (call.blocked()) return call.fail(HMODULE{nullptr});
  if (file != nullptr || (flags & ~kSupportedFlags) != 0) return call.fail(HMODULE{nullptr}, ERROR_INVALID_PARAMETER);
  // With LOAD_WITH_ALTERED_SEARCH_PATH an absolute path names the file itself, as a path
  // always does here; the flag only changes where that module's own imports are found.
  return load(call, file_name);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name) {
  const bool by_ordinal = reinterpret_cast<uintptr_t>(proc_name) >> 16 == 0;
  ApiCall call("GetProcAddress", by_ordinal ? std::wstring() : winsim::from_utf8(proc_name));
  if (call.blocked()) return call.fail(FARPROC{nullptr});
  winsim::LoadedModule* loaded = call.process().state<LoadedModules>().find(module);
  if (loaded == nullptr) return call.fail(FARPROC{nullptr}, ERROR_MOD_NOT_FOUND);
  // Host libraries export by name only.
  if (by_ordinal) return call.fail(FARPROC{nullptr}, ERROR_PROC_NOT_FOUND);
  void* address = dlsym(loaded->library, proc_name);
  if (address == nullptr) return call.fail(FARPROC{nullptr}, ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(address);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  ApiCall call("FreeLibrary");
  if (call.blocked()) return call.fail(FALSE);
  if (!call.process().state<LoadedModules>().release(module)) return call.fail(FALSE, ERROR_MOD_NOT_FOUND);
  return TRUE;
}
