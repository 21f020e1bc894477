#include "virtual_printer/inspect_spooler_listing.h"

namespace virtual_printer {

SpoolerListing ListSpooler(const SpoolerEnumeration& enumerate, std::wstring_view size_step,
                           std::wstring_view data_step, const FailureReporter& report) {
  SpoolerListing listing;
  DWORD needed = 0;
  DWORD returned = 0;
  if (!enumerate(nullptr, 0, &needed, &returned)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) {
      report(size_step, error);
      return listing;
    }
  }
  if (needed == 0) {
    listing.listed = true;
    return listing;
  }
  listing.bytes.assign(needed, 0);
  returned = 0;
  if (!enumerate(listing.bytes.data(), needed, &needed, &returned)) {
    report(data_step, GetLastError());
    return listing;
  }
  listing.count = returned;
  listing.listed = true;
  return listing;
}

}  // namespace virtual_printer
