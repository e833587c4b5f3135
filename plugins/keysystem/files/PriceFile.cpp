/*
 * Writes the price page's values into the prices settings file under the PANTEGRA_PRICES root, and
 * applies such a file back to them element by element under the same names. Each of the three
 * discount classes, the two happy hours and the two bonus classes gets a fixed set of elements.
 * Then up to `lines` price lines, never more than kMaxPriceLines, each get a cash price, a key
 * price and two period flags. Discount and bonus amounts are written and read at the given
 * decimals, prices as whole reader units at 0 decimals. After applying, the happy hours' time
 * texts are rebuilt from the loaded hours and minutes.
 */
#include "files/PriceFile.h"

#include <cstdio>

#include <pluginsupport/TimeText.h>

#include "files/SettingsFile.h"

namespace tolvane {
namespace {

constexpr const char* kPriceRoot = "PANTEGRA_PRICES";
constexpr std::uint32_t kPriceFileWord = 0xFFFF;
constexpr std::uint32_t kPriceFileByte = 0xFF;
// Upper limit for the policy, percentage and enable elements: the largest positive 32-bit value.
constexpr std::uint32_t kInt = 0x7FFFFFFF;

// Suffixes of the three discount classes, in the order of the discount array.
const char* const kClassSuffix[3] = {"All", "DiscountKey", "VIP"};

std::string LineName(const char* prefix, int line, int entry) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%02d_%02d", prefix, line, entry);
    return name;
}

std::string Name(const char* a, const char* b) {
    return std::string(a) + b;
}

// Periods are 0-based here and 1-based in the file: period 0 with "HourStart" gives
// HappyHour1HourStart.
std::string HappyName(int period, const char* what) {
    return "HappyHour" + std::to_string(period + 1) + what;
}

} // namespace

std::string FormatPriceFile(const CPriceValues& v, std::uint8_t deviceKind, unsigned decimals,
                            int lines) {
    CSettingsFileWriter w(kPriceRoot);
    // The reader kind, which ApplyPriceFile compares with the page's own kind.
    w.AddSigned("IsNew", deviceKind != 0 ? 1 : 0);
    for (int c = 0; c < 3; ++c) {
        const DiscountClass& d = v.discount[c];
        w.AddUnsigned(Name("DiscountPolicy", kClassSuffix[c]), d.type);
        w.AddScaledAsFixed(Name("DiscountFixed", kClassSuffix[c]), d.fixed, decimals);
        w.AddUnsigned(Name("DiscountPercentage", kClassSuffix[c]), d.percentage);
        w.AddUnsigned(Name("DiscountKeyEnabled", kClassSuffix[c]), d.enabled);
    }
    for (int p = 0; p < 2; ++p) {
        const HappyHour& h = v.happyHour[p];
        w.AddUnsigned(HappyName(p, "Enabled"), h.enabled);
        w.AddUnsigned(HappyName(p, "HourStart"), h.startHour);
        w.AddUnsigned(HappyName(p, "MinuteStart"), h.startMinute);
        w.AddUnsigned(HappyName(p, "HourEnd"), h.endHour);
        w.AddUnsigned(HappyName(p, "MinuteEnd"), h.endMinute);
        w.AddUnsigned(HappyName(p, "DiscountPolicy"), h.type);
        w.AddScaledAsFixed(HappyName(p, "DiscountFixed"), h.fixed, decimals);
        w.AddUnsigned(HappyName(p, "DiscountPercentage"), h.percentage);
        w.AddUnsigned(HappyName(p, "KeyOnly"), h.keyOnly);
    }
    const BonusClass& all = v.bonus[kBonusAllKeys];
    w.AddUnsigned("BonusCumulate", all.cumulate);
    w.AddScaledAsFixed("BonusValueAll", all.value, decimals);
    w.AddScaledAsFixed("BonusMaxAll", all.maximum, decimals);
    w.AddUnsigned("BonusEnableAll", all.enabling);
    w.AddUnsigned("BonusFrequencyAll", all.frequency);
    const BonusClass& key = v.bonus[kBonusKey];
    w.AddUnsigned("BonusCumulateBonusKey", key.cumulate);
    w.AddScaledAsFixed("BonusValueBonusKey", key.value, decimals);
    w.AddScaledAsFixed("BonusMaxBonusKey", key.maximum, decimals);
    w.AddUnsigned("BonusEnableBonusKey", key.enabling);
    w.AddUnsigned("BonusFrequencyBonusKey", key.frequency);
    // A zero or negative lines value writes no price line, and above kMaxPriceLines the loop stops
    // at kMaxPriceLines.
    for (int i = 0; i < lines && i < kMaxPriceLines; ++i) {
        w.AddWholeAsFixed(LineName("Price_", i + 1, 1), v.cash[i]);
        w.AddWholeAsFixed(LineName("Price_", i + 1, 2), v.key[i]);
    }
    for (int i = 0; i < lines && i < kMaxPriceLines; ++i) {
        w.AddUnsigned(LineName("Period_", i + 1, 1), v.lineFlags[2 * i]);
        w.AddUnsigned(LineName("Period_", i + 1, 2), v.lineFlags[2 * i + 1]);
    }
    return w.Text();
}

PriceFileResult ApplyPriceFile(std::string_view bytes, std::uint8_t deviceKind, unsigned decimals,
                               int lines, CPriceValues& v) {
    CSettingsFileReader r;
    // The fixed amounts below are read at the caller's decimals, so they come back in the same
    // units only when these are the decimals the file was written with.
    r.Parse(bytes, kPriceRoot);
    PriceFileResult result;

    if (const auto isNew = r.Signed("IsNew", INT32_MIN, INT32_MAX)) {
        result.incompatibleKind = (*isNew != 0) != (deviceKind != 0);
    }
    for (int c = 0; c < 3; ++c) {
        DiscountClass& d = v.discount[c];
        StoreFound(d.type, r.Unsigned(Name("DiscountPolicy", kClassSuffix[c]), kInt));
        StoreFound(d.fixed,
                   r.Scaled(Name("DiscountFixed", kClassSuffix[c]), decimals, kPriceFileWord));
        StoreFound(d.percentage, r.Unsigned(Name("DiscountPercentage", kClassSuffix[c]), kInt));
        StoreFound(d.enabled, r.Unsigned(Name("DiscountKeyEnabled", kClassSuffix[c]), kInt));
    }
    for (int p = 0; p < 2; ++p) {
        HappyHour& h = v.happyHour[p];
        StoreFound(h.enabled, r.Unsigned(HappyName(p, "Enabled"), kInt));
        // Hours and minutes are limited only to 255 here.
        StoreFound(h.startHour, r.Unsigned(HappyName(p, "HourStart"), kPriceFileByte));
        StoreFound(h.startMinute, r.Unsigned(HappyName(p, "MinuteStart"), kPriceFileByte));
        StoreFound(h.endHour, r.Unsigned(HappyName(p, "HourEnd"), kPriceFileByte));
        StoreFound(h.endMinute, r.Unsigned(HappyName(p, "MinuteEnd"), kPriceFileByte));
        StoreFound(h.type, r.Unsigned(HappyName(p, "DiscountPolicy"), kInt));
        StoreFound(h.fixed, r.Scaled(HappyName(p, "DiscountFixed"), decimals, kPriceFileWord));
        StoreFound(h.percentage, r.Unsigned(HappyName(p, "DiscountPercentage"), kInt));
        StoreFound(h.keyOnly, r.Unsigned(HappyName(p, "KeyOnly"), kInt));
    }
    BonusClass& all = v.bonus[kBonusAllKeys];
    StoreFound(all.cumulate, r.Unsigned("BonusCumulate", kInt));
    StoreFound(all.value, r.Scaled("BonusValueAll", decimals, kPriceFileWord));
    StoreFound(all.maximum, r.Scaled("BonusMaxAll", decimals, kPriceFileWord));
    StoreFound(all.enabling, r.Unsigned("BonusEnableAll", kInt));
    StoreFound(all.frequency, r.Unsigned("BonusFrequencyAll", kInt));
    BonusClass& key = v.bonus[kBonusKey];
    StoreFound(key.cumulate, r.Unsigned("BonusCumulateBonusKey", kInt));
    StoreFound(key.value, r.Scaled("BonusValueBonusKey", decimals, kPriceFileWord));
    StoreFound(key.maximum, r.Scaled("BonusMaxBonusKey", decimals, kPriceFileWord));
    StoreFound(key.enabling, r.Unsigned("BonusEnableBonusKey", kInt));
    StoreFound(key.frequency, r.Unsigned("BonusFrequencyBonusKey", kInt));
    for (int i = 0; i < lines && i < kMaxPriceLines; ++i) {
        // Prices are read at 0 decimals, matching the whole units FormatPriceFile writes.
        StoreFound(v.cash[i], r.Scaled(LineName("Price_", i + 1, 1), 0, kPriceFileWord));
        StoreFound(v.key[i], r.Scaled(LineName("Price_", i + 1, 2), 0, kPriceFileWord));
    }
    for (int i = 0; i < lines && i < kMaxPriceLines; ++i) {
        // Period flags accept only 0 or 1.
        StoreFound(v.lineFlags[2 * i], r.Unsigned(LineName("Period_", i + 1, 1), 1));
        StoreFound(v.lineFlags[2 * i + 1], r.Unsigned(LineName("Period_", i + 1, 2), 1));
    }
    // Rebuilt after all reads, so the texts follow the loaded hours and minutes even when only
    // some of them were in the file.
    for (HappyHour& h : v.happyHour) {
        h.startText = FormatTime(h.startHour, h.startMinute);
        h.endText = FormatTime(h.endHour, h.endMinute);
    }
    result.missing = r.Missing();
    return result;
}

} // namespace tolvane
