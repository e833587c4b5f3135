/*
 * Helpers that round values, count decimal places and parse decimal text into scaled integer
 * units.
 */
#include "pluginsupport/NumericHelpers.h"

#include "platform/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Zero, including negative zero, gives +0.0, and NaN or infinity pass through unchanged. Otherwise
// the fraction of the magnitude decides: -2.5 gives -3, and -0.4 gives +0.0 rather than -0.0.
double RoundHalfAwayFromZero(double value) {
    if (value == 0.0 || !std::isfinite(value)) {
        return value == 0.0 ? 0.0 : value;
    }
    const double magnitude = std::fabs(value);
    const double whole = std::trunc(magnitude);
    const double rounded = (magnitude - whole) >= 0.5 ? whole + 1.0 : whole;
    if (rounded == 0.0) {
        return 0.0;
    }
    return value < 0.0 ? -rounded : rounded;
}

// Multiplies by ten until the value is within 10^-(maximum+1) of a whole number. 0.25 with maximum
// 4 becomes 2.5, then 25, so the result is 2. Zero, negatives and non-finite values give 0.
unsigned CountDecimals(double value, unsigned maximum) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        return 0;
    }
    const double threshold = std::pow(10.0, -static_cast<double>(maximum) - 1.0);
    unsigned count = 0;
    while (count < maximum) {
        // Distance to the nearest whole number: 0.29 * 10 * 10 is 28.999999999999996 in binary
        // floating point, which needs no further decimal.
        const double fraction = value - std::floor(value);
        if (std::min(fraction, 1.0 - fraction) <= threshold) {
            break;
        }
        value *= 10.0;
        ++count;
    }
    return count;
}

std::optional<std::int64_t> DecimalTextToUnits(std::string_view text, unsigned decimals,
                                               MoneyRounding rounding) {
    // Amounts come from fields and files that hold the number alone: blanks are an error here.
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
        text.back() == '\t') {
        return std::nullopt;
    }
    // Any rounding value other than HalfAwayFromZero truncates toward zero.
    return platform::ParseScaledDecimal(text, decimals,
                                        rounding == MoneyRounding::HalfAwayFromZero
                                            ? platform::DecimalRounding::HalfAwayFromZero
                                            : platform::DecimalRounding::TowardZero);
}
