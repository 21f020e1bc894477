// Text helpers of the simulation: UTF-16 code units held in wchar_t, UTF-8 bytes in char.
#pragma once

#include <string>
#include <string_view>

namespace winsim {

// UTF-16 units to UTF-8; a lone surrogate becomes U+FFFD, as Windows converts it.
std::string to_utf8(std::wstring_view utf16);
// UTF-8 to UTF-16 units; invalid sequences become U+FFFD.
std::wstring from_utf8(std::string_view utf8);

// Upper-casing as the file system and registry compare names (per UTF-16 unit).
wchar_t upcase(wchar_t c);
std::wstring upcase(std::wstring_view s);
bool iequals(std::wstring_view a, std::wstring_view b);

// Orders names without regard to case, for maps keyed by Windows names.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const;
};

}  // namespace winsim
