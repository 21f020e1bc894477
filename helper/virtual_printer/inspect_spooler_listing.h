// The spooler's enumerations in two calls: the size first, then the data into a buffer of
// that size.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

#include "reporting.h"

namespace virtual_printer {

struct SpoolerListing {
  bool listed = false;      // false: the enumeration failed and was reported
  std::vector<BYTE> bytes;  // the entries, followed by the texts they point to
  DWORD count = 0;

  template <class Entry>
  const Entry* entries() const {
    return count == 0 ? nullptr : reinterpret_cast<const Entry*>(bytes.data());
  }
};

// One Enum*W call with the caller's server, level and flags bound: buffer, its size, bytes
// needed, entries returned.
using SpoolerEnumeration = std::function<BOOL(LPBYTE, DWORD, LPDWORD, LPDWORD)>;

// A size call failing other than with ERROR_INSUFFICIENT_BUFFER is reported as `size_step`,
// a failing data call as `data_step`. Nothing needed is an empty listing.
SpoolerListing ListSpooler(const SpoolerEnumeration& enumerate, std::wstring_view size_step,
                           std::wstring_view data_step, const FailureReporter& report);

}  // namespace virtual_printer
