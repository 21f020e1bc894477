#include "json/format_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The number text as the classic-locale fixed two-decimal stream writes it, then trimmed:
// trailing fraction zeros, a bare point, and "-0".
std::string StreamReference(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(2) << value;
    std::string text = stream.str();
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

void ExpectMatchesStream(const std::vector<double>& values)
{
    int mismatches = 0;
    for (double value : values) {
        const std::string expected = StreamReference(value);
        const std::string actual = json::FormatNumber(value);
        if (actual != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << ": expected " << expected << ", got "
                          << actual;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
}

double Parse(const char* text)
{
    return std::strtod(text, nullptr);
}

TEST(FormatNumber, WritesTheDocumentedExamples)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},          {12.5, "12.5"},       {100.0, "100"},  {0.25, "0.25"},  {1234.567, "1234.57"},
        {-0.001, "0"},       {0.5, "0.5"},         {2.0, "2"},      {-0.004, "0"},   {7.999, "8"},
        {0.0, "0"},          {-0.0, "0"},          {-12.5, "-12.5"}, {10.0, "10"},   {0.1, "0.1"},
        {-0.005, "-0.01"},   {0.125, "0.12"},      {0.375, "0.38"}, {2.675, "2.67"}, {1e15 + 0.005, "1000000000000000"},
        {99.995, "100"},     {99.985, "99.98"},  {1.005, "1"},      {1e20, "100000000000000000000"},
        {-1e23, "-99999999999999991611392"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::FormatNumber(c.value), c.text) << c.text;
}

TEST(FormatNumber, NonFiniteValuesHaveTheirNames)
{
    EXPECT_EQ(json::FormatNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(json::FormatNumber(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(json::FormatNumber(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(FormatNumber, LongestTextFitsTheBuffer)
{
    char text[json::kNumberTextCapacity];
    const std::size_t length = json::FormatNumberTo(-std::numeric_limits<double>::max(), text);
    EXPECT_EQ(length, 310u);
    EXPECT_EQ(std::string(text, length), StreamReference(-std::numeric_limits<double>::max()));
}

TEST(FormatNumber, MatchesTheStreamOnEdgeMagnitudes)
{
    using limits = std::numeric_limits<double>;
    std::vector<double> values = {
        limits::min(), limits::denorm_min(), limits::max(), limits::epsilon(), 0.005, 0.015, 0.025, 0.0050000001,
        0.00499999999, 4503599627370495.5, 4503599627370496.0, 9007199254740991.0, 9007199254740992.0,
        9007199254740993.0, 18446744073709551615.0, 18446744073709551616.0, 1e300, 123456789012345678.0,
        0.045, 1.005, 1.015, 1.025, 1.035, 1.045, 8.345, 1.115, 1e15 + 0.005, 1e15 + 0.125, 1e15 + 0.375,
    };
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power), power * 1.5,
                         power * 1.25, power * 1.375})
            values.push_back(v);
    }
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    ExpectMatchesStream(values);
}

TEST(FormatNumber, MatchesTheStreamOnTiesAndNearTies)
{
    std::vector<double> values;
    // Exact binary ties: multiples of 1/8 and 1/64 (halves of a hundredth never are exact
    // except through these).
    for (int k = -4000; k <= 4000; ++k) {
        values.push_back(k / 8.0);
        values.push_back(k / 64.0);
        values.push_back(1e6 + k / 8.0);
        values.push_back(1e12 + k / 8.0);
        values.push_back(1e15 + k / 8.0);
    }
    // Decimal near-ties n.dd5, as written in documents.
    char text[64];
    for (int whole : {0, 1, 2, 7, 42, 99, 100, 1000, 65535, 123456789}) {
        for (int thousandths = 5; thousandths < 1000; thousandths += 10) {
            std::snprintf(text, sizeof text, "%d.%03d", whole, thousandths);
            values.push_back(Parse(text));
            values.push_back(-Parse(text));
            values.push_back(std::nextafter(Parse(text), 0.0));
            values.push_back(std::nextafter(Parse(text), 1e300));
        }
    }
    ExpectMatchesStream(values);
}

TEST(FormatNumber, MatchesTheStreamOnRandomDoubles)
{
    std::mt19937_64 random(20261212);
    std::vector<double> values;
    // Any bit pattern (finite ones), then everyday page coordinates and sizes.
    while (values.size() < 100000) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v))
            values.push_back(v);
    }
    std::uniform_real_distribution<double> page(-2000.0, 2000.0);
    std::uniform_real_distribution<double> wide(-1e16, 1e16);
    std::uniform_real_distribution<double> small(-0.02, 0.02);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(page(random));
        values.push_back(wide(random));
        values.push_back(small(random));
        values.push_back(std::round(page(random) * 1000.0) / 1000.0);
    }
    ExpectMatchesStream(values);
}

} // namespace
