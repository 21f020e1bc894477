// Deletion of the queue "ZELT Printer": checked against the contract before, on the open
// handle, and while waiting for the spooler to let it go.
#pragma once

#include <cstdint>

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kQueueMismatchBeforeDeletionStep[] = L"PrinterQueueContractMismatchBeforeDeletion";
inline constexpr wchar_t kOpenQueueForDeletionStep[] = L"OpenPrinterW(delete queue)";
inline constexpr wchar_t kQueueChangedBeforeDeletionStep[] = L"PrinterQueueContractChangedBeforeDeletion";
inline constexpr wchar_t kPurgeQueueStep[] = L"SetPrinterW(purge queue)";
inline constexpr wchar_t kDeleteQueueStep[] = L"DeletePrinter";
inline constexpr wchar_t kQueueReplacedDuringDeletionStep[] = L"PrinterQueueReplacedDuringDeletion";
inline constexpr wchar_t kWaitForQueueDeletionStep[] = L"WaitForPrinterQueueDeletion";

inline constexpr DWORD kQueueDeletionPollMilliseconds = 250;
inline constexpr DWORD kQueueDeletionWaitMilliseconds = 30000;

// Purges and deletes the queue, then waits until it is gone. An absent queue is success.
// `failure_code` becomes 12, then 10 when the queue is not (or no longer) the contract's,
// or 11 when it could not be inspected or opened.
bool DeletePrinterQueue(int32_t& failure_code, const FailureReporter& report);

}  // namespace virtual_printer
