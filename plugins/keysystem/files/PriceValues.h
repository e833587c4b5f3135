// The price page's settings, as the reader, the price page and the price settings file share
// them. Amounts are exact integers in reader units (10^-decimals of the currency). No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tolvane {

inline constexpr int kMaxPriceLines = 120;

// Discount and happy-hour types.
inline constexpr std::uint32_t kDiscountFixed = 0;
inline constexpr std::uint32_t kDiscountPercent = 1;
inline constexpr std::uint32_t kDiscountManual = 2; // all keys only

// Discount classes, in the order of the page's combo.
enum DiscountClassIndex { kAllKeys = 0, kDiscountKey = 1, kVipKey = 2 };
// Bonus classes.
enum BonusClassIndex { kBonusAllKeys = 0, kBonusKey = 1 };

struct DiscountClass {
    std::uint32_t type = kDiscountFixed;
    std::uint32_t enabled = 0;
    std::uint32_t percentage = 0;
    std::uint32_t fixed = 0; // reader units
    bool operator==(const DiscountClass&) const = default;
};

struct HappyHour {
    std::uint32_t enabled = 0;
    std::uint32_t keyOnly = 0;
    std::uint32_t type = kDiscountFixed;
    std::uint32_t fixed = 0; // reader units
    std::uint32_t percentage = 0;
    std::uint8_t startHour = 0;
    std::uint8_t startMinute = 0;
    std::uint8_t endHour = 0;
    std::uint8_t endMinute = 0;
    // The times as the page shows and takes them ("hh:mm").
    std::string startText = "00:00";
    std::string endText = "00:00";
    bool operator==(const HappyHour&) const = default;
};

struct BonusClass {
    std::uint32_t cumulate = 0;
    std::uint32_t enabling = 0;  // 0 Disabled, 1 After Recharge, 2 Always
    std::uint32_t frequency = 0; // 0 Day, 1 Week, 2 Month
    std::uint32_t value = 0;     // reader units
    std::uint32_t maximum = 0;   // reader units
    bool operator==(const BonusClass&) const = default;
};

struct CPriceValues {
    std::array<DiscountClass, 3> discount{};
    std::array<HappyHour, 2> happyHour{};
    std::array<BonusClass, 2> bonus{};
    // Per line: cash and key price in reader units.
    std::array<std::uint32_t, kMaxPriceLines> cash{};
    std::array<std::uint32_t, kMaxPriceLines> key{};
    // Two flags per line: element 2k period 1 applies to line k, 2k + 1 period 2.
    std::array<std::uint32_t, 2 * kMaxPriceLines> lineFlags{};
    bool operator==(const CPriceValues&) const = default;
};

} // namespace tolvane
