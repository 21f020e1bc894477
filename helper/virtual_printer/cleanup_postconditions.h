// The check after a cleanup that nothing of the virtual printer is left.
#pragma once

#include <cstdint>
#include <string_view>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kQueueProbeStep[] = L"OpenPrinterW";
inline constexpr wchar_t kRunKeyProbeStep[] = L"RegOpenKeyExW(value probe)";
inline constexpr wchar_t kRunValueProbeStep[] = L"RegQueryValueExW(component probe)";
inline constexpr wchar_t kFileProbeStep[] = L"GetFileAttributesW(component probe)";

// Probes every component (the 32-bit owner marker, queue, driver, port, monitor key, Run
// value, system DLLs, tray program, Ghostscript library, package directory). True when all
// are absent; otherwise `failure_code` becomes 11 if a probe failed, else 12.
bool VerifyCleanupPostconditions(std::wstring_view target_directory, int32_t& failure_code,
                                 const FailureReporter& report);

}  // namespace virtual_printer
