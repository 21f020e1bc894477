// Registry text values: the one rule by which every text read from the registry is accepted.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace virtual_printer {

// Largest registry text accepted, with its terminator: 32768 UTF-16 units, 65536 bytes on
// Windows. RegQueryValueExW counts text in bytes of wchar_t, so the byte limit is the unit
// limit times sizeof(wchar_t) on every build.
inline constexpr DWORD kMaxRegistryTextUnits = 32768;
inline constexpr DWORD kMaxRegistryTextBytes = kMaxRegistryTextUnits * sizeof(wchar_t);

// The text of a value read in two calls: the type from the size query and from the data
// query must be equal and be REG_SZ or REG_EXPAND_SZ; the data, as RegQueryValueExW returned
// it, must be whole wchar_t units, at most kMaxRegistryTextBytes, end in one terminating zero
// and hold no other zero. Nothing when it is malformed.
std::optional<std::wstring> DecodeRegistryText(DWORD size_query_type, DWORD data_query_type,
                                               const std::vector<BYTE>& data);

}  // namespace virtual_printer
