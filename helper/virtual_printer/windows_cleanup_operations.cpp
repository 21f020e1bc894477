#include "virtual_printer/windows_cleanup_operations.h"

namespace virtual_printer {

WindowsCleanupOperations::WindowsCleanupOperations(int32_t failure_code) : failure_code_(failure_code) {}

}  // namespace virtual_printer
