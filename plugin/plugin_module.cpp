#include "plugin_module.h"

#include <windows.h>

#include <memory>

#include "framework/native_library.h"
#include "tracer.h"

namespace {
std::unique_ptr<CTracer>& ModuleTracer() {
  static std::unique_ptr<CTracer> tracer;
  return tracer;
}
}  // namespace

void OnPluginLoad() {
  if (ModuleTracer()) return;
  ModuleTracer() = std::make_unique<CTracer>(GetCurrentProcessId());
  SetPluginTracer(ModuleTracer().get());
}

void OnPluginUnload() {
  SetPluginTracer(nullptr);
  ModuleTracer().reset();
  TarnFramework::FreeNativeLibrary();
}
