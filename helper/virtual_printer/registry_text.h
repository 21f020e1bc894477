// Registry text values: the one rule by which every text read from the registry is accepted.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace virtual_printer {

// Largest registry text accepted, in bytes with the terminator.
inline constexpr DWORD kMaxRegistryTextBytes = 65536;

// The text of a value read in two calls: the type from the size query and from the data
// query must be equal and be REG_SZ or REG_EXPAND_SZ; the data must be 2 to 65536 bytes of
// UTF-16, end in one terminating zero and hold no other zero. Nothing when it is malformed.
std::optional<std::wstring> DecodeRegistryText(DWORD size_query_type, DWORD data_query_type,
                                               const std::vector<BYTE>& data);

}  // namespace virtual_printer
