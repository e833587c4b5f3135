// Decimal numbers typed by a user, turned into scaled integers exactly (no floating point):
// "0.57" with 2 decimals is 57, never 56. Parsing and formatting use the C locale ('.').
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DecimalRounding {
    HalfAwayFromZero, // 0.125 with 2 decimals -> 13, -0.125 -> -13
    TowardZero,       // 0.129 with 2 decimals -> 12
};

// Parses an optional sign, digits, an optional '.' and more digits (at least one digit in
// all), with blanks allowed around it, and returns the value times 10^decimals with the
// digits beyond `decimals` rounded as asked. nullopt for any other text, for more than 18
// decimals and when the result does not fit 64 bits.
std::optional<std::int64_t> ParseScaledDecimal(std::string_view text, unsigned decimals,
                                               DecimalRounding rounding);

// 10^n for n from 0 to 18 (the scale of n decimals).
constexpr std::int64_t PowerOfTen(unsigned n) {
    std::int64_t p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// The scaled value as decimal text with exactly `decimals` digits after the point
// (12345 with 2 decimals is "123.45", -5 is "-0.05", 7 with 0 decimals is "7").
std::string FormatScaledDecimal(std::int64_t scaled, unsigned decimals);

} // namespace platform
