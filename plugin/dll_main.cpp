// The DLL's entry and its load-time objects (Windows build only).
#include <windows.h>

#include "plugin_module.h"

namespace {
// Made by the runtime when the DLL is loaded, destroyed when it is unloaded.
struct PluginLifetime {
  PluginLifetime() { OnPluginLoad(); }
  ~PluginLifetime() { OnPluginUnload(); }
  PluginLifetime(const PluginLifetime&) = delete;
  PluginLifetime& operator=(const PluginLifetime&) = delete;
} g_plugin_lifetime;
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
