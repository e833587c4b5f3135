#include "pluginsupport/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    constexpr unsigned kMaxDecimals = 18;
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    if (decimals > kMaxDecimals || text.empty()) {
        return std::nullopt;
    }
    std::size_t pos = 0;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint64_t units = 0;
    bool anyDigit = false;
    bool overflow = false;
    const auto append = [&](char digit) {
        const std::uint64_t d = static_cast<std::uint64_t>(digit - '0');
        if (units > (kLimit - d) / 10) {
            overflow = true;
        } else {
            units = units * 10 + d;
        }
    };
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        append(text[pos]);
        anyDigit = true;
    }
    unsigned taken = 0;
    bool roundUp = false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        bool firstDropped = true;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            anyDigit = true;
            if (taken < decimals) {
                append(text[pos]);
                ++taken;
            } else if (firstDropped) {
                // The first dropped digit alone decides whether the rest is half a unit or more.
                roundUp = text[pos] >= '5';
                firstDropped = false;
            }
        }
    }
    if (!anyDigit || pos != text.size()) {
        return std::nullopt;
    }
    for (; taken < decimals; ++taken) {
        append('0');
    }
    if (roundUp && rounding == MoneyRounding::HalfAwayFromZero) {
        if (units == kLimit) {
            overflow = true;
        } else {
            ++units;
        }
    }
    if (overflow) {
        return std::nullopt;
    }
    const std::int64_t magnitude = static_cast<std::int64_t>(units);
    return negative ? -magnitude : magnitude;
}
