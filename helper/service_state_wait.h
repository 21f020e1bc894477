// Waiting for a service to settle in a stable state, as legacy recovery needs for the spooler.
#pragma once

#include <windows.h>
#include <winsvc.h>

namespace virtual_printer {

inline constexpr DWORD kStableServiceWaitMilliseconds = 60000;

// Stable states as this system records them.
inline constexpr DWORD kStableServiceStopped = 0;
inline constexpr DWORD kStableServiceRunning = 1;
inline constexpr DWORD kStableServicePaused = 2;

// Queries until the service is stopped, running or paused, pacing by its wait hint. False
// with the query's error, 5023 for a state Windows does not define, or 1460 after 60 s.
bool WaitForStableServiceState(SC_HANDLE service, DWORD& state);

}  // namespace virtual_printer
