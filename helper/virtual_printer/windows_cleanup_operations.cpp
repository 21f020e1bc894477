#include "virtual_printer/windows_cleanup_operations.h"

namespace virtual_printer {

WindowsCleanupOperations::WindowsCleanupOperations(int32_t failure_code) : failure_code_(failure_code) {}

bool WindowsCleanupOperations::PrepareSpoolerForCleanupInspection() {
  return virtual_printer::PrepareSpoolerForCleanupInspection(spooler_capture_, CleanupLogFailureReporter());
}

bool WindowsCleanupOperations::RestoreOriginalSpoolerState() {
  return virtual_printer::RestoreOriginalSpoolerState(spooler_capture_, CleanupLogFailureReporter());
}

bool WindowsCleanupOperations::StartSpooler() { return virtual_printer::StartSpooler(CleanupLogFailureReporter()); }

bool WindowsCleanupOperations::StopSpooler() { return virtual_printer::StopSpooler(CleanupLogFailureReporter()); }

}  // namespace virtual_printer
