// Money of the change-giver: whole counts of the currency's smallest unit, 10^-decimals, shown
// with exactly `decimals` fractional digits and entered as decimal text. No floating point:
// 1.155 at 2 decimals is 116 and 2.675 is 268.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambiora {

// The leading number of an entered text, as the C library's text-to-double conversion reads
// it, without exponents: blanks, an optional sign, digits with at most one point. "12abc"
// gives "12", "" and "abc" give "".
std::string_view LeadingNumber(std::string_view text);

// The leading number of `text` times 10^decimals, rounded half away from zero to a whole
// count ("" and texts without a number count 0). Nothing when the count does not fit 64 bits
// or `decimals` is beyond 18 and the number is not 0.
std::optional<std::int64_t> RoundDecimals(unsigned decimals, std::string_view text);

// An entered amount for a 32-bit or 16-bit money field; nothing for a negative amount, one
// too large for the field, or one typed with a decimal comma ("1,50", ",50"), so that a page
// can refuse it.
std::optional<std::uint32_t> MoneyEntry32(std::string_view text, unsigned decimals);
std::optional<std::uint16_t> MoneyEntry16(std::string_view text, unsigned decimals);

// A stored count shown with exactly `decimals` fractional digits (150 at 2 is "1.50", at 0
// "150"); any decimals byte works.
std::string FormatMoney(std::uint32_t count, unsigned decimals);

} // namespace cambiora
