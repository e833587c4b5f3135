#include "model/MoneyRules.h"

#include <algorithm>

#include "model/ConfigBlock.h"

namespace tq3mdb {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// The value of a digit string, when it has at most `maxDigits` significant digits.
std::optional<std::uint64_t> SmallValue(std::string_view digits, std::size_t maxDigits) {
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : significant) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

} // namespace

std::optional<BaseValue> ParseBaseValue(std::string_view text) {
    std::string digits;
    std::size_t separators = 0;
    std::size_t decimals = 0;
    for (const char c : text) {
        if (c == '.' || c == ',') {
            ++separators;
        } else if (IsDigit(c)) {
            digits.push_back(c);
            decimals += separators;
        } else {
            return std::nullopt;
        }
    }
    if (separators > 1 || decimals > kLargestDecimalPlaces) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> scaling = SmallValue(digits, 3);
    if (!scaling || *scaling == 0 || *scaling > 255) {
        return std::nullopt;
    }
    return BaseValue{static_cast<std::uint8_t>(*scaling), static_cast<std::uint8_t>(decimals)};
}

std::string ScaledText(std::uint64_t units, unsigned decimals) {
    std::string digits = std::to_string(units);
    if (decimals == 0) {
        return digits;
    }
    if (digits.size() <= decimals) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - decimals, 1, '.');
    return digits;
}

std::string BaseValueText(const BaseValue& base) {
    return ScaledText(base.scalingFactor, base.decimalPlaces);
}

std::string CoinValueText(std::uint16_t value, const BaseValue& base) {
    if (value == kTokenValue) {
        return "T";
    }
    return ScaledText(std::uint64_t{value} * base.scalingFactor, base.decimalPlaces);
}

namespace {

bool IsTokenText(std::string_view text) {
    return text == "T" || text == "t";
}

// A coin text's number in whole units of the base value, truncated toward zero, and whether
// nothing was cut off; nothing when the number is far beyond any coin value.
struct CoinAmount {
    std::uint64_t units = 0;
    bool whole = true;
};

std::optional<CoinAmount> CoinAmountOf(std::string_view text, const BaseValue& base) {
    if (base.scalingFactor == 0) {
        // no worth per unit: nothing to divide by (ParseBaseValue never gives it)
        return CoinAmount{};
    }
    // The number at the start of the text: blanks, then digits with at most one point (a
    // comma too, as in the base value).
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return CoinAmount{};
    }
    std::string whole;
    std::string fraction;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            (point ? fraction : whole).push_back(c);
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // units = floor(number * 10^decimals / scaling) = floor(floor(number * 10^decimals) /
    // scaling), and floor(number * 10^decimals) is the number with its point moved right.
    std::string shifted = whole;
    for (std::size_t i = 0; i < base.decimalPlaces; ++i) {
        shifted.push_back(i < fraction.size() ? fraction[i] : '0');
    }
    const bool dropsDigits =
        fraction.size() > base.decimalPlaces &&
        fraction.find_first_not_of('0', base.decimalPlaces) != std::string::npos;
    // Anything with more than six significant digits is at least 10^6 > 254 * 255.
    const std::optional<std::uint64_t> value = SmallValue(shifted, 6);
    if (!value) {
        return std::nullopt;
    }
    return CoinAmount{*value / base.scalingFactor,
                      !dropsDigits && *value % base.scalingFactor == 0};
}

std::optional<std::uint64_t> CoinUnits(std::string_view text, const BaseValue& base) {
    const std::optional<CoinAmount> amount = CoinAmountOf(text, base);
    if (!amount) {
        return std::nullopt;
    }
    return amount->units;
}

} // namespace

std::uint16_t CoinValueFromText(std::string_view text, const BaseValue& base) {
    if (IsTokenText(text)) {
        return kTokenValue;
    }
    const std::optional<std::uint64_t> units = CoinUnits(text, base);
    return static_cast<std::uint16_t>(
        std::min<std::uint64_t>(units.value_or(kLargestCoinValue), kLargestCoinValue));
}

bool CoinValueFits(std::string_view text, const BaseValue& base) {
    if (IsTokenText(text)) {
        return true;
    }
    const std::optional<std::uint64_t> units = CoinUnits(text, base);
    return units && *units <= kLargestCoinValue;
}

std::vector<CoinChange> CoinsChangedByBase(const std::array<std::string, kCoinCount>& texts,
                                           const BaseValue& base) {
    std::vector<CoinChange> changes;
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        const std::string& text = texts[i];
        if (IsTokenText(text) || !CoinValueFits(text, base)) {
            continue;
        }
        const std::optional<CoinAmount> amount = CoinAmountOf(text, base);
        if (amount && !amount->whole) {
            changes.push_back({static_cast<unsigned>(i + 1), text,
                               CoinValueText(CoinValueFromText(text, base), base)});
        }
    }
    return changes;
}

} // namespace tq3mdb
