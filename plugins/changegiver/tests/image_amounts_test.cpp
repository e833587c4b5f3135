// The money amounts of the image, by page, and what a change of the decimals makes of those a
// page never shown would have stored: each keeps its value, within the new decimals' rounding.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "image_files.h"
#include "model/ImageAmounts.h"
#include "model/Money.h"
#include "model/PricesModel.h"

namespace {

using namespace cambiora;

using FieldMap = std::map<std::size_t, unsigned>; // offset -> bits

FieldMap Map(const std::vector<KGMoneyField>& fields) {
    FieldMap map;
    for (const KGMoneyField& f : fields) {
        EXPECT_TRUE(map.emplace(f.offset, f.bits).second) << "twice: " << f.offset;
    }
    return map;
}

// The money fields of the layout, by the page that edits them, with their offsets written out.
std::map<KGPageSlot, FieldMap> LayoutAmounts() {
    std::map<KGPageSlot, FieldMap> pages;
    pages[KGPageSlot::Status] = {{1442, 16}, {1446, 16}}; // token values
    pages[KGPageSlot::Protocols] = {{16, 32}};            // maximum credit
    FieldMap& notes = pages[KGPageSlot::NotesCashless];
    for (std::size_t at = 36; at <= 66; at += 2) {
        notes[at] = 16;
    }
    notes[88] = 32; // bonus amount
    notes[92] = 32; // minimum charge
    FieldMap& coins = pages[KGPageSlot::Coins];
    for (std::size_t at = 160; at < 1440; at += 20) {
        coins[at + 4] = 32;  // value
        coins[at + 18] = 16; // change value
    }
    FieldMap& prices = pages[KGPageSlot::Prices];
    for (std::size_t line : {1448u, 2268u}) {
        for (std::size_t r = 0; r < 100; ++r) {
            prices[line + 4 * r] = 32;       // cash
            prices[line + 408 + 4 * r] = 32; // cashless
        }
        prices[line + 808] = 32; // discount amount
    }
    FieldMap& tubes = pages[KGPageSlot::Tubes];
    for (std::size_t at = 98; at < 158; at += 10) {
        tubes[at + 2] = 16;
    }
    return pages;
}

TEST(ImageAmounts, EveryMoneyFieldOfTheLayoutBelongsToItsPage) {
    const auto layout = LayoutAmounts();
    for (KGPageSlot slot : kKGPageOrder) {
        EXPECT_EQ(Map(MoneyFieldsOf(slot)), layout.at(slot)) << static_cast<int>(slot);
    }
    FieldMap lineB;
    for (std::size_t r = 0; r < 100; ++r) {
        lineB[2268 + 4 * r] = 32;
        lineB[2676 + 4 * r] = 32;
    }
    EXPECT_EQ(Map(LineBPriceFields()), lineB);
}

TEST(ImageAmounts, AnAmountKeepsItsValueAtTheNewDecimals) {
    struct Case {
        std::uint32_t count;
        unsigned bits, from, to;
        std::optional<std::uint32_t> carried;
    };
    const Case cases[] = {
        {150, 32, 2, 1, 15},                  // 1.50 -> 1.5
        {155, 32, 2, 1, 16},                  // 1.55 -> 1.6, half away from zero
        {154, 16, 2, 1, 15},                  // 1.54 -> 1.5
        {149, 32, 2, 0, 1},                   // 1.49 -> 1
        {150, 16, 2, 0, 2},                   // 1.50 -> 2
        {4, 32, 2, 0, 0},                     // 0.04 -> 0
        {2675, 32, 3, 2, 268},                // 2.675 -> 2.68
        {15, 32, 1, 2, 150},                  // 1.5 -> 1.50
        {7, 16, 0, 3, 7000},                  // 7 -> 7.000
        {6553, 16, 1, 2, 65530},              // the largest 16-bit amount one decimal up
        {6554, 16, 1, 2, std::nullopt},       // 655.40 does not fit 16 bits
        {65535, 16, 2, 3, std::nullopt},      //
        {429496729, 32, 0, 1, 4294967290u},   // the largest 32-bit one
        {429496730, 32, 0, 1, std::nullopt},  //
        {4294967295u, 32, 2, 2, 4294967295u}, // the same decimals: unchanged
        {0, 32, 0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountAtDecimals(c.count, c.bits, c.from, c.to), c.carried)
            << c.count << " at " << c.from << " -> " << c.to;
    }
}

TEST(ImageAmounts, APageNeverBuiltStoresItsAmountsAtTheNewDecimalsOrNothing) {
    CKGImage image = cgtest::MakeImage(1);
    image.SetU8(image::kDecimals, 1); // the Status page stored 1; the pages showed 2
    CKGImage expected = image;
    for (std::size_t n = 1; n <= 16; ++n) {
        image.SetU16(image::NoteValue(n), static_cast<std::uint16_t>(100 * n + 5));
        expected.SetU16(image::NoteValue(n), static_cast<std::uint16_t>(10 * n + 1));
    }
    image.SetU32(image::kBonusAmount, 250);
    expected.SetU32(image::kBonusAmount, 25);
    image.SetU32(image::kMinimumCharge, 1000);
    expected.SetU32(image::kMinimumCharge, 100);
    CKGImage stored = image;
    ASSERT_TRUE(StoreUnbuiltPage(stored, KGPageSlot::NotesCashless, 2));
    EXPECT_EQ(stored, expected);

    // Decimals up: a note of 100.00 does not fit 16 bits at three: nothing is changed.
    stored = image;
    stored.SetU8(image::kDecimals, 3);
    stored.SetU16(image::NoteValue(1), 5);
    stored.SetU16(image::NoteValue(7), 10000);
    const CKGImage before = stored;
    KGMoneyField refused;
    EXPECT_FALSE(StoreUnbuiltPage(stored, KGPageSlot::NotesCashless, 2, &refused));
    EXPECT_EQ(refused, (KGMoneyField{image::NoteValue(7), 16}));
    EXPECT_EQ(stored, before);
}

TEST(ImageAmounts, APageNeverBuiltStoresWhatItWouldShow) {
    // Each page shows some bytes of a file corrected or normalised, and a store writes what
    // it shows; a new image it stores unchanged.
    using image::Coin;
    using image::Tube;
    struct Byte {
        std::size_t offset;
        std::uint8_t inFile, stored;
    };
    struct Case {
        KGPageSlot slot;
        std::vector<Byte> bytes;
    };
    const std::size_t discountA = image::kPriceLineA + image::kDiscountAmount;
    const std::size_t discountB = image::kPriceLineB + image::kDiscountAmount;
    const Case cases[] = {
        // min level below 3 and above the max user level (66 for tube 2); 10 stays
        {KGPageSlot::Tubes,
         {{Tube(1) + image::kTubeMinLevel, 0, 3},
          {Tube(2) + image::kTubeMinLevel, 90, 66},
          {Tube(3) + image::kTubeMinLevel, 10, 10}}},
        // coin 4 routed to tube 3 by a byte 1, coin 9 to the cash box by a byte 1, enable 2
        {KGPageSlot::Coins,
         {{Coin(4) + image::CoinRouteToTube(3), 1, 3},
          {Coin(9) + image::kCoinRouteToCashBox, 1, 7},
          {Coin(9) + image::kCoinEnable, 2, 1}}},
        {KGPageSlot::NotesCashless, {{image::NoteEnable(5), 4, 1}, {image::kKeyForNotes, 9, 1}}},
        {KGPageSlot::Protocols, {{image::kEscrow, 3, 1}, {image::kMdbLevel, 7, 7}}},
        // both discount parts set: line A shows "%" (1.00 - 2.00 is no 0.30), line B "Fixed"
        // (1.00 - 0.70 is); the other part is stored as 0
        {KGPageSlot::Prices,
         {{discountA, 30, 0},
          {image::kPriceLineA + image::kDiscountPercent, 15, 15},
          {discountB, 30, 30},
          {image::kPriceLineB + image::kDiscountPercent, 15, 0},
          {image::kPriceLineB + image::CashlessPrice(1), 70, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        CKGImage image = cgtest::MakeImage(1);
        CKGImage unchanged = image;
        ASSERT_TRUE(StoreUnbuiltPage(unchanged, c.slot, 2));
        if (c.slot != KGPageSlot::Tubes) { // a new image's min levels of 3 show as corrected
            EXPECT_EQ(unchanged, image);
        }
        CKGImage expected = image;
        for (const Byte& b : c.bytes) {
            image.SetU8(b.offset, b.inFile);
            expected.SetU8(b.offset, b.stored);
        }
        ASSERT_TRUE(StoreUnbuiltPage(image, c.slot, 2));
        for (const Byte& b : c.bytes) {
            EXPECT_EQ(int(image.U8(b.offset)), int(b.stored)) << "offset " << b.offset;
        }
        EXPECT_EQ(image, expected);
    }
}

TEST(ImageAmounts, APageNeverBuiltKeepsTheDiscountModeItWouldShow) {
    // A line whose discount holds both an amount and a percentage shows the mode its amounts
    // give at the decimals it is shown at, and keeps it when Decimals goes down: rounding the
    // first prices may make or break the "cash - cashless = amount" match.
    struct Case {
        std::uint32_t cash, cashless, amount;
        DiscountMode shown;
    };
    const Case cases[] = {
        {144, 95, 49, kModeFixed},    // 1.44 - 0.95 = 0.49; at one decimal 1.4 - 1.0 is no 0.5
        {150, 100, 49, kModePercent}, // 1.50 - 1.00 is no 0.49; at one decimal 1.5 - 1.0 = 0.5
        {200, 100, 100, kModeFixed},  // the same either way
    };
    for (PriceLine line : {PriceLine::A, PriceLine::B}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.cash) + " " + std::to_string(c.cashless) + " " +
                         std::to_string(c.amount) + (line == PriceLine::A ? " A" : " B"));
            const std::size_t at = PriceLineOffset(line);
            CKGImage image = cgtest::MakeImage(1);
            image.SetU32(at + image::CashPrice(1), c.cash);
            image.SetU32(at + image::CashlessPrice(1), c.cashless);
            image.SetU32(at + image::kDiscountAmount, c.amount);
            image.SetU8(at + image::kDiscountPercent, 20);
            // What the page decides when it is filled, at two decimals.
            ASSERT_EQ(DiscountModeOf(image, line), c.shown);
            image.SetU8(image::kDecimals, 1);
            ASSERT_TRUE(StoreUnbuiltPage(image, KGPageSlot::Prices, 2));
            const bool fixed = c.shown == kModeFixed;
            EXPECT_EQ(image.U32(at + image::kDiscountAmount),
                      fixed ? *AmountAtDecimals(c.amount, 32, 2, 1) : 0u);
            EXPECT_EQ(int(image.U8(at + image::kDiscountPercent)), fixed ? 0 : 20);
        }
    }
}

// A count shown at `decimals`, for counts beyond 32 bits too.
std::string Shown(std::uint64_t count, unsigned decimals) {
    std::string digits = std::to_string(count);
    if (decimals == 0) {
        return digits;
    }
    if (digits.size() <= decimals) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - decimals, ".");
    return digits;
}

TEST(ImageAmounts, EveryAmountTypedAtItsBoundsIsStoredAndShownAgainOrRefused) {
    // Every money field of every page at every decimals the window offers: 0 and the largest
    // count are stored and shown again as typed; one unit more, and a decimal comma, are
    // refused (the page says the field's range where it is typed); a half unit is rounded half
    // away from zero, as every amount typed with more decimals than the currency's.
    for (KGPageSlot slot : kKGPageOrder) {
        for (const KGMoneyField& field : MoneyFieldsOf(slot)) {
            const std::uint64_t largest = field.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
            for (unsigned d = 0; d <= 3; ++d) {
                SCOPED_TRACE(std::to_string(field.offset) + " at " + std::to_string(d));
                const std::string half = d == 0 ? "0.5" : "0." + std::string(d, '0') + "5";
                const struct {
                    std::string typed;
                    std::optional<std::uint64_t> stored;
                } cases[] = {
                    {"0", 0},
                    {Shown(largest, d), largest},
                    {Shown(largest + 1, d), std::nullopt},
                    {half, 1},
                    {"1,5", std::nullopt},
                    {" 12,05 ", std::nullopt},
                    {",5", std::nullopt},
                    {" -,50", std::nullopt},
                };
                for (const auto& c : cases) {
                    std::optional<std::uint32_t> entered = MoneyEntry32(c.typed, d);
                    if (field.bits == 16) {
                        const std::optional<std::uint16_t> entered16 = MoneyEntry16(c.typed, d);
                        entered = entered16 ? std::optional<std::uint32_t>(*entered16)
                                            : std::nullopt;
                    }
                    ASSERT_EQ(entered.has_value(), c.stored.has_value()) << c.typed;
                    if (!entered) {
                        continue;
                    }
                    EXPECT_EQ(*entered, *c.stored) << c.typed;
                    // Stored, read again and shown: the page shows the count it stored.
                    CKGImage image;
                    field.bits == 16 ? image.SetU16(field.offset, static_cast<std::uint16_t>(*entered))
                                     : image.SetU32(field.offset, *entered);
                    const std::uint32_t read =
                        field.bits == 16 ? image.U16(field.offset) : image.U32(field.offset);
                    EXPECT_EQ(FormatMoney(read, d), Shown(*c.stored, d)) << c.typed;
                }
            }
        }
    }
}

} // namespace
