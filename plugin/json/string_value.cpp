#include "json/string_value.h"

#include "json/write_quoted.h"

namespace json {

void String::Write(std::ostream& os) const
{
    WriteQuoted(os, text_);
}

void String::WriteIndented(std::ostream& os, const std::string&) const
{
    WriteQuoted(os, text_);
}

} // namespace json
