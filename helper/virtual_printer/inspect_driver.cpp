#include "virtual_printer/inspect_driver.h"

#include <windows.h>
#include <winspool.h>

#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_names.h"
#include "virtual_printer/inspect_spooler_listing.h"

namespace virtual_printer {

Inspection InspectDriver(const FailureReporter& report) {
  const SpoolerListing listing = ListSpooler(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrinterDriversW(nullptr, nullptr, 2, buffer, size, needed, returned);
      },
      kDriverContractSizeStep, kDriverContractStep, report);
  if (!listing.listed) return Inspection::kFailed;
  const auto* drivers = listing.entries<DRIVER_INFO_2W>();
  DWORD named = 0;
  bool other_version = false;
  for (DWORD i = 0; i < listing.count; ++i) {
    if (!NamesEqual(drivers[i].pName, kPrinterDriverName)) continue;
    ++named;
    if (drivers[i].cVersion != kPrinterDriverVersion) other_version = true;
  }
  if (named == 0) return Inspection::kAbsent;
  return named == 1 && !other_version ? Inspection::kConforming : Inspection::kMismatch;
}

}  // namespace virtual_printer
