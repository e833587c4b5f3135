/*
 * Turns typed money text into an unsigned count of smallest units at a given number of decimals,
 * and formats a count back to text. MoneyEntry32 and MoneyEntry16 refuse a decimal comma, round
 * the text's leading number through RoundDecimals, and refuse a negative count or one above the
 * width's maximum.
 */
#include "model/Money.h"

#include <limits>

#include "platform/decimal_text.h"

namespace cambiora {

namespace {

// At 19 decimals or more the scale factor no longer fits an int64.
constexpr unsigned kMaxExactDecimals = 18;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An amount typed with a decimal comma ("1,50", ",50"): read as the C library reads it, it
// would be its whole part alone, 1.00 or 0, without a word.
bool DecimalComma(std::string_view text) {
    const std::string_view number = LeadingNumber(text);
    std::size_t end = 0;
    if (!number.empty()) {
        end = static_cast<std::size_t>(number.data() - text.data()) + number.size();
    } else {
        // No whole part before the comma: after the blanks and a sign.
        while (end < text.size() && IsBlank(text[end])) {
            ++end;
        }
        if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
            ++end;
        }
    }
    // "1,50" has leading number "1", so end is 1, text[1] is a comma and '5' a digit: true. "1,"
    // alone is false.
    return end + 1 < text.size() && text[end] == ',' && IsDigit(text[end + 1]);
}

template <typename T> std::optional<T> MoneyEntry(std::string_view text, unsigned decimals) {
    if (DecimalComma(text)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> count = RoundDecimals(decimals, text);
    // Text with no number comes back from RoundDecimals as 0, so a blank entry stores 0 rather
    // than failing.
    if (!count || *count < 0 ||
        static_cast<std::uint64_t>(*count) > std::numeric_limits<T>::max()) {
        return std::nullopt;
    }
    return static_cast<T>(*count);
}

} // namespace

// Skips leading blanks, then takes a sign, digits and at most one point: "  -1.5x" gives "-1.5",
// and "+" or "." alone give an empty view.
std::string_view LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return {};
    }
    return text.substr(start, i - start);
}

std::optional<std::int64_t> RoundDecimals(unsigned decimals, std::string_view text) {
    const std::string_view number = LeadingNumber(text);
    if (number.empty()) {
        return 0;
    }
    // Zero in any form, such as "0.000", still answers 0 here.
    if (decimals > kMaxExactDecimals) {
        // Only a zero amount has a count that can be worked out and stored here.
        if (number.find_first_of("123456789") == std::string_view::npos) {
            return 0;
        }
        return std::nullopt;
    }
    return platform::ParseScaledDecimal(number, decimals,
                                        platform::DecimalRounding::HalfAwayFromZero);
}

std::optional<std::uint32_t> MoneyEntry32(std::string_view text, unsigned decimals) {
    return MoneyEntry<std::uint32_t>(text, decimals);
}

std::optional<std::uint16_t> MoneyEntry16(std::string_view text, unsigned decimals) {
    return MoneyEntry<std::uint16_t>(text, decimals);
}

// Counts are unsigned, so no sign is ever written.
std::string FormatMoney(std::uint32_t count, unsigned decimals) {
    return platform::FormatScaledDecimal(count, decimals);
}

} // namespace cambiora
