#pragma once

#include <cstddef>
#include <string>

namespace json {

// Longest FormatNumberTo text: a sign and the 309 integer digits of the largest double.
inline constexpr std::size_t kNumberTextCapacity = 320;

// The text of a finite double as fixed notation with two decimals in the classic locale,
// rounded to nearest with ties to even on the exact binary value, trailing fraction zeros
// and a bare point removed, and "-0" written as "0". Non-finite values give "NaN",
// "Infinity" and "-Infinity" (unquoted).
std::string FormatNumber(double value);

// Same text into out, which holds at least kNumberTextCapacity bytes; returns its length.
std::size_t FormatNumberTo(double value, char* out);

} // namespace json
