#include "json/boolean.h"

#include "json/output.h"

namespace json {

void Boolean::Write(std::ostream& os) const
{
    detail::Output out(os);
    if (value_)
        out.Literal("true");
    else
        out.Literal("false");
}

void Boolean::WriteIndented(std::ostream& os, const std::string&) const
{
    Write(os);
}

} // namespace json
