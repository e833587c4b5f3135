// The Prices page's rules without a display: the two price lines, the discount that derives
// the cashless prices from the cash prices, the "all prices" command, and the period of the
// year during which line A applies (line B on the other days, off for the whole year).
// Amounts are exact integers: a discount is worked at 10^(2 x decimals).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/ConfigImage.h"

namespace cambiora {

enum class PriceLine { A, B };
std::size_t PriceLineOffset(PriceLine line);

enum DiscountMode : int { kModeFixed = 0, kModePercent = 1 };

// ---- discount ----

// The mode a line shows: "%" for a percentage alone, "Fixed" for an amount alone; with both or
// neither set, "Fixed" when selection 1's cash price minus its cashless price (modulo 2^32)
// equals the amount.
DiscountMode DiscountModeOf(const CKGImage& image, PriceLine line);

// What an "Apply" does to a line's cashless prices after the page was stored. Nothing when the
// entered amount is negative or does not fit 32 bits (the caller refuses it).
bool ApplyFixedDiscount(CKGImage& image, PriceLine line, std::string_view amountText);
void ApplyPercentDiscount(CKGImage& image, PriceLine line, unsigned percent);

// "Set": every cash and cashless price of the line becomes the entered amount. False (nothing
// changed) when the amount is negative or does not fit 32 bits.
bool SetAllPrices(CKGImage& image, PriceLine line, std::string_view amountText);

// ---- period ----

// Days and months from 1; 0 where the image holds a byte outside 1..31 or 1..12.
struct KGPeriod {
    int fromDay = 1;
    int fromMonth = 1;
    int toDay = 31;
    int toMonth = 12;
    friend bool operator==(const KGPeriod&, const KGPeriod&) = default;
};

// February always has 28 days; a month outside 1..12 has 31.
int DaysInMonth(int month);
KGPeriod ReadPeriod(const CKGImage& image);
void StorePeriod(CKGImage& image, const KGPeriod& period);
bool IsWholeYear(const KGPeriod& period);
// Line B is on exactly when the period is not the whole year.
inline bool LineBOn(const KGPeriod& period) {
    return !IsWholeYear(period);
}
// A period whose From comes after its To is refused.
bool PeriodInOrder(const KGPeriod& period);
// A day kept across a month change: the same day number, or the month's last day.
int DayInMonth(int day, int month);

// The two texts naming line B's days; month names come from `monthName` (1..12).
struct PeriodTexts {
    std::string first;
    bool firstEnabled = false;
    std::string second;
    std::optional<bool> secondEnabled; // nothing: left as it was
};
PeriodTexts MakePeriodTexts(const KGPeriod& period,
                            const std::function<std::string(int month)>& monthName);

} // namespace cambiora
