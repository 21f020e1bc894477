// Loading of the document engine and lookup of its flat exported functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace TarnFramework {

// An engine object as the engine hands it out: an opaque native pointer, 0 for none.
using Handle = uint64_t;

inline constexpr wchar_t kNativeLibraryName[] = L"TarnFrameworkNative.dll";
inline constexpr char kNativeLibraryMissingMessage[] =
    "Could not load TarnFrameworkNative.dll, use TarnFramework::Platform::Platform::Initialize(path) to "
    "specify the path to the TarnFramework dlls";
inline constexpr char kProcAddressFailedMessage[] = "GetProcAddress failed for ";

using NativeProc = void (*)();

// The engine module, loaded on the first request that finds it missing; empty when the
// library cannot be loaded (the next request tries again).
HMODULE GetNativeLibrary();
// Fills `slot` with the library `file_name`, freeing what it held before.
bool LoadNativeLibrary(HMODULE& slot, const wchar_t* file_name);
// Loads the engine with the host's support directory as the current directory, so that the
// plain file name is found there.
void LoadNativeLibraryFromSupportDirectory();
// Frees the engine module and forgets the handler registration; what the plug-in does when
// it is unloaded.
void FreeNativeLibrary();

// The address of an engine export; throws std::runtime_error when the engine is missing or
// does not export `name`.
NativeProc GetNativeFunction(const char* name);

// The typed form used by the function slots:
//   static const auto native = NativeFunction<int(Handle)>("TarnFramework_..._GetID");
template <class Signature>
Signature* NativeFunction(const char* name) {
  return reinterpret_cast<Signature*>(GetNativeFunction(name));
}

// Copies a wide string the engine allocated and gives the buffer back to the engine.
std::wstring FromNativeWideString(const wchar_t* native);

}  // namespace TarnFramework
