#include "virtual_printer/inspect_queue_consumers.h"

#include <windows.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <string_view>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_spooler_listing.h"

namespace virtual_printer {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Whether a queue's port list has an item, blanks trimmed, equal to the port's name.
bool PortListNamesPort(const wchar_t* ports) {
  if (ports == nullptr) return false;
  std::wstring_view rest(ports);
  while (true) {
    const size_t comma = rest.find(L',');
    std::wstring_view item = rest.substr(0, comma);
    while (!item.empty() && IsBlank(item.front())) item.remove_prefix(1);
    while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
    const std::wstring text(item);
    if (NamesEqual(text.c_str(), kPortName)) return true;
    if (comma == std::wstring_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

QueueConsumers InspectConsumers(std::wstring_view size_step, std::wstring_view data_step,
                                const std::function<bool(const PRINTER_INFO_2W&)>& uses,
                                const FailureReporter& report) {
  QueueConsumers consumers;
  const SpoolerListing listing = ListSpooler(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer, size, needed,
                             returned);
      },
      size_step, data_step, report);
  if (!listing.listed) return consumers;
  consumers.listed = true;
  const auto* queues = listing.entries<PRINTER_INFO_2W>();
  for (DWORD i = 0; i < listing.count; ++i) {
    if (!uses(queues[i])) continue;
    const wchar_t* name = queues[i].pPrinterName != nullptr ? queues[i].pPrinterName : L"";
    if (!NamesEqual(name, kPrinterQueueName)) {
      consumers.use = QueueUse::kOtherQueue;
      break;
    }
    consumers.use = QueueUse::kOnlyPrinterQueue;
  }
  return consumers;
}

}  // namespace

QueueConsumers InspectQueuesUsingDriver(const FailureReporter& report) {
  return InspectConsumers(
      kDriverConsumersSizeStep, kDriverConsumersStep,
      [](const PRINTER_INFO_2W& queue) { return NamesEqual(queue.pDriverName, kPrinterDriverName); }, report);
}

QueueConsumers InspectQueuesUsingPort(const FailureReporter& report) {
  return InspectConsumers(
      kPortConsumersSizeStep, kPortConsumersStep,
      [](const PRINTER_INFO_2W& queue) { return PortListNamesPort(queue.pPortName); }, report);
}

}  // namespace virtual_printer
