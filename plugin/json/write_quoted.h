#pragma once

#include <ostream>
#include <string_view>

namespace json {

// Writes text between double quotes as 7-bit ASCII: printable ASCII as itself (slash and
// DEL included), \b \t \n \f \r \" \\ for those, \u and four lowercase hex digits for every
// other UTF-16 code unit, each surrogate on its own.
void WriteQuoted(std::ostream& os, std::wstring_view text);

} // namespace json
