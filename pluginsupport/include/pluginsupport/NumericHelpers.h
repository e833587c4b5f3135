// Money rounding, decimal places and the conversion of typed decimal amounts into device
// units.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The value rounded to an integral value, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Exact for magnitudes below 2^32, the range of money and count values.
double RoundHalfAwayFromZero(double value);

// The number of decimals needed to show `value`, at most `maximum`: how many times it must be
// multiplied by 10 until it lies within 10^-(maximum + 1) of a whole number. Values at or
// below 0 need none.
unsigned CountDecimals(double value, unsigned maximum);

enum class MoneyRounding {
    HalfAwayFromZero, // 1.005 at 2 decimals -> 101
    TowardZero,       // 1.005 at 2 decimals -> 100
};

// Converts a decimal text ("12.50", "-3", ".5"; "." is the only decimal separator) into an
// integer count of 10^-decimals units, computed exactly on the decimal digits and then
// rounded as `rounding` says. Empty, malformed or out-of-range texts (or more than 18
// decimals) give no value.
std::optional<std::int64_t> DecimalTextToUnits(std::string_view text, unsigned decimals,
                                               MoneyRounding rounding);
