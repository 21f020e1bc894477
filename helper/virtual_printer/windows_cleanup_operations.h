// The Windows implementation of the virtual printer's cleanup operations and the state its
// steps share. The entry creates one for the whole process; it is never copied.
#pragma once

#include <cstdint>

#include "virtual_printer/spooler_control.h"

namespace virtual_printer {

class WindowsCleanupOperations {
 public:
  // The code the cleanup flow returns when a step fails: 10 conflict with the contract,
  // 11 a probe or Windows call failed, 12 something is still present or in use.
  static constexpr int32_t kStillPresentFailureCode = 12;

  explicit WindowsCleanupOperations(int32_t failure_code = kStillPresentFailureCode);
  WindowsCleanupOperations(const WindowsCleanupOperations&) = delete;
  WindowsCleanupOperations& operator=(const WindowsCleanupOperations&) = delete;

  int32_t LastFailureCode() const { return failure_code_; }

  // The spooler for the cleanup: the first preparation captures its state, the restore
  // brings that state back.
  bool PrepareSpoolerForCleanupInspection();
  bool RestoreOriginalSpoolerState();
  bool StartSpooler();
  bool StopSpooler();

 private:
  int32_t failure_code_;
  SpoolerCapture spooler_capture_;
};

}  // namespace virtual_printer
