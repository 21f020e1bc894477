#include "json/number.h"

#include "json/format_number.h"
#include "json/output.h"

#include <cmath>

namespace json {

void Number::Write(std::ostream& os) const
{
    detail::Output out(os);
    if (!out.Good())
        return;
    // Non-finite values have no JSON number form; they go out as strings.
    if (std::isnan(value_)) {
        out.Literal("\"NaN\"");
    } else if (std::isinf(value_)) {
        if (value_ < 0)
            out.Literal("\"-Infinity\"");
        else
            out.Literal("\"Infinity\"");
    } else {
        char text[kNumberTextCapacity];
        out.Write(text, FormatNumberTo(value_, text));
    }
}

void Number::WriteIndented(std::ostream& os, const std::string&) const
{
    Write(os);
}

} // namespace json
