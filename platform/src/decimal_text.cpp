// Exact decimal text to scaled integers and back, with integer arithmetic only.
#include "platform/decimal_text.h"

#include <limits>

namespace platform {

namespace {

// Eighteen decimals still fit: a scale of 10^18 lies below the signed 64-bit maximum of about
// 9.22×10^18, while 10^19 would not, so larger requests are refused at once.
constexpr unsigned kMaxDecimals = 18;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// magnitude = magnitude * 10 + digit, false on overflow of the 64-bit signed range.
bool Push(std::uint64_t& magnitude, unsigned digit) {
    // The magnitude is held as unsigned but capped at the signed maximum. For example, with digit
    // 8 the bound is (9223372036854775807 − 8) / 10 = 922337203685477579, so a magnitude of
    // 922337203685477580 is refused.
    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    if (magnitude > (limit - digit) / 10)
        return false;
    magnitude = magnitude * 10 + digit;
    return true;
}

} // namespace

std::optional<std::int64_t> ParseScaledDecimal(std::string_view text, unsigned decimals,
                                               DecimalRounding rounding) {
    if (decimals > kMaxDecimals)
        return std::nullopt;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::uint64_t magnitude = 0;
    unsigned fractionDigits = 0; // digits after the point taken into the magnitude
    bool seenPoint = false;
    bool anyDigit = false;
    bool roundUp = false; // the first digit beyond `decimals` is 5 or more
    bool beyondSeen = false;
    for (const char c : text) {
        if (c == '.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c))
            return std::nullopt;
        anyDigit = true;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Digits past `decimals` are dropped, and only the first of them decides rounding. For
        // example, "1.2349" with 2 decimals gives 123 and no round-up, because that digit is 4.
        if (seenPoint && fractionDigits == decimals) {
            if (!beyondSeen)
                roundUp = digit >= 5;
            beyondSeen = true;
            continue;
        }
        if (!Push(magnitude, digit))
            return std::nullopt;
        if (seenPoint)
            ++fractionDigits;
    }
    if (!anyDigit)
        return std::nullopt;
    // Short fractions are padded with zeros: "1.5" with 3 decimals gives 15, then 1500.
    for (; fractionDigits < decimals; ++fractionDigits)
        if (!Push(magnitude, 0))
            return std::nullopt;
    // Rounding works on the magnitude, so it goes away from zero for either sign: "-1.235" with 2
    // decimals gives −124.
    if (rounding == DecimalRounding::HalfAwayFromZero && roundUp) {
        if (magnitude == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        ++magnitude;
    }
    // The magnitude never exceeds the signed maximum, so the cast and the negation cannot
    // overflow. The smallest 64-bit value cannot be parsed.
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

std::string FormatScaledDecimal(std::int64_t scaled, unsigned decimals) {
    // Work on the magnitude as unsigned so that the smallest 64-bit value has one.
    const bool negative = scaled < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        // For example, −5 with 2 decimals gives "5", padded to "005", then "0.05", then "-0.05".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    if (negative && magnitude != 0)
        digits.insert(0, 1, '-');
    return digits;
}

} // namespace platform
