#include "json/format_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace json {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteUnsigned(char* out, std::uint64_t value)
{
    char digits[20];
    char* end = digits + sizeof digits;
    char* p = end;
    while (value >= 100) {
        const auto pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (value >= 10) {
        const auto pair = static_cast<unsigned>(value) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    const auto length = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

std::size_t CopyText(char* out, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return length;
}

} // namespace

std::size_t FormatNumberTo(double value, char* out)
{
    if (std::isnan(value))
        return CopyText(out, "NaN");
    if (std::isinf(value))
        return CopyText(out, value < 0 ? "-Infinity" : "Infinity");

    // value = significand * 2^exponent exactly.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;

    if (exponent >= 0) {
        // An integer: no fraction digits survive the trimming.
        if (exponent <= 10) {
            char* p = out;
            if (negative)
                *p++ = '-';
            return static_cast<std::size_t>(WriteUnsigned(p, significand << exponent) - out);
        }
        // Beyond 64 bits the standard library prints the exact integer.
        const auto result = std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::fixed, 0);
        return static_cast<std::size_t>(result.ptr - out);
    }

    // Hundredths: significand * 100 / 2^shift, rounded to nearest, ties to even, computed
    // exactly. significand * 100 stays below 2^60.
    const std::uint64_t scaled = significand * 100;
    const int shift = -exponent;
    std::uint64_t hundredths = 0;
    if (shift <= 60) {
        hundredths = scaled >> shift;
        const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (hundredths & 1) != 0))
            ++hundredths;
    }
    // Below 2^61 the scaled value is under half of one hundredth: it rounds to zero.

    if (hundredths == 0) {
        // "-0.00" trims to "-0", which becomes "0".
        out[0] = '0';
        return 1;
    }
    char* p = out;
    if (negative)
        *p++ = '-';
    p = WriteUnsigned(p, hundredths / 100);
    const auto cents = static_cast<unsigned>(hundredths % 100);
    if (cents != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0)
            *p++ = static_cast<char>('0' + cents % 10);
    }
    return static_cast<std::size_t>(p - out);
}

std::string FormatNumber(double value)
{
    char text[kNumberTextCapacity];
    return std::string(text, FormatNumberTo(value, text));
}

} // namespace json
