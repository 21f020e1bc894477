// The decisions of removing the virtual printer that belongs to a target directory: who owns
// it, whether it conforms, the order of the removals, their retries, and the spooler put back
// into its original state whatever happens. Written only against CleanupOperations.
#pragma once

#include <cstdint>
#include <string_view>

#include "virtual_printer/cleanup_operations.h"

namespace virtual_printer {

// Answers of the cleanup; a failed step answers the operations' LastFailureCode, and no owner
// marker with something left over answers what the ownerless recovery answers.
inline constexpr int32_t kCleanupDone = 0;
inline constexpr int32_t kCleanupRefused = 10;
inline constexpr int32_t kCleanupWindowsFailure = 11;
inline constexpr int32_t kCleanupSpoolerNotRestored = 13;

int32_t RunCleanupFlow(std::wstring_view target_directory, CleanupOperations& operations);

}  // namespace virtual_printer
