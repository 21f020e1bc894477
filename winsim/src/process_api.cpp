// OpenProcess, TerminateProcess, GetExitCodeProcess, GetProcessId and
// QueryFullProcessImageNameW over the machine's process records.
#include <windows.h>

#include <cstring>
#include <cwctype>
#include <string>

#include <winsim/api_call.h>
#include <winsim/process.h>
#include <winsim/security.h>

using winsim::ApiCall;
using winsim::Machine;
using winsim::Process;

namespace {

constexpr DWORD kIdleProcessId = 0;
constexpr DWORD kSystemProcessId = 4;
constexpr wchar_t kLocalSystemSid[] = L"S-1-5-18";
constexpr ACCESS_MASK kQueryRights = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;

// The process a handle stands for, with the access the handle grants; the pseudo handle of
// GetCurrentProcess is the caller with every right.
struct ProcessHandle {
  Process* process = nullptr;
  ACCESS_MASK access = 0;
};

ProcessHandle resolve(HANDLE handle) {
  Process& me = Machine::current().current_process();
  if (handle == GetCurrentProcess()) return {&me, PROCESS_ALL_ACCESS};
  const winsim::HandleTable::Entry* entry = me.handles.find(handle);
  if (entry == nullptr) return {};
  auto object = std::dynamic_pointer_cast<winsim::ProcessObject>(entry->object);
  return object ? ProcessHandle{&object->process, entry->access} : ProcessHandle{};
}

std::wstring subject_of(const ProcessHandle& target) { return target.process ? target.process->image_path : L""; }

// Who may open whom: a process itself, the same account, local system and elevated
// administrators (who hold the debug privilege).
bool may_open(const Process& caller, const Process& target) {
  return caller.id == target.id || caller.user_sid == target.user_sid || caller.user_sid == kLocalSystemSid ||
         winsim::security::is_elevated(caller);
}

ACCESS_MASK granted_access(DWORD desired) {
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) return PROCESS_ALL_ACCESS;
  // The full query right includes the limited one.
  if (desired & PROCESS_QUERY_INFORMATION) desired |= PROCESS_QUERY_LIMITED_INFORMATION;
  return desired;
}

// "C:\dir\a.exe" as the kernel names it: "\Device\HarddiskVolume3\dir\a.exe".
std::wstring native_path(const std::wstring& path) {
  if (path.size() < 2 || path[1] != L':') return path;
  const wchar_t letter = static_cast<wchar_t>(std::towupper(path[0]));
  return L"\\Device\\HarddiskVolume" + std::to_wstring(letter - L'A' + 1) + path.substr(2);
}

}  // namespace

HANDLE WINAPI OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id) {
  (void)inherit_handle;
  Machine& machine = Machine::current();
  Process* target = machine.find_process(process_id);
  ApiCall call("OpenProcess", target ? target->image_path : std::to_wstring(process_id));
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  if (process_id == kIdleProcessId) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  if (process_id == kSystemProcessId) return call.fail(HANDLE{nullptr}, ERROR_ACCESS_DENIED);
  // An ended process can be opened while someone still holds a handle to it.
  if (target == nullptr || (!target->alive && !target->has_kernel_object()))
    return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  Process& me = call.process();
  if (target->denies_open || !may_open(me, *target)) return call.fail(HANDLE{nullptr}, ERROR_ACCESS_DENIED);
  return me.handles.insert(target->kernel_object(), granted_access(desired_access));
}

BOOL WINAPI TerminateProcess(HANDLE process, UINT exit_code) {
  ProcessHandle target = resolve(process);
  ApiCall call("TerminateProcess", subject_of(target));
  if (call.blocked()) return call.fail(FALSE);
  if (target.process == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (!(target.access & PROCESS_TERMINATE)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  // A process that has ended, or is already on its way out, refuses with 5.
  if (!target.process->request_termination(call.machine(), exit_code))
    return call.fail(FALSE, ERROR_ACCESS_DENIED);
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  ProcessHandle target = resolve(process);
  ApiCall call("GetExitCodeProcess", subject_of(target));
  if (call.blocked()) return call.fail(FALSE);
  if (target.process == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (!(target.access & kQueryRights)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (exit_code == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  *exit_code = target.process->alive ? static_cast<DWORD>(STILL_ACTIVE) : target.process->exit_code;
  return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE process) {
  ProcessHandle target = resolve(process);
  ApiCall call("GetProcessId", subject_of(target));
  if (call.blocked()) return call.fail(DWORD{0});
  if (target.process == nullptr) return call.fail(DWORD{0}, ERROR_INVALID_HANDLE);
  if (!(target.access & kQueryRights)) return call.fail(DWORD{0}, ERROR_ACCESS_DENIED);
  return target.process->id;
}

BOOL WINAPI QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exe_name, PDWORD size) {
  ProcessHandle target = resolve(process);
  ApiCall call("QueryFullProcessImageNameW", subject_of(target));
  if (call.blocked()) return call.fail(FALSE);
  if (target.process == nullptr) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (!(target.access & kQueryRights)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if ((flags & ~static_cast<DWORD>(PROCESS_NAME_NATIVE)) != 0 || size == nullptr || exe_name == nullptr)
    return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  // The image of a process that has ended is no longer there to be named.
  if (!target.process->alive) return call.fail(FALSE, ERROR_GEN_FAILURE);
  const std::wstring name =
      (flags & PROCESS_NAME_NATIVE) ? native_path(target.process->image_path) : target.process->image_path;
  // Too small (the terminator needs room): 122, and the size is left as it was.
  if (*size <= name.size()) return call.fail(FALSE, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(exe_name, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}
