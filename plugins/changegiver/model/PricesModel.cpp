/*
 * Implements the Prices page's rules on the image. Each price line's fields sit at the offset
 * given by PriceLineOffset, with a cash and a cashless price for each selection. The discount
 * functions rewrite the cashless prices from the cash prices, the "Set" command overwrites both,
 * and the period functions read, store and describe the days of the year. Money texts pass through
 * the Money functions, so all arithmetic is on integer counts.
 */
#include "model/PricesModel.h"

#include "model/Money.h"

namespace cambiora {
namespace {

using namespace image;

// Fixed month lengths: February always has 28 days and leap years are not considered.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 10^n by repeated multiplication; n 0 gives 1.
std::int64_t Pow10(unsigned n) {
    std::int64_t p = 1;
    for (unsigned i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

bool ValidDay(int day) {
    return day >= 1 && day <= 31;
}
bool ValidMonth(int month) {
    return month >= 1 && month <= 12;
}

std::string Day(int day, int month, const std::function<std::string(int)>& monthName) {
    return std::to_string(day) + " " + monthName(month);
}

std::string Range(int d1, int m1, int d2, int m2,
                  const std::function<std::string(int)>& monthName) {
    return Day(d1, m1, monthName) + " -> " + Day(d2, m2, monthName);
}

} // namespace

std::size_t PriceLineOffset(PriceLine line) {
    return line == PriceLine::A ? kPriceLineA : kPriceLineB;
}

DiscountMode DiscountModeOf(const CKGImage& image, PriceLine line) {
    const std::size_t at = PriceLineOffset(line);
    const std::uint32_t amount = image.U32(at + kDiscountAmount);
    const std::uint8_t percent = image.U8(at + kDiscountPercent);
    if (amount == 0 && percent != 0) {
        return kModePercent;
    }
    if (amount != 0 && percent == 0) {
        return kModeFixed;
    }
    // Unsigned subtraction wraps: cash 100 and cashless 150 give 2^32-50. With neither amount nor
    // percentage set, equal prices give 0 == amount and read as Fixed.
    const std::uint32_t difference =
        image.U32(at + CashPrice(1)) - image.U32(at + CashlessPrice(1));
    return difference == amount ? kModeFixed : kModePercent;
}

bool ApplyFixedDiscount(CKGImage& image, PriceLine line, std::string_view amountText) {
    const unsigned decimals = image.Decimals();
    // The amount at twice the currency's decimals: a discount typed with more decimals than
    // the currency keeps them until the cashless price is cut to whole units.
    const std::optional<std::int64_t> d = RoundDecimals(2 * decimals, amountText);
    // The amount must also pass as a 32-bit entry at the currency's own decimals, which refuses
    // negatives, overflow and decimal commas.
    if (!d || *d < 0 || !MoneyEntry32(amountText, decimals)) {
        return false;
    }
    // A zero discount leaves the cashless prices as they are and still counts as accepted.
    if (*d == 0) {
        return true;
    }
    const std::size_t at = PriceLineOffset(line);
    const std::int64_t unit = Pow10(decimals);
    for (std::size_t r = 1; r <= kSelectionCount; ++r) {
        // At 2 decimals the unit is 100 and "0.125" gives d 1250. Cash 500 (5.00) then gives 50000
        // - 1250 = 48750, and 48750 / 100 = 487, so the price is cut to 4.87. A result below zero
        // stores 0.
        const std::int64_t v = std::int64_t{image.U32(at + CashPrice(r))} * unit - *d;
        image.SetU32(at + CashlessPrice(r), v < 0 ? 0 : static_cast<std::uint32_t>(v / unit));
    }
    return true;
}

void ApplyPercentDiscount(CKGImage& image, PriceLine line, unsigned percent) {
    // 0% and anything above 100% leave the line untouched.
    if (percent == 0 || percent > 100) {
        return;
    }
    const std::size_t at = PriceLineOffset(line);
    for (std::size_t r = 1; r <= kSelectionCount; ++r) {
        // The price is widened to 64 bits so that cash times 100 cannot overflow. Integer division
        // truncates: 199 at 10% gives 199 * 90 / 100 = 179.
        const std::uint64_t cash = image.U32(at + CashPrice(r));
        image.SetU32(at + CashlessPrice(r),
                     static_cast<std::uint32_t>(cash * (100 - percent) / 100));
    }
}

bool SetAllPrices(CKGImage& image, PriceLine line, std::string_view amountText) {
    const std::optional<std::uint32_t> count = MoneyEntry32(amountText, image.Decimals());
    if (!count) {
        return false;
    }
    const std::size_t at = PriceLineOffset(line);
    for (std::size_t r = 1; r <= kSelectionCount; ++r) {
        image.SetU32(at + CashPrice(r), *count);
        image.SetU32(at + CashlessPrice(r), *count);
    }
    return true;
}

int DaysInMonth(int month) {
    return ValidMonth(month) ? kMonthDays[month - 1] : 31;
}

KGPeriod ReadPeriod(const CKGImage& image) {
    // Bytes out of range read as 0, which StorePeriod then leaves unwritten.
    auto day = [&image](std::size_t at) { return ValidDay(image.U8(at)) ? image.U8(at) : 0; };
    auto month = [&image](std::size_t at) { return ValidMonth(image.U8(at)) ? image.U8(at) : 0; };
    // From is taken from line A's period bytes, To from line B's.
    return {day(kPriceLineA + kPeriodDay), month(kPriceLineA + kPeriodMonth),
            day(kPriceLineB + kPeriodDay), month(kPriceLineB + kPeriodMonth)};
}

void StorePeriod(CKGImage& image, const KGPeriod& p) {
    // A list without a selection leaves its byte as read.
    auto put = [&image](std::size_t at, int value) {
        if (value != 0) {
            image.SetU8(at, static_cast<std::uint8_t>(value));
        }
    };
    put(kPriceLineA + kPeriodDay, p.fromDay);
    put(kPriceLineA + kPeriodMonth, p.fromMonth);
    put(kPriceLineB + kPeriodDay, p.toDay);
    put(kPriceLineB + kPeriodMonth, p.toMonth);
}

bool IsWholeYear(const KGPeriod& p) {
    return p.fromDay == 1 && p.fromMonth == 1 && p.toDay == 31 && p.toMonth == 12;
}

bool PeriodInOrder(const KGPeriod& p) {
    // Months are compared first, then days; a period whose From and To are the same day is in
    // order.
    return p.fromMonth < p.toMonth || (p.fromMonth == p.toMonth && p.fromDay <= p.toDay);
}

int DayInMonth(int day, int month) {
    // Clamps the day to the month's length: day 31 in April gives 30, and in February 28.
    return day > DaysInMonth(month) ? DaysInMonth(month) : day;
}

PeriodTexts MakePeriodTexts(const KGPeriod& p,
                            const std::function<std::string(int month)>& monthName) {
    PeriodTexts texts;
    const bool valid = ValidDay(p.fromDay) && ValidMonth(p.fromMonth) && ValidDay(p.toDay) &&
                       ValidMonth(p.toMonth) && p.fromDay <= DaysInMonth(p.fromMonth) &&
                       p.toDay <= DaysInMonth(p.toMonth);
    if (!valid || IsWholeYear(p)) {
        return texts; // both empty, the first disabled
    }
    // The texts name the days outside the period. From 10 March to 20 June gives "1 Jan -> 9 Mar"
    // and "21 Jun -> 31 Dec".
    const bool fromStart = p.fromDay == 1 && p.fromMonth == 1;
    const bool toEnd = p.toDay == 31 && p.toMonth == 12;
    // The day before From and the day after To.
    int beforeDay = p.fromDay - 1;
    int beforeMonth = p.fromMonth;
    // From on day 1 steps back to the previous month's last day: 1 March gives 28 February. Month
    // 0 arises only for 1 January, which takes the fromStart branch and never uses it.
    if (beforeDay == 0) {
        beforeMonth = p.fromMonth - 1;
        beforeDay = DaysInMonth(beforeMonth);
    }
    int afterDay = p.toDay + 1;
    int afterMonth = p.toMonth;
    // To on a month's last day moves to day 1 of the next month. Month 13 arises only for 31
    // December, which takes the toEnd branch.
    if (p.toDay == DaysInMonth(p.toMonth)) {
        afterDay = 1;
        afterMonth = p.toMonth + 1;
    }
    texts.firstEnabled = true;
    if (fromStart) {
        texts.first = Range(afterDay, afterMonth, 31, 12, monthName);
        texts.secondEnabled = false;
    } else if (toEnd) {
        texts.first = Range(1, 1, beforeDay, beforeMonth, monthName);
        texts.secondEnabled = false;
    } else {
        texts.first = Range(1, 1, beforeDay, beforeMonth, monthName);
        texts.second = Range(afterDay, afterMonth, 31, 12, monthName);
        texts.secondEnabled = true;
    }
    return texts;
}

} // namespace cambiora
