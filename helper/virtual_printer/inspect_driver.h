// The printer driver "ZELT Printer Driver" among the local drivers of the default environment.
#pragma once

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kDriverContractSizeStep[] = L"EnumPrinterDriversW(size)";
inline constexpr wchar_t kDriverContractStep[] = L"EnumPrinterDriversW";

// Absent when no driver has the name; conforming when exactly one has it, of version 3;
// mismatch when there are several or one of another version.
Inspection InspectDriver(const FailureReporter& report);

}  // namespace virtual_printer
