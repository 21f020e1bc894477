// Process, thread, error, time, memory, environment and debugger functions.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include <winsim/api_call.h>
#include <winsim/modules.h>

using winsim::ApiCall;
using winsim::Machine;

namespace {
thread_local DWORD t_last_error = 0;

// Blocks handed out by LocalAlloc, so that LocalFree can refuse what it did not allocate.
std::set<void*>& local_blocks() {
  static std::set<void*> blocks;
  return blocks;
}

// Copies `value` and its terminator into a caller's buffer of `size` units following the
// usual protocol: the length without the terminator when it fits, else the size needed.
DWORD copy_out(const std::wstring& value, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
  return static_cast<DWORD>(value.size());
}
}  // namespace

DWORD WINAPI GetLastError(void) { return t_last_error; }
void WINAPI SetLastError(DWORD error) { t_last_error = error; }

BOOL WINAPI CloseHandle(HANDLE object) {
  Machine& m = Machine::current();
  if (object == GetCurrentProcess() || object == GetCurrentThread()) return TRUE;
  if (!m.current_process().handles.close(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
DWORD WINAPI GetCurrentProcessId(void) { return Machine::current().current_process().id; }
HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }
DWORD WINAPI GetCurrentThreadId(void) { return Machine::current().current_process().id + 4; }

BOOL WINAPI ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  ApiCall call("ProcessIdToSessionId");
  if (call.blocked()) return call.fail(FALSE);
  if (session_id == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  winsim::Process* p = call.machine().find_process(process_id);
  if (p == nullptr || !p->alive) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  *session_id = p->session_id;
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) { Machine::current().clock().advance(milliseconds); }
DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(Machine::current().clock().now_ms()); }
ULONGLONG WINAPI GetTickCount64(void) { return Machine::current().clock().now_ms(); }
void WINAPI GetLocalTime(LPSYSTEMTIME time) { *time = Machine::current().clock().local_time(); }
void WINAPI GetSystemTime(LPSYSTEMTIME time) { *time = Machine::current().clock().system_time(); }
void WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
  uint64_t t = Machine::current().clock().file_time_utc();
  time->dwLowDateTime = static_cast<DWORD>(t);
  time->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  local_blocks().insert(block);
  return block;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  if (memory == nullptr) return nullptr;
  auto& blocks = local_blocks();
  auto it = blocks.find(memory);
  if (it == blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  blocks.erase(it);
  std::free(memory);
  return nullptr;
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  Machine& m = Machine::current();
  if (!m.current_process().alive) return;
  m.debug_output().emplace_back(text ? text : L"");
}

LPWSTR WINAPI GetCommandLineW(void) { return Machine::current().current_process().command_line_buffer.data(); }

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  ApiCall call("GetModuleFileNameW");
  if (call.blocked()) return call.fail(DWORD{0});
  const std::wstring* module_file = module ? winsim::module_path(call.process(), module) : &call.process().image_path;
  if (module_file == nullptr) return call.fail(DWORD{0}, ERROR_MOD_NOT_FOUND);
  const std::wstring& path = *module_file;
  if (size == 0) return call.fail(DWORD{0}, ERROR_INSUFFICIENT_BUFFER);
  if (size <= path.size()) {
    // Truncated to the buffer, terminated, and the full size reported as the length.
    std::memcpy(buffer, path.c_str(), (size - 1) * sizeof(wchar_t));
    buffer[size - 1] = L'\0';
    return call.fail(size, ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  ApiCall call("GetEnvironmentVariableW", name);
  if (call.blocked()) return call.fail(DWORD{0});
  auto& env = call.process().environment;
  auto it = env.find(std::wstring_view(name ? name : L""));
  if (it == env.end()) return call.fail(DWORD{0}, ERROR_ENVVAR_NOT_FOUND);
  return copy_out(it->second, buffer, size);
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  ApiCall call("GetTempPathW");
  if (call.blocked()) return call.fail(DWORD{0});
  // The first of TMP, TEMP and USERPROFILE that is set, else the Windows directory;
  // always with one trailing backslash.
  auto& env = call.process().environment;
  std::wstring path = L"C:\\Windows";
  for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
    auto it = env.find(std::wstring_view(name));
    if (it != env.end() && !it->second.empty()) {
      path = it->second;
      break;
    }
  }
  if (path.back() != L'\\') path += L'\\';
  return copy_out(path, buffer, size);
}
