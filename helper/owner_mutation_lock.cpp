#include "owner_mutation_lock.h"

#include <string>

#include "scoped_handle.h"
#include "sddl_security_attributes.h"
#include "security_match.h"

namespace virtual_printer {

namespace {

// Takes the mutex; false with the reason as the last error.
bool AcquireNamedMutex(std::wstring_view name, std::wstring_view sddl, DWORD wait_ms, ScopedHandle& mutex) {
  if (name.empty() || sddl.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  SddlSecurityAttributes attributes(sddl);
  if (!attributes.valid()) return false;
  const std::wstring name_text(name);
  mutex.reset(CreateMutexW(attributes.get(), FALSE, name_text.c_str()));
  if (!mutex.valid()) return false;
  // Created now or opened: a mutex of that name with any other security is never waited on.
  if (!SecurityMatchesSddl(mutex.get(), SE_KERNEL_OBJECT, sddl)) {
    mutex.reset();
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const DWORD wait = WaitForSingleObject(mutex.get(), wait_ms);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return true;
  const DWORD error = wait == WAIT_TIMEOUT ? static_cast<DWORD>(ERROR_TIMEOUT) : GetLastError();
  mutex.reset();
  SetLastError(error);
  return false;
}

}  // namespace

bool WithNamedMutex(std::wstring_view name, std::wstring_view sddl, DWORD wait_ms,
                    const std::function<bool()>& action, const FailureReporter& report) {
  ScopedHandle mutex;
  bool held = false;
  if (!action) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    held = AcquireNamedMutex(name, sddl, wait_ms, mutex);
  }
  if (!held) {
    const DWORD error = GetLastError();
    if (report) report(kAcquireOwnerMutationMutexStep, error);
    SetLastError(error);
    return false;
  }
  const bool result = action();
  ReleaseMutex(mutex.get());
  return result;
}

bool WithOwnerMutationLock(const std::function<bool()>& action, const FailureReporter& report) {
  return WithNamedMutex(kOwnerMutationMutexName, kOwnerMutationMutexSddl, kOwnerMutationWaitMilliseconds, action,
                        report);
}

}  // namespace virtual_printer
