// The port "ZELTPort:" among the local ports, and the monitor that serves it.
#pragma once

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kPortContractSizeStep[] = L"EnumPortsW(component probe size)";
inline constexpr wchar_t kPortContractStep[] = L"EnumPortsW(component probe)";

// Absent when no port has the name; conforming when every port of that name is served by
// "ZELT Port Monitor"; mismatch at the first one served by another monitor.
Inspection InspectPort(const FailureReporter& report);

}  // namespace virtual_printer
