#include "json/write_quoted.h"

#include "json/output.h"

#include <cstddef>
#include <cstdint>

namespace json {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Escape text per code unit: 0 means the unit is written as itself, 'u' as \uXXXX, any other
// letter as a backslash and that letter.
constexpr unsigned char EscapeFor(std::uint16_t unit)
{
    switch (unit) {
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case 0x22: return '"';
    case 0x5C: return '\\';
    default: return (unit >= 0x20 && unit <= 0x7F) ? 0 : 'u';
    }
}

struct EscapeTable {
    unsigned char ascii[0x80];
    constexpr EscapeTable() : ascii()
    {
        for (std::uint16_t unit = 0; unit < 0x80; ++unit)
            ascii[unit] = EscapeFor(unit);
    }
};

constexpr EscapeTable kEscapes;

} // namespace

void WriteQuoted(std::ostream& os, std::wstring_view text)
{
    detail::Output out(os);
    if (!out.Good())
        return;

    // Escaped text is gathered in a small buffer and handed to the stream in blocks.
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kLongestEscape = 6;
    char block[kBlock];
    std::size_t used = 0;
    block[used++] = '"';

    for (wchar_t c : text) {
        if (used > kBlock - kLongestEscape) {
            out.Write(block, used);
            used = 0;
        }
        // wchar_t holds one UTF-16 code unit on every build.
        const auto unit = static_cast<std::uint16_t>(c);
        const unsigned char escape = unit < 0x80 ? kEscapes.ascii[unit] : 'u';
        if (escape == 0) {
            block[used++] = static_cast<char>(unit);
        } else if (escape != 'u') {
            block[used++] = '\\';
            block[used++] = static_cast<char>(escape);
        } else {
            block[used++] = '\\';
            block[used++] = 'u';
            block[used++] = kHexDigits[(unit >> 12) & 0xF];
            block[used++] = kHexDigits[(unit >> 8) & 0xF];
            block[used++] = kHexDigits[(unit >> 4) & 0xF];
            block[used++] = kHexDigits[unit & 0xF];
        }
    }
    if (used == kBlock) {
        out.Write(block, used);
        used = 0;
    }
    block[used++] = '"';
    out.Write(block, used);
}

} // namespace json
