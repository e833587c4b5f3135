// The money amounts the user sees and types, and the record's numbers behind them. A base
// value is one unit of credit: scaling factor / 10^decimal places. Everything is computed
// exactly on decimal digits, never through floating point. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// decimal number from its start (nothing readable is 0) and turned into whole units of the
// base value, truncated toward zero; 255 units or more become the largest value, 254.
std::uint16_t CoinValueFromText(std::string_view text, const BaseValue& base);

// False for a coin text that names more than the largest value (254 units of the base value,
// CoinValueText(254, base)): the window refuses it instead of taking the largest value.
bool CoinValueFits(std::string_view text, const BaseValue& base);

} // namespace tq3mdb
