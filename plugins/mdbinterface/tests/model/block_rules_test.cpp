// The configuration block's byte order, defaults and write layout, the money rules that turn
// its numbers into the amounts the user sees and back, and the currency edit's Convert.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "model/ConfigBlock.h"
#include "model/HexText.h"
#include "model/MoneyRules.h"

using namespace tq3mdb;

namespace {

DeviceImage CountingImage() {
    DeviceImage image{};
    std::iota(image.begin(), image.end(), std::uint8_t{1});
    return image;
}

} // namespace

TEST(ConfigBlock, FieldsAreBigEndianAndConvertBackUnchanged) {
    const DeviceImage image = CountingImage();
    const TQ3ConfigBlock block = FromDeviceOrder(image);
    EXPECT_EQ(block.firstByte, 1);
    EXPECT_EQ(block.serialNumber, 0x02030405u);
    EXPECT_EQ(block.mode, 6);
    EXPECT_EQ(block.currencyCode, 0x0708);
    EXPECT_EQ(block.scalingFactor, 9);
    EXPECT_EQ(block.decimalPlaces, 10);
    EXPECT_EQ(block.coinValues[0], 0x0B0C);
    EXPECT_EQ(block.coinValues[15], 0x292A);
    EXPECT_EQ(ToDeviceOrder(block), image);
}

TEST(ConfigBlock, DefaultsKeepTheSerialNumber) {
    const TQ3ConfigBlock block = DefaultConfiguration(777);
    EXPECT_EQ(block.serialNumber, 777u);
    EXPECT_EQ(block.firstByte, 0);
    EXPECT_EQ(block.mode, kModeParallel);
    EXPECT_EQ(block.currencyCode, 0x1978);
    const BaseValue base{block.scalingFactor, block.decimalPlaces};
    EXPECT_EQ(BaseValueText(base), "0.01");
    const char* shown[] = {"0.05", "0.10", "0.20", "0.50", "1.00", "2.00", "0.00"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(CoinValueText(block.coinValues[i], base), shown[i]) << i;
    }
    for (std::size_t i = 6; i < kCoinCount; ++i) {
        EXPECT_EQ(block.coinValues[i], 0) << i;
    }
}

TEST(ConfigBlock, WriteSendsTheRecordFromItsSecondByteThenItsFirst) {
    const DeviceImage image = CountingImage();
    const DeviceImage data = WriteData(FromDeviceOrder(image));
    EXPECT_EQ(data[0], 2);   // serial number first
    EXPECT_EQ(data[39], 41); // the last coin value in the 40th and 41st bytes
    EXPECT_EQ(data[40], 42);
    EXPECT_EQ(data[41], 1); // then the record's first byte
    EXPECT_EQ(RecordFromWriteData(data), image);
}

TEST(MoneyRules, BaseValueTexts) {
    struct Case {
        const char* text;
        bool ok;
        int scaling;
        int decimals;
    };
    const Case cases[] = {
        {"0.05", true, 5, 2},
        {"0,5", true, 5, 1},
        {"1", true, 1, 0},
        {"0.29", true, 29, 2}, // exact: never 28
        {"0.57", true, 57, 2},
        {"2.55", true, 255, 2},
        {"5.", true, 5, 0},
        {".5", true, 5, 1},
        {"0.050", true, 50, 3},
        // Refused: a letter, a second separator, a sign, nothing worth, too large.
        {"0.0a", false, 0, 0},
        {"1.2.3", false, 0, 0},
        {"1,2.3", false, 0, 0},
        {"-1", false, 0, 0},
        {"", false, 0, 0},
        {"0", false, 0, 0},
        {"0.00", false, 0, 0},
        {".", false, 0, 0},
        {"2.56", false, 0, 0},
        {"256", false, 0, 0},
        {" 1", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto base = ParseBaseValue(c.text);
        ASSERT_EQ(base.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(base->scalingFactor, c.scaling) << c.text;
            EXPECT_EQ(base->decimalPlaces, c.decimals) << c.text;
        }
    }
    // Decimal places up to the largest the window takes fit; one more does not.
    EXPECT_TRUE(ParseBaseValue("0." + std::string(kLargestDecimalPlaces - 1, '0') + "1"));
    EXPECT_FALSE(ParseBaseValue("0." + std::string(kLargestDecimalPlaces, '0') + "1"));
}

TEST(MoneyRules, CoinValueTexts) {
    struct Case {
        const char* base;
        const char* text;
        int units;
    };
    const Case cases[] = {
        {"0.05", "0.50", 10},
        {"0.05", "0.05", 1},
        {"0.05", "0.07", 1}, // truncated
        {"0.05", "0,50", 10}, // the decimal comma, as the base value takes it
        {"0.01", "1,2.3", 120},
        {"0.01", "2.55", 254},
        {"0.01", "2.54", 254},
        {"0.01", "0.57", 57},
        {"0.01", "T", 255},
        {"0.01", "t", 255},
        {"0.01", "1T", 100},
        {"0.01", "T1", 0},
        {"0.01", "", 0},
        {"0.01", "1.2.3", 120},
        {"0.01", "655.36", 254}, // 65536 units
        {"1", "99999999999999999999", 254},
        {"0.01", "0.00000000000000000000001", 0},
        {"0.29", "0.58", 2},
        {"0.29", "0.57", 1},
        {"25", "300", 12},
    };
    for (const Case& c : cases) {
        const auto base = ParseBaseValue(c.base);
        ASSERT_TRUE(base) << c.base;
        EXPECT_EQ(CoinValueFromText(c.text, *base), c.units) << c.base << " " << c.text;
    }
}

TEST(MoneyRules, ShownValuesReadBackToTheSameUnits) {
    const BaseValue base{5, 2};
    EXPECT_EQ(CoinValueText(10, base), "0.50");
    EXPECT_EQ(CoinValueText(255, base), "T");
    for (std::uint16_t v = 0; v <= 255; ++v) {
        EXPECT_EQ(CoinValueFromText(CoinValueText(v, base), base), v) << v;
    }
    EXPECT_EQ(CoinValueText(254, BaseValue{1, 2}), "2.54");
    EXPECT_EQ(CoinValueText(3, BaseValue{7, 0}), "21");
    EXPECT_EQ(ScaledText(5, 4), "0.0005");
}

TEST(MoneyRules, CoinTextsBeyondTheLargestValueDoNotFit) {
    struct Case {
        const char* base;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {"0.01", "2.54", true},   {"0.01", "2.55", false},
        {"0.01", "99999", false}, {"0.01", "T", true},
        {"0.01", "", true},       {"0.05", "12.70", true},
        {"0.05", "12.75", false}, {"1", "99999999999999999999", false},
        {"0.29", "73.95", false}, {"0.29", "73.94", true}, // 254 units are 73.66 to 73.94
    };
    for (const Case& c : cases) {
        const auto base = ParseBaseValue(c.base);
        ASSERT_TRUE(base) << c.base;
        EXPECT_EQ(CoinValueFits(c.text, *base), c.fits) << c.base << " " << c.text;
    }
}

// Write names every coin whose value the base value does not hold whole, with what it becomes.
TEST(MoneyRules, CoinsChangedByTheBaseValue) {
    // The interface's own coins, shown under 0.05, then written under another base value.
    const std::array<std::string, kCoinCount> shownAt005{
        "0.05", "0.10",  "0.20", "0.50", "1.00", "2.00", "T",     "0.00",
        "",     "0.050", "t",    "0.00", "0.00", "0.00", "12.75", "0.15"};
    struct Case {
        const char* base;
        std::vector<CoinChange> changes;
    };
    const Case cases[] = {
        {"0.05", {}}, // as shown: nothing changes (12.75 does not fit, refused on its own)
        {"0.01", {}}, // (nor does 12.75 here)
        {"0.10",
         {{1, "0.05", "0.00"},
          {10, "0.050", "0.00"},
          {15, "12.75", "12.70"},
          {16, "0.15", "0.10"}}},
        {"0.20",
         {{1, "0.05", "0.00"},
          {2, "0.10", "0.00"},
          {4, "0.50", "0.40"},
          {10, "0.050", "0.00"},
          {15, "12.75", "12.60"},
          {16, "0.15", "0.00"}}},
        {"0.1",
         {{1, "0.05", "0.0"}, {10, "0.050", "0.0"}, {15, "12.75", "12.7"}, {16, "0.15", "0.1"}}},
        {"0.03",
         {{1, "0.05", "0.03"},
          {2, "0.10", "0.09"},
          {3, "0.20", "0.18"},
          {4, "0.50", "0.48"},
          {5, "1.00", "0.99"},
          {6, "2.00", "1.98"},
          {10, "0.050", "0.03"}}}, // 0.15 is five units of 0.03
    };
    for (const Case& c : cases) {
        const auto base = ParseBaseValue(c.base);
        ASSERT_TRUE(base) << c.base;
        EXPECT_EQ(CoinsChangedByBase(shownAt005, *base), c.changes) << c.base;
    }
    // Digits past the base value's decimals count, zeros do not.
    const BaseValue cent{1, 2};
    std::array<std::string, kCoinCount> texts{};
    texts[0] = "0.101";
    texts[1] = "0.1000";
    EXPECT_EQ(CoinsChangedByBase(texts, cent), (std::vector<CoinChange>{{1, "0.101", "0.10"}}));
}

TEST(ConfigBlock, OutOfRangeNamesModeBaseAndCoins) {
    TQ3ConfigBlock block = DefaultConfiguration(1);
    EXPECT_TRUE(OutOfRange(block).Empty());
    block.coinValues[3] = kTokenValue;
    block.mode = kModeBinary;
    EXPECT_TRUE(OutOfRange(block).Empty());

    DeviceImage garbage;
    garbage.fill(0xFF);
    const BlockRangeProblems problems = OutOfRange(FromDeviceOrder(garbage));
    EXPECT_TRUE(problems.mode);
    EXPECT_FALSE(problems.scalingFactor); // 255 is a scaling factor
    EXPECT_TRUE(problems.decimalPlaces);  // 255 decimals read as no amount
    EXPECT_EQ(problems.coins.size(), kCoinCount);

    block.scalingFactor = 0;
    block.mode = 2;
    block.coinValues[15] = 256;
    block.decimalPlaces = kLargestDecimalPlaces;
    const BlockRangeProblems some = OutOfRange(block);
    EXPECT_TRUE(some.mode);
    EXPECT_TRUE(some.scalingFactor);
    EXPECT_FALSE(some.decimalPlaces);
    EXPECT_EQ(some.coins, std::vector<int>{16});
}

// Convert writes the same number in the other form; a number the conversion cannot hold is
// refused, never written as another (2^32 would otherwise come back as 0).
TEST(HexText, ConvertKeepsTheNumberOrRefusesIt) {
    struct Case {
        const char* text;
        std::optional<std::string> converted;
    };
    const Case cases[] = {
        {"0x1978", "6520"},
        {"6520", "0x1978"},
        {"1A", "26"},
        {"0", "0x0"},
        {"0xFFFFFFFF", "4294967295"},
        {"4294967295", "0xFFFFFFFF"},
        {"4294967296", std::nullopt},
        {"99999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x1FFFFFFFF", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex_text::Converted(c.text), c.converted) << c.text;
    }
}
