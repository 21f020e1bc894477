#include "framework/native_library.h"

#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "framework/error_handlers.h"
#include "tarnpal.h"

namespace TarnFramework {
namespace {

constexpr DWORD kFullPathUnits = 260;
constexpr DWORD kDirectoryUnits = 1024;

HMODULE g_module = nullptr;
// Nothing in this plug-in sets it; the framework's own initialisation would.
std::wstring g_engine_directory;

void InstallExitHandlerOnce() {
#ifdef _WIN32
  struct ExitHandler {
    static void FreeAtExit() { FreeNativeLibrary(); }
  };
  // In the DLL the CRT runs it when the plug-in is unloaded. The Linux build has no module
  // unload of its own: its host calls FreeNativeLibrary while the machine still exists.
  static const bool installed = (std::atexit(ExitHandler::FreeAtExit), true);
  (void)installed;
#endif
}

}  // namespace

bool LoadNativeLibrary(HMODULE& slot, const wchar_t* file_name) {
  if (slot != nullptr) {
    FreeLibrary(slot);
    slot = nullptr;
  }
  std::wstring path = g_engine_directory;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += file_name;

  HMODULE module = nullptr;
  if (path.size() < 2 || path[1] != L':') {
    module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
      wchar_t full[kFullPathUnits];
      DWORD length = GetFullPathNameW(path.c_str(), kFullPathUnits, full, nullptr);
      // A result that does not fit leaves the buffer undefined: nothing to load then.
      if (length != 0 && length < kFullPathUnits) {
        module = LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      }
    }
  } else {
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  slot = module;
  return slot != nullptr;
}

HMODULE GetNativeLibrary() {
  InstallExitHandlerOnce();
  if (g_module != nullptr) return g_module;
  HMODULE loaded = nullptr;
  if (!LoadNativeLibrary(loaded, kNativeLibraryName)) return nullptr;
  g_module = loaded;
  OnNativeLibraryLoaded();
  return g_module;
}

void FreeNativeLibrary() {
  if (g_module != nullptr) {
    ReleaseHandlerRegistration();
    FreeLibrary(g_module);
    g_module = nullptr;
  }
}

void LoadNativeLibraryFromSupportDirectory() {
  wchar_t current[kDirectoryUnits];
  DWORD current_length = GetCurrentDirectoryW(kDirectoryUnits, current);
  if (current_length == 0 || current_length >= kDirectoryUnits) return;

  wchar_t support[kDirectoryUnits] = {};
  if (tarnpal_Directory_GetSupportDirectory(support, kDirectoryUnits) == 0) return;
  support[kDirectoryUnits - 1] = L'\0';

  std::wstring_view current_view(current, current_length);
  std::wstring_view support_view(support);
  if (current_view == support_view) return;

  if (!SetCurrentDirectoryW(support)) return;
  // The directory must come back even when loading throws (handler registration looks up
  // engine functions).
  struct RestoreDirectory {
    const wchar_t* saved;
    ~RestoreDirectory() { SetCurrentDirectoryW(saved); }
  } restore{current};
  GetNativeLibrary();
}

NativeProc GetNativeFunction(const char* name) {
  HMODULE module = GetNativeLibrary();
  if (module == nullptr) throw std::runtime_error(kNativeLibraryMissingMessage);
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) throw std::runtime_error(std::string(kProcAddressFailedMessage) + name);
  return reinterpret_cast<NativeProc>(address);
}

std::wstring FromNativeWideString(const wchar_t* native) {
  if (native == nullptr) return {};
  std::wstring text(native);
  static const auto release = NativeFunction<void(const wchar_t*)>("SWIG_DeleteWBuffer");
  release(native);
  return text;
}

}  // namespace TarnFramework
