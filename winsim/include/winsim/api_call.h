// The frame every simulated Windows function runs in: it records the call in the trace,
// applies injected faults and crash points, and records how the call ended.
//
//   HANDLE WINAPI CreateFileW(LPCWSTR name, ...) {
//     winsim::ApiCall call("CreateFileW", name);
//     if (call.blocked()) return call.fail(INVALID_HANDLE_VALUE);
//     ...
//     if (missing) return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
//     return handle;
//   }
#pragma once

#include <string_view>

#include <winsim/machine.h>

namespace winsim {

class ApiCall {
 public:
  explicit ApiCall(const char* function, std::wstring_view subject = {});
  ApiCall(const char* function, const wchar_t* subject);
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

  // The call must not happen: a fault was injected, or the calling process has died.
  bool blocked() const { return blocked_; }

  Machine& machine() const { return machine_; }
  Process& process() const { return machine_.current_process(); }

  // Ends the call as failed: sets the thread's last error and returns `value`.
  template <class R>
  R fail(R value, DWORD error) {
    record_failure(error);
    set_last_error(error);
    return value;
  }
  // Ends a blocked call with the injected error.
  template <class R>
  R fail(R value) {
    return fail(value, error_);
  }
  // For functions that return their error (registry, spooler status codes).
  LSTATUS status(LSTATUS code);
  LSTATUS blocked_status() { return status(static_cast<LSTATUS>(error_)); }

 private:
  void record_failure(DWORD error);
  static void set_last_error(DWORD error);

  Machine& machine_;
  size_t index_ = 0;
  bool blocked_ = false;
  DWORD error_ = 0;
};

}  // namespace winsim
