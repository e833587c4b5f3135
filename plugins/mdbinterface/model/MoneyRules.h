// The money amounts the user sees and types, and the record's numbers behind them. A base
// value is one unit of credit: scaling factor / 10^decimal places. Everything is computed
// exactly on decimal digits, never through floating point. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ConfigBlock.h"

namespace tq3mdb {

// The most decimal places a base value may have: more than any currency uses, and with it the
// largest coin amount (254 units of a scaling factor of 255) still reads as a number. A record
// with more is shown with a warning and never written.
inline constexpr unsigned kLargestDecimalPlaces = 9;

struct BaseValue {
    std::uint8_t scalingFactor = 1;
    std::uint8_t decimalPlaces = 2;
};

// The user's base value text: only digits with at most one "." or ","; the decimal places
// are the digits after the separator, the scaling factor the number times 10^decimal places.
// Nothing for any other text, and for a value the record cannot hold: 0 (the coin values
// would have no worth), a scaling factor above 255, more than kLargestDecimalPlaces decimals.
std::optional<BaseValue> ParseBaseValue(std::string_view text);

// `units` with `decimals` digits after the point ("0.05" for 5 and 2; "7" for 7 and 0).
std::string ScaledText(std::uint64_t units, unsigned decimals);

// The base value as the window shows it (0.01 for the defaults).
std::string BaseValueText(const BaseValue& base);

// A coin value as the grid shows it: "T" for a token, else its money amount.
std::string CoinValueText(std::uint16_t value, const BaseValue& base);

// A coin value from the grid's text: "T" or "t" is a token; any other text is read as a
// decimal number from its start, with a point or a comma (nothing readable is 0), and turned
// into whole units of the base value, truncated toward zero; 255 units or more become the
// largest value, 254.
std::uint16_t CoinValueFromText(std::string_view text, const BaseValue& base);

// False for a coin text that names more than the largest value (254 units of the base value,
// CoinValueText(254, base)): the window refuses it instead of taking the largest value.
bool CoinValueFits(std::string_view text, const BaseValue& base);

// A coin whose value Write would change: the interface keeps whole units of the base value, so a
// value in between (typed, or shown under another base value) goes out cut toward zero.
struct CoinChange {
    unsigned coin = 0;  // 1 to kCoinCount
    std::string before; // the value as the grid shows it
    std::string after;  // the value the interface would hold, as the grid would show it
    bool operator==(const CoinChange&) const = default;
};

// The coins among `texts` (the grid's, coin 1 first) whose value is not a whole number of units
// of `base`, in coin order. Tokens and values that do not fit (refused on their own) are never
// named; "0.050" is 0.05 and keeps its value.
std::vector<CoinChange> CoinsChangedByBase(const std::array<std::string, kCoinCount>& texts,
                                           const BaseValue& base);

} // namespace tq3mdb
