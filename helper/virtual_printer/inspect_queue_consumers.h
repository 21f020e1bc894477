// Which local queues and connections use the virtual printer's driver or its port.
#pragma once

#include "reporting.h"

namespace virtual_printer {

inline constexpr wchar_t kDriverConsumersSizeStep[] = L"EnumPrintersW(size)";
inline constexpr wchar_t kDriverConsumersStep[] = L"EnumPrintersW";
inline constexpr wchar_t kPortConsumersSizeStep[] = L"EnumPrintersW(port consumers size)";
inline constexpr wchar_t kPortConsumersStep[] = L"EnumPrintersW(port consumers)";

enum class QueueUse { kNone = 0, kOnlyPrinterQueue = 1, kOtherQueue = 2 };

struct QueueConsumers {
  bool listed = false;  // false: the enumeration failed and was reported
  QueueUse use = QueueUse::kNone;
};

// Queues whose driver is "ZELT Printer Driver".
QueueConsumers InspectQueuesUsingDriver(const FailureReporter& report);
// Queues whose comma-separated port list names "ZELTPort:".
QueueConsumers InspectQueuesUsingPort(const FailureReporter& report);

}  // namespace virtual_printer
