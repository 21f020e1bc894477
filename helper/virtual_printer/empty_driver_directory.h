// Removal of the target's driver package directory once it is empty: what is left of it
// after the package files were moved away.
#pragma once

#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kRejectUnsafeEmptyDriverDirectoryStep[] = L"RejectUnsafeEmptyDriverDirectory";
inline constexpr wchar_t kListEmptyDriverDirectoryStep[] = L"FindFirstFileW(empty driver)";
inline constexpr wchar_t kRejectNonEmptyDriverDirectoryStep[] = L"RejectNonEmptyDriverDirectory";
inline constexpr wchar_t kListEmptyDriverDirectoryNextStep[] = L"FindNextFileW(empty driver)";
inline constexpr wchar_t kRemoveEmptyDriverDirectoryStep[] = L"RemoveEmptyDriverDirectory";

inline constexpr int kEmptyDriverDirectoryAttempts = 3;
inline constexpr DWORD kEmptyDriverDirectoryRetryMilliseconds = 200;

enum class EmptyDirectoryRemoval { kRemovedOrAbsent = 0, kRejected = 1, kError = 2 };

// Removes the target's "driver" directory if it is a plain, empty directory. A link, a file
// or a directory with anything in it is refused and left alone.
EmptyDirectoryRemoval RemoveEmptyDriverDirectory(std::wstring_view target_directory, const FailureReporter& report);

}  // namespace virtual_printer
