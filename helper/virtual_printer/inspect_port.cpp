#include "virtual_printer/inspect_port.h"

#include <windows.h>
#include <winspool.h>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_spooler_listing.h"

namespace virtual_printer {

Inspection InspectPort(const FailureReporter& report) {
  const SpoolerListing listing = ListSpooler(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPortsW(nullptr, 2, buffer, size, needed, returned);
      },
      kPortContractSizeStep, kPortContractStep, report);
  if (!listing.listed) return Inspection::kFailed;
  const auto* ports = listing.entries<PORT_INFO_2W>();
  Inspection answer = Inspection::kAbsent;
  for (DWORD i = 0; i < listing.count; ++i) {
    if (!NamesEqual(ports[i].pPortName, kPortName)) continue;
    if (!NamesEqual(ports[i].pMonitorName, kPortMonitorName)) return Inspection::kMismatch;
    answer = Inspection::kConforming;
  }
  return answer;
}

}  // namespace virtual_printer
