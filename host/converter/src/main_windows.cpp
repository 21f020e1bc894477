// zelt-convert on Windows: loads Quillmap.dll as a host does and runs its export.
#include <windows.h>

#include <cstdio>

#include "conversion.h"

namespace {

constexpr wchar_t kPluginFileName[] = L"Quillmap.dll";
constexpr char kPluginEntry[] = "GetFilter";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  std::wstring error;
  std::optional<ConversionRequest> request = ParseArguments(arguments, &error);
  if (!request) {
    std::fprintf(stderr, "%s\n%s\n", Narrow(error).c_str(), Narrow(kUsage).c_str());
    return kExitUsage;
  }
  // The plug-in stays loaded until the process ends, as a host keeps its filters.
  HMODULE plugin = LoadLibraryW(kPluginFileName);
  if (plugin == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", Narrow(kPluginFileName).c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return kExitNoPlugin;
  }
  auto get_filter = reinterpret_cast<GetFilterFunction>(reinterpret_cast<void*>(GetProcAddress(plugin, kPluginEntry)));
  if (get_filter == nullptr) {
    std::fprintf(stderr, "%s does not export %s\n", Narrow(kPluginFileName).c_str(), kPluginEntry);
    FreeLibrary(plugin);
    return kExitNoPlugin;
  }
  int code = Convert(*request, get_filter);
  FreeLibrary(plugin);
  return code;
}
