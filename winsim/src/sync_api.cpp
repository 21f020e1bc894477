// CreateMutexW, OpenMutexW, ReleaseMutex and WaitForSingleObject (mutexes, processes) on the
// virtual clock.
#include <windows.h>

#include <winsim/api_call.h>
#include <winsim/process.h>
#include <winsim/security.h>
#include <winsim/sync.h>

using winsim::ApiCall;
using winsim::Mutex;
using winsim::NamedObjects;
namespace security = winsim::security;

namespace {

constexpr size_t kMaxNameLength = MAX_PATH;
constexpr DWORD kPossibleDeadlock = 1131;  // ERROR_POSSIBLE_DEADLOCK

HANDLE open_handle(ApiCall& call, const std::shared_ptr<Mutex>& mutex, ACCESS_MASK access) {
  return call.process().handles.insert(mutex, access);
}

}  // namespace

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name) {
  ApiCall call("CreateMutexW", name);
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  winsim::Process& me = call.process();
  auto& objects = call.machine().component<NamedObjects>();
  const void* given = attributes ? attributes->lpSecurityDescriptor : nullptr;
  if (given && !IsValidSecurityDescriptor(const_cast<void*>(given)))
    return call.fail(HANDLE{nullptr}, ERROR_INVALID_SECURITY_DESCR);

  std::wstring key;
  if (name && *name) {
    std::wstring_view text(name);
    if (text.size() > kMaxNameLength) return call.fail(HANDLE{nullptr}, ERROR_FILENAME_EXCED_RANGE);
    key = NamedObjects::key_for(text, me.session_id);
    if (key.empty()) return call.fail(HANDLE{nullptr}, ERROR_PATH_NOT_FOUND);
    if (auto existing = objects.find(key)) {
      // Opened, not created: the caller needs full access, and does not become the owner.
      if (!security::access_granted(me, existing->descriptor, MUTEX_ALL_ACCESS, security::mutex_mapping()))
        return call.fail(HANDLE{nullptr}, ERROR_ACCESS_DENIED);
      HANDLE h = open_handle(call, existing, MUTEX_ALL_ACCESS);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  auto mutant = std::make_shared<Mutex>(call.machine());
  mutant->key = key;
  mutant->descriptor = security::assign_descriptor(me, given, security::mutex_mapping());
  if (initial_owner) {
    mutant->owner_process = me.id;
    mutant->recursion = 1;
  }
  if (!key.empty()) objects.add(mutant);
  HANDLE h = open_handle(call, mutant, MUTEX_ALL_ACCESS);
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE WINAPI OpenMutexW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name) {
  ApiCall call("OpenMutexW", name);
  if (call.blocked()) return call.fail(HANDLE{nullptr});
  if (name == nullptr) return call.fail(HANDLE{nullptr}, ERROR_INVALID_PARAMETER);
  winsim::Process& me = call.process();
  std::wstring key = NamedObjects::key_for(name, me.session_id);
  if (key.empty()) return call.fail(HANDLE{nullptr}, *name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
  auto existing = call.machine().component<NamedObjects>().find(key);
  if (!existing) return call.fail(HANDLE{nullptr}, ERROR_FILE_NOT_FOUND);
  ACCESS_MASK access = security::map_generic(desired_access, security::mutex_mapping());
  if (!security::access_granted(me, existing->descriptor, access, security::mutex_mapping()))
    return call.fail(HANDLE{nullptr}, ERROR_ACCESS_DENIED);
  return open_handle(call, existing, access);
}

BOOL WINAPI ReleaseMutex(HANDLE mutex) {
  ApiCall call("ReleaseMutex");
  if (call.blocked()) return call.fail(FALSE);
  auto object = call.process().handles.get<Mutex>(mutex);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  Mutex& m = *object;
  if (m.owner_process != call.process().id || m.recursion == 0) return call.fail(FALSE, ERROR_NOT_OWNER);
  if (--m.recursion == 0) m.owner_process = 0;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ApiCall call("WaitForSingleObject");
  if (call.blocked()) return call.fail(WAIT_FAILED);
  winsim::Process& me = call.process();
  const winsim::HandleTable::Entry* entry = me.handles.find(handle);
  std::shared_ptr<winsim::Waitable> waitable;
  ACCESS_MASK access = 0;
  if (handle == GetCurrentProcess()) {
    // The caller waiting for its own end.
    waitable = me.kernel_object();
    access = SYNCHRONIZE;
  } else if (entry) {
    waitable = std::dynamic_pointer_cast<winsim::Waitable>(entry->object);
    access = entry->access;
  }
  if (!waitable) return call.fail(WAIT_FAILED, ERROR_INVALID_HANDLE);
  if (!(access & SYNCHRONIZE)) return call.fail(WAIT_FAILED, ERROR_ACCESS_DENIED);

  winsim::Clock& clock = call.machine().clock();
  const bool forever = milliseconds == INFINITE;
  const uint64_t deadline = clock.now_ms() + (forever ? 0 : milliseconds);
  while (true) {
    switch (waitable->try_acquire(me)) {
      case winsim::Waitable::Grab::acquired:
        return WAIT_OBJECT_0;
      case winsim::Waitable::Grab::abandoned:
        return WAIT_ABANDONED;
      case winsim::Waitable::Grab::busy:
        break;
    }
    if (!me.alive) return call.fail(WAIT_FAILED, ERROR_PROCESS_ABORTED);
    if (!forever && clock.now_ms() >= deadline) return WAIT_TIMEOUT;
    if (!clock.has_pending()) {
      // Nothing scheduled can release it: the wait runs out, or would never end.
      if (forever) return call.fail(WAIT_FAILED, kPossibleDeadlock);
      clock.advance(deadline - clock.now_ms());
      continue;
    }
    // Let time pass in small steps so that a release scheduled on the way is seen when it happens.
    clock.advance(1);
  }
}
