// The queue "ZELT Printer" against its contract.
#pragma once

#include <windows.h>

#include "reporting.h"
#include "virtual_printer/inspect_answer.h"

namespace virtual_printer {

inline constexpr wchar_t kOpenQueueContractStep[] = L"OpenPrinterW(queue contract)";
inline constexpr wchar_t kQueueContractSizeStep[] = L"GetPrinterW(queue contract size)";
inline constexpr wchar_t kQueueContractStep[] = L"GetPrinterW(queue contract)";

// Opens the queue without defaults and inspects it; absent when there is no such queue.
Inspection InspectQueue(const FailureReporter& report);

// The level-2 information of an open queue against the contract: conforming, mismatch or
// failed (never absent).
Inspection InspectQueueOnHandle(HANDLE printer, const FailureReporter& report);

}  // namespace virtual_printer
