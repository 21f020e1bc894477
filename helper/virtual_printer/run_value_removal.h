// Removal of the tray program's Run value.
#pragma once

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kOpenRunKeyStep[] = L"RegOpenKeyExW(run)";
inline constexpr wchar_t kDeleteRunValueStep[] = L"RegDeleteValueW(run)";

// Deletes "ZELTTray" from the Run key (HKLM, 64-bit view); a missing key or value is
// success. The value's data was checked by the contract inspection before.
bool DeleteRunValue(const FailureReporter& report);

}  // namespace virtual_printer
