// The Windows implementation of the virtual printer's cleanup operations and the state its
// steps share. The entry creates one for the whole process; it is never copied.
#pragma once

#include <cstdint>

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

 private:
  int32_t failure_code_;
};

}  // namespace virtual_printer
