// The machine-wide lock that serialises every change of the owner marker and of the virtual
// printer among helper processes: a named mutex whose security must be exactly ours.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kOwnerMutationMutexName[] = L"Global\\ZELT.VirtualPrinter.OwnerMutation.v1";
// Owner and group Administrators; full mutex access for the system account and Administrators only.
inline constexpr wchar_t kOwnerMutationMutexSddl[] = L"O:BAG:BAD:P(A;;0x001F0001;;;SY)(A;;0x001F0001;;;BA)";
inline constexpr DWORD kOwnerMutationWaitMilliseconds = 30000;
inline constexpr wchar_t kAcquireOwnerMutationMutexStep[] = L"AcquireOwnerMutationMutex";

// Runs `action` while the lock is held and answers its result; false when the lock could not
// be taken (then `report`, if given, receives "AcquireOwnerMutationMutex" and the error, which
// is also left as the last error). Re-entrant within the holding thread.
bool WithOwnerMutationLock(const std::function<bool()>& action, const FailureReporter& report = {});

// The same over any named mutex, SDDL and wait: the mutex is created or opened with that
// security, must carry exactly that security, and is waited for at most `wait_ms`.
bool WithNamedMutex(std::wstring_view name, std::wstring_view sddl, DWORD wait_ms,
                    const std::function<bool()>& action, const FailureReporter& report = {});

}  // namespace virtual_printer
