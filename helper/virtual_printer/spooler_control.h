// Control of the print spooler service for the cleanup: running while the queue and driver
// are deleted, stopped while the monitor goes, and back in its original stable state at the
// end. Every operation opens its own service handles and reports its own failures.
#pragma once

#include <windows.h>
#include <winsvc.h>

#include <utility>

#include "reporting.h"
#include "virtual_printer/contract.h"

namespace virtual_printer {

// A service control manager handle or a service handle, closed on every path.
class ScopedServiceHandle {
 public:
  ScopedServiceHandle() = default;
  explicit ScopedServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ScopedServiceHandle() { reset(); }
  ScopedServiceHandle(const ScopedServiceHandle&) = delete;
  ScopedServiceHandle& operator=(const ScopedServiceHandle&) = delete;
  ScopedServiceHandle(ScopedServiceHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ScopedServiceHandle& operator=(ScopedServiceHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  bool valid() const { return handle_ != nullptr; }
  SC_HANDLE get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr) {
      // Closing keeps the last error of whatever failed before it.
      DWORD error = GetLastError();
      CloseServiceHandle(handle_);
      SetLastError(error);
      handle_ = nullptr;
    }
  }

 private:
  SC_HANDLE handle_ = nullptr;
};

// The spooler's stable state as the first preparation found it; every restore aims at it.
// Once captured it is never captured again.
struct SpoolerCapture {
  bool captured = false;
  DWORD original_state = 0;
};

// Captures the original state once, then makes sure the spooler runs.
bool PrepareSpoolerForCleanupInspection(SpoolerCapture& capture, const FailureReporter& report);
// Brings the spooler back to the captured state and verifies it; true when nothing was captured.
bool RestoreOriginalSpoolerState(const SpoolerCapture& capture, const FailureReporter& report);

bool StartSpooler(const FailureReporter& report);
bool StopSpooler(const FailureReporter& report);
// Only the restore pauses the spooler.
bool PauseSpooler(const FailureReporter& report);

// Waits up to 30 seconds for a stopped, running or paused spooler.
bool WaitForStableSpoolerState(SC_HANDLE service, DWORD& state, const FailureReporter& report);
// Waits up to 30 seconds for one state, pacing the queries by the service's wait hint.
bool waitForServiceState(SC_HANDLE service, DWORD wanted_state, const FailureReporter& report);

}  // namespace virtual_printer
