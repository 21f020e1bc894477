// The engine's error callbacks: the engine calls them with an error code name and they throw
// the matching exception through the engine's frames back to the caller.
#pragma once

#include <string>

namespace TarnFramework {

// The engine's handler types (x64 has one calling convention).
using NativeStringHandler = char* (*)(const char* text);
using NativeErrorCodeHandler = void (*)(const char* code);
using NativeArgumentErrorHandler = void (*)(const char* code, const char* detail);
using NativeFileNotFoundHandler = void (*)(const wchar_t* path);

inline constexpr char kFileNotFoundCode[] = "FileNotFound";

// The message of `code`; the code itself when the table has no row for it, empty for none.
std::string GetErrorMessage(const char* code);
// Throws the exception class of `code` with its message, followed by ", " and the detail.
[[noreturn]] void ThrowForCode(const char* code, const char* detail);

namespace handlers {
char* StringHandler(const char* text);
void ErrorCodeHandler(const char* code);
void ArgumentErrorHandler(const char* code, const char* detail);
void UnknownErrorHandler(const char* code);
void FileNotFoundHandler(const wchar_t* path);
}  // namespace handlers

// Pushes one set of handlers onto the engine's handler stacks, or, when the set pushed at
// load time is still registered, takes it over.
void RegisterHandlers();
// Pops the set of handlers.
void UnregisterHandlers();

// Called by the loader when the engine has just been loaded.
void OnNativeLibraryLoaded();
// The engine is going away: a registration still held from its load is popped first, so that
// no handler of this plug-in stays on the engine's stacks.
void ReleaseHandlerRegistration();

// Unregisters, without letting a failure escape, when the scope ends.
class HandlerRegistrationScope {
 public:
  HandlerRegistrationScope() = default;
  HandlerRegistrationScope(const HandlerRegistrationScope&) = delete;
  HandlerRegistrationScope& operator=(const HandlerRegistrationScope&) = delete;
  ~HandlerRegistrationScope();
};

}  // namespace TarnFramework
