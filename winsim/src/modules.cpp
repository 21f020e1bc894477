#include <winsim/modules.h>

#include <dlfcn.h>

#include <winsim/process.h>
#include <winsim/text.h>

namespace winsim {

namespace {
constexpr uintptr_t kModuleSpacing = 0x100000;

std::wstring_view file_name_of(std::wstring_view path) {
  size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring_view::npos ? path : path.substr(sep + 1);
}
}  // namespace

LoadedModules::~LoadedModules() {
  for (auto& [base, module] : modules_)
    if (module.library) dlclose(module.library);
}

LoadedModule* LoadedModules::find(HMODULE module) {
  auto it = modules_.find(reinterpret_cast<uintptr_t>(module));
  return it == modules_.end() ? nullptr : &it->second;
}

HMODULE LoadedModules::find_path(std::wstring_view full_path) const {
  for (const auto& [base, module] : modules_)
    if (iequals(module.path, full_path)) return reinterpret_cast<HMODULE>(base);
  return nullptr;
}

HMODULE LoadedModules::find_name(std::wstring_view file_name) const {
  for (const auto& [base, module] : modules_)
    if (iequals(file_name_of(module.path), file_name)) return reinterpret_cast<HMODULE>(base);
  return nullptr;
}

HMODULE LoadedModules::add(LoadedModule module) {
  const uintptr_t base = next_base_;
  next_base_ += kModuleSpacing;
  module.references = 1;
  modules_.emplace(base, std::move(module));
  return reinterpret_cast<HMODULE>(base);
}

bool LoadedModules::release(HMODULE module) {
  auto it = modules_.find(reinterpret_cast<uintptr_t>(module));
  if (it == modules_.end()) return false;
  if (--it->second.references == 0) {
    if (it->second.library) dlclose(it->second.library);
    modules_.erase(it);
  }
  return true;
}

const std::wstring* module_path(Process& process, HMODULE module) {
  LoadedModule* loaded = process.state<LoadedModules>().find(module);
  return loaded ? &loaded->path : nullptr;
}

}  // namespace winsim
