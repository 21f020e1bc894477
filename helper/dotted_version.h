// The one rule for version texts: three dot-separated decimal components.
#pragma once

#include <string_view>

namespace virtual_printer {

// True for "major.minor.patch": exactly three non-empty components of ASCII digits, no
// leading zero (except a lone "0"), each at most 65535.
bool IsDottedVersion(std::wstring_view text);

}  // namespace virtual_printer
