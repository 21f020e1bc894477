// zelt-convert on Linux: the plug-in is linked in and runs in a simulated Windows process
// whose support directory is backed by the build directory holding the engine.
#include <windows.h>

#include <cstdio>

#include <winsim/filesystem.h>
#include <winsim/machine.h>

#include "conversion.h"
#include "json_filter.h"
#include "plugin_module.h"

namespace {

constexpr wchar_t kSupportDirectory[] = L"C:\\Program Files\\Tarn\\Support";
constexpr wchar_t kHostDirectory[] = L"C:\\Program Files\\Tarn\\Host";
constexpr wchar_t kHostImage[] = L"C:\\Program Files\\Tarn\\Host\\zelt-convert.exe";
constexpr wchar_t kSupportVariable[] = L"TARNPAL_SUPPORT_DIR";

// Command-line text is UTF-8 here.
std::wstring Widen(const char* text) {
  int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 0) return {};
  std::wstring out(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), units);
  out.resize(static_cast<size_t>(units - 1));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  winsim::Machine machine;
  winsim::FileSystem& fs = winsim::file_system(machine);
  fs.create_directory(kHostDirectory);
  fs.mount_host_directory(kSupportDirectory, ZELT_ENGINE_DIR);

  winsim::ProcessSpec process_desc;
  process_desc.image_path = kHostImage;
  process_desc.current_directory = kHostDirectory;
  process_desc.environment[kSupportVariable] = kSupportDirectory;
  winsim::RunResult run = machine.run(process_desc, [&]() -> DWORD {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Widen(argv[i]));
    std::wstring error;
    std::optional<ConversionRequest> request = ParseArguments(arguments, &error);
    if (!request) {
      std::fprintf(stderr, "%s\n%s\n", Narrow(error).c_str(), Narrow(kUsage).c_str());
      return kExitUsage;
    }
    OnPluginLoad();
    int code = Convert(*request, GetFilter);
    OnPluginUnload();
    return static_cast<DWORD>(code);
  });
  std::fflush(stdout);
  return static_cast<int>(run.exit_code);
}
