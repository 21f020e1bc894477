#include "service_state_wait.h"

#include <algorithm>

namespace virtual_printer {

namespace {
constexpr DWORD kMinimumPollMilliseconds = 50;
constexpr DWORD kMaximumPollMilliseconds = 1000;
}  // namespace

bool WaitForStableServiceState(SC_HANDLE service, DWORD& state) {
  const ULONGLONG start = GetTickCount64();
  while (true) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                              &needed))
      return false;
    switch (status.dwCurrentState) {
      case SERVICE_STOPPED:
        state = kStableServiceStopped;
        return true;
      case SERVICE_RUNNING:
        state = kStableServiceRunning;
        return true;
      case SERVICE_PAUSED:
        state = kStableServicePaused;
        return true;
      case SERVICE_START_PENDING:
      case SERVICE_STOP_PENDING:
      case SERVICE_CONTINUE_PENDING:
      case SERVICE_PAUSE_PENDING:
        break;
      default:
        SetLastError(ERROR_INVALID_STATE);
        return false;
    }
    if (GetTickCount64() - start >= kStableServiceWaitMilliseconds) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    Sleep(std::clamp<DWORD>(status.dwWaitHint / 10, kMinimumPollMilliseconds, kMaximumPollMilliseconds));
  }
}

}  // namespace virtual_printer
