// The modules a simulated process has loaded. A module is a file of the simulated disk
// whose bytes are a real shared library of the host (a host-backed directory shows it);
// loading it dlopens that library. The library's own state is shared by every simulated
// process that loads it, since all of them run in the one host process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <winsim/win32/types.h>

namespace winsim {

class Process;

struct LoadedModule {
  std::wstring path;       // the simulated file, as found
  std::string host_path;   // the library behind it
  void* library = nullptr; // the dlopen handle
  uint32_t references = 0;
};

class LoadedModules {
 public:
  LoadedModules() = default;
  // The process is gone: what it still holds is unloaded.
  ~LoadedModules();
  LoadedModules(const LoadedModules&) = delete;
  LoadedModules& operator=(const LoadedModules&) = delete;

  LoadedModule* find(HMODULE module);
  // By full path, or by file name for a bare name (as Windows reuses a loaded module of that
  // name without searching).
  HMODULE find_path(std::wstring_view full_path) const;
  HMODULE find_name(std::wstring_view file_name) const;

  HMODULE add(LoadedModule module);
  // Drops one reference; at the last the library is closed. False for an unknown handle.
  bool release(HMODULE module);
  size_t count() const { return modules_.size(); }

 private:
  std::map<uintptr_t, LoadedModule> modules_;
  // Module handles look like image bases: distinct, 64 KiB aligned, never reused.
  uintptr_t next_base_ = 0x180000000;
};

// The simulated path of a module the process has loaded; null when it has none such.
const std::wstring* module_path(Process& process, HMODULE module);

}  // namespace winsim
