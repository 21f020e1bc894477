#include "virtual_printer/spooler_control.h"

#include <algorithm>

namespace virtual_printer {

namespace {

constexpr DWORD kCaptureAccess = SERVICE_QUERY_STATUS;
constexpr DWORD kStartAccess = SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_PAUSE_CONTINUE;
constexpr DWORD kStopAccess = SERVICE_QUERY_STATUS | SERVICE_STOP;
constexpr DWORD kPauseAccess = SERVICE_QUERY_STATUS | SERVICE_PAUSE_CONTINUE;

constexpr ULONGLONG kStableWaitLimitMs = 30000;
constexpr DWORD kStablePollMs = 200;
constexpr ULONGLONG kStateWaitLimitMs = 30000;
constexpr DWORD kMinStatePollMs = 100;
constexpr DWORD kMaxStatePollMs = 1000;

constexpr wchar_t kQueryStatusStep[] = L"QueryServiceStatusEx";
constexpr wchar_t kUnexpectedStateStep[] = L"UnexpectedSpoolerState";
constexpr wchar_t kStableWaitStep[] = L"WaitForStableSpoolerState";
constexpr wchar_t kStateWaitStep[] = L"waitForServiceState";
constexpr wchar_t kOpenManagerStep[] = L"OpenSCManagerW";
constexpr wchar_t kOpenForStartStep[] = L"OpenServiceW(start Spooler)";
constexpr wchar_t kStartServiceStep[] = L"StartServiceW(Spooler)";
constexpr wchar_t kContinueStep[] = L"ControlService(continue Spooler)";
constexpr wchar_t kOpenForStopStep[] = L"OpenServiceW(stop Spooler)";
constexpr wchar_t kStopStep[] = L"ControlService(stop Spooler)";
constexpr wchar_t kOpenManagerForPauseStep[] = L"OpenSCManagerW(pause Spooler)";
constexpr wchar_t kOpenForPauseStep[] = L"OpenServiceW(pause Spooler)";
constexpr wchar_t kPauseStep[] = L"ControlService(pause Spooler)";
constexpr wchar_t kPauseUnexpectedStep[] = L"PauseSpoolerUnexpectedState";
constexpr wchar_t kOpenManagerForCaptureStep[] = L"OpenSCManagerW(capture Spooler)";
constexpr wchar_t kOpenForCaptureStep[] = L"OpenServiceW(capture Spooler)";
constexpr wchar_t kRestoreUnknownStep[] = L"RestoreUnknownSpoolerState";
constexpr wchar_t kVerifyRestoreStep[] = L"VerifyRestoredSpoolerState";

bool IsStable(DWORD state) { return state == SERVICE_STOPPED || state == SERVICE_RUNNING || state == SERVICE_PAUSED; }

bool IsPending(DWORD state) {
  return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING || state == SERVICE_CONTINUE_PENDING ||
         state == SERVICE_PAUSE_PENDING;
}

bool QueryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status, const FailureReporter& report) {
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                            &needed)) {
    report(kQueryStatusStep, GetLastError());
    return false;
  }
  return true;
}

// The manager and the spooler service, opened with `access`; each failure is reported under
// its own step name.
struct SpoolerHandles {
  ScopedServiceHandle manager;
  ScopedServiceHandle service;
};

bool OpenSpooler(DWORD access, const wchar_t* manager_step, const wchar_t* service_step, SpoolerHandles& handles,
                 const FailureReporter& report) {
  handles.manager = ScopedServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!handles.manager.valid()) {
    report(manager_step, GetLastError());
    return false;
  }
  handles.service = ScopedServiceHandle(OpenServiceW(handles.manager.get(), kSpoolerService, access));
  if (!handles.service.valid()) {
    report(service_step, GetLastError());
    return false;
  }
  return true;
}

// Sends a control; the error of a failure is left in `error`.
bool SendControl(SC_HANDLE service, DWORD control, DWORD& error) {
  SERVICE_STATUS status{};
  if (ControlService(service, control, &status)) return true;
  error = GetLastError();
  return false;
}

}  // namespace

bool WaitForStableSpoolerState(SC_HANDLE service, DWORD& state, const FailureReporter& report) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    SERVICE_STATUS_PROCESS status{};
    if (!QueryStatus(service, status, report)) return false;
    if (IsStable(status.dwCurrentState)) {
      state = status.dwCurrentState;
      return true;
    }
    if (!IsPending(status.dwCurrentState)) {
      report(kUnexpectedStateStep, ERROR_INVALID_STATE);
      return false;
    }
    if (GetTickCount64() - start >= kStableWaitLimitMs) {
      report(kStableWaitStep, ERROR_TIMEOUT);
      return false;
    }
    Sleep(kStablePollMs);
  }
}

bool waitForServiceState(SC_HANDLE service, DWORD wanted_state, const FailureReporter& report) {
  // The tick count is the monotonic clock here: it never goes back with the wall clock.
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (GetTickCount64() - start >= kStateWaitLimitMs) {
      report(kStateWaitStep, ERROR_TIMEOUT);
      return false;
    }
    SERVICE_STATUS_PROCESS status{};
    if (!QueryStatus(service, status, report)) return false;
    if (status.dwCurrentState == wanted_state) return true;
    Sleep(std::clamp<DWORD>(status.dwWaitHint / 10, kMinStatePollMs, kMaxStatePollMs));
  }
}

bool StartSpooler(const FailureReporter& report) {
  SpoolerHandles handles;
  if (!OpenSpooler(kStartAccess, kOpenManagerStep, kOpenForStartStep, handles, report)) return false;
  SC_HANDLE service = handles.service.get();
  SERVICE_STATUS_PROCESS status{};
  if (!QueryStatus(service, status, report)) return false;

  DWORD state = status.dwCurrentState;
  switch (state) {
    case SERVICE_RUNNING:
      return true;
    case SERVICE_START_PENDING:
    case SERVICE_CONTINUE_PENDING:
      return waitForServiceState(service, SERVICE_RUNNING, report);
    case SERVICE_STOP_PENDING:
      if (!waitForServiceState(service, SERVICE_STOPPED, report)) return false;
      state = SERVICE_STOPPED;
      break;
    case SERVICE_PAUSE_PENDING:
      if (!waitForServiceState(service, SERVICE_PAUSED, report)) return false;
      state = SERVICE_PAUSED;
      break;
    default:
      break;
  }

  if (state == SERVICE_PAUSED) {
    DWORD error = 0;
    if (!SendControl(service, SERVICE_CONTROL_CONTINUE, error)) {
      report(kContinueStep, error);
      return false;
    }
    return waitForServiceState(service, SERVICE_RUNNING, report);
  }
  // Stopped, or a state this code does not know: ask for a start.
  if (!StartServiceW(service, 0, nullptr)) {
    DWORD error = GetLastError();
    if (error != ERROR_SERVICE_ALREADY_RUNNING) {
      report(kStartServiceStep, error);
      return false;
    }
  }
  return waitForServiceState(service, SERVICE_RUNNING, report);
}

bool StopSpooler(const FailureReporter& report) {
  SpoolerHandles handles;
  if (!OpenSpooler(kStopAccess, kOpenManagerStep, kOpenForStopStep, handles, report)) return false;
  SC_HANDLE service = handles.service.get();
  SERVICE_STATUS_PROCESS status{};
  if (!QueryStatus(service, status, report)) return false;

  switch (status.dwCurrentState) {
    case SERVICE_STOPPED:
      return true;
    case SERVICE_STOP_PENDING:
      return waitForServiceState(service, SERVICE_STOPPED, report);
    case SERVICE_START_PENDING:
      // A starting service takes no stop request until it runs.
      if (!waitForServiceState(service, SERVICE_RUNNING, report)) return false;
      break;
    default:
      break;
  }
  DWORD error = 0;
  // Not active: it stopped between the query and the request, which is what was wanted.
  if (!SendControl(service, SERVICE_CONTROL_STOP, error) && error != ERROR_SERVICE_NOT_ACTIVE) {
    report(kStopStep, error);
    return false;
  }
  return waitForServiceState(service, SERVICE_STOPPED, report);
}

bool PauseSpooler(const FailureReporter& report) {
  SpoolerHandles handles;
  if (!OpenSpooler(kPauseAccess, kOpenManagerForPauseStep, kOpenForPauseStep, handles, report)) return false;
  SC_HANDLE service = handles.service.get();
  DWORD state = 0;
  if (!WaitForStableSpoolerState(service, state, report)) return false;
  if (state == SERVICE_PAUSED) return true;
  if (state == SERVICE_STOPPED) {
    report(kPauseUnexpectedStep, ERROR_INVALID_STATE);
    return false;
  }
  DWORD error = 0;
  if (!SendControl(service, SERVICE_CONTROL_PAUSE, error)) {
    report(kPauseStep, error);
    return false;
  }
  return waitForServiceState(service, SERVICE_PAUSED, report);
}

bool PrepareSpoolerForCleanupInspection(SpoolerCapture& capture, const FailureReporter& report) {
  if (capture.captured) return StartSpooler(report);
  {
    SpoolerHandles handles;
    if (!OpenSpooler(kCaptureAccess, kOpenManagerForCaptureStep, kOpenForCaptureStep, handles, report)) return false;
    DWORD state = 0;
    if (!WaitForStableSpoolerState(handles.service.get(), state, report)) return false;
    capture.original_state = state;
    capture.captured = true;
  }
  return StartSpooler(report);
}

bool RestoreOriginalSpoolerState(const SpoolerCapture& capture, const FailureReporter& report) {
  if (!capture.captured) return true;
  bool restored = false;
  switch (capture.original_state) {
    case SERVICE_STOPPED:
      restored = StopSpooler(report);
      break;
    case SERVICE_RUNNING:
      restored = StartSpooler(report);
      break;
    case SERVICE_PAUSED:
      restored = StartSpooler(report) && PauseSpooler(report);
      break;
    default:
      report(kRestoreUnknownStep, ERROR_INVALID_STATE);
      return false;
  }

  // The verification runs after a failed step too: it tells where the spooler was left.
  ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager.valid()) {
    report(kVerifyRestoreStep, GetLastError());
    return false;
  }
  ScopedServiceHandle service(OpenServiceW(manager.get(), kSpoolerService, kCaptureAccess));
  if (!service.valid()) {
    report(kVerifyRestoreStep, GetLastError());
    return false;
  }
  DWORD state = 0;
  if (!WaitForStableSpoolerState(service.get(), state, report) || state != capture.original_state) {
    report(kVerifyRestoreStep, ERROR_INVALID_STATE);
    return false;
  }
  return restored;
}

}  // namespace virtual_printer
