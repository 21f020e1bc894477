// Whether a registry key exists, in a given registry view.
#pragma once

#include <windows.h>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kRegistryProbeStep[] = L"RegOpenKeyExW(component probe)";

// `view` is KEY_WOW64_32KEY or KEY_WOW64_64KEY. Not found is absent; any other failure to
// open is reported.
Probe ProbeRegistryKey(HKEY root, const wchar_t* path, REGSAM view, const FailureReporter& report);

}  // namespace virtual_printer
