// The owner marker: which installation owns the virtual printer. Read before anything is
// removed, deleted as the last step of a cleanup.
#pragma once

#include <string>

#include "reporting.h"
#include "virtual_printer/cleanup_operations.h"

namespace virtual_printer {

inline constexpr wchar_t kOpenOwnerStep[] = L"RegOpenKeyExW(owner)";
inline constexpr wchar_t kOwnerPathMissingStep[] = L"RegQueryValueExW(owner path missing)";
inline constexpr wchar_t kOwnerPathSizeStep[] = L"RegQueryValueExW(owner size)";
inline constexpr wchar_t kOwnerPathStep[] = L"RegQueryValueExW(owner)";
inline constexpr wchar_t kOwnerPathMalformedStep[] = L"RegQueryValueExW(owner malformed)";
inline constexpr wchar_t kOwnerProductCodeStep[] = L"RegQueryValueExW(owner product code)";
inline constexpr wchar_t kValidateOwnerMarkerStep[] = L"ValidateOwnerMarkerContract";
inline constexpr wchar_t kExpandOwnerPathSizeStep[] = L"ExpandEnvironmentStringsW(size)";
inline constexpr wchar_t kExpandOwnerPathStep[] = L"ExpandEnvironmentStringsW";

inline constexpr wchar_t kOpenOwnerParentStep[] = L"RegOpenKeyExW(ZELT)";
inline constexpr wchar_t kDeleteOwnerStep[] = L"RegDeleteTreeW(owner)";
inline constexpr wchar_t kVerifyOwnerDeletedStep[] = L"RegOpenKeyExW(owner verification)";

// Reads the owner marker (HKLM, 64-bit view). The path is empty unless the state is one of
// the two owned states; an install path stored as REG_EXPAND_SZ comes back expanded.
OwnerState ReadOwnerMarker(std::wstring& path, const FailureReporter& report);

// Deletes the owner marker key and checks that it is gone; its parent stays. Runs under the
// owner-mutation lock, which the calling process may already hold. An absent marker is
// success.
bool DeleteOwnerMarker(const FailureReporter& report);

}  // namespace virtual_printer
