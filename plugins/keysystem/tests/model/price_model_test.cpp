// The price page's model against both reader simulators, through the real serial layer: which
// operations it runs for each reader kind and mode, that the values typed arrive in the reader
// and come back, and the checks and conversions before a write.
#include "model/KeySystemTextIds.h"
#include "model/ModeModel.h"
#include "model/PriceModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "model/ReaderUnits.h"
#include "model/ValidatorModel.h"
#include "platform/decimal_text.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"
#include "recording_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using tolvane::CPriceDialogModel;
using tolvane::PriceAmount;
using tolvane::ReaderContext;

// Every test builds its reader context here: kind 1 for the ModBus fixtures, kind 0 for the legacy
// ones, with mode, line count, extended flag and decimals as given. The bugfix word 0x0201 is
// reported as 201 by BugfixNumber below.
ReaderContext Reader(std::uint8_t kind, std::uint16_t mode, std::uint32_t lines,
                     bool extended = false, std::uint8_t decimals = 2) {
    ReaderContext r;
    r.deviceKind = kind;
    r.operatingMode = mode;
    r.priceLines = lines;
    r.extendedReader = extended;
    r.currencyDecimals = decimals;
    r.bugfix = 0x0201;
    return r;
}

// Values a user could type on the page, in reader units at 2 decimals.
void TypeValues(CPriceDialogModel& model) {
    tolvane::CPriceValues& v = model.Values();
    for (int i = 0; i < model.PriceLineCount(); ++i) {
        v.cash[i] = 100 + i;
        v.key[i] = 90 + i;
        v.lineFlags[2 * i] = i % 2;
        v.lineFlags[2 * i + 1] = (i + 1) % 2;
    }
    v.discount[tolvane::kDiscountKey] = {tolvane::kDiscountPercent, 1, 15, 0};
    v.happyHour[0].enabled = 1;
    v.happyHour[0].type = tolvane::kDiscountFixed;
    v.happyHour[0].fixed = 20;
    v.happyHour[0].startText = "07:05";
    v.happyHour[0].endText = "08:30";
    v.happyHour[1].enabled = 1;
    v.happyHour[1].type = tolvane::kDiscountPercent;
    v.happyHour[1].percentage = 25;
    v.happyHour[1].startText = "12:00";
    v.happyHour[1].endText = "13:00";
    v.bonus[tolvane::kBonusAllKeys] = {1, 2, 2, 57, 300};
}

// ---- Sequences of operations ----

struct SequenceCase {
    // The reader mode, the price-management setting, and the exact operation names the recorder
    // must log for a read and then for a write.
    const char* name;
    std::uint16_t mode;
    std::uint32_t priceManagement;
    Calls reads;
    Calls writes;
};

// Joins the ModBus recording fixture, which supplies the recorder, with the case parameter; the
// TEST_F tests further down reuse this fixture without a parameter.
class ModBusPrice : public mode_test::ModBusRecordingTest,
                    public ::testing::WithParamInterface<SequenceCase> {
protected:
    CPriceDialogModel model;
};

TEST_P(ModBusPrice, RunsTheOperationsOfTheMode) {
    // A line count of 0 is passed, so the model finds the count itself; the round-trip test below
    // sees 50 for the executive mode.
    model.SetReader(Reader(1, GetParam().mode, 0));
    model.SetPriceManagement(GetParam().priceManagement);
    EXPECT_TRUE(model.ReadFromDevice(recorder));
    EXPECT_EQ(recorder.Calls(), GetParam().reads);
    // Clearing between the two phases keeps read operations out of the write list.
    recorder.ClearCalls();
    EXPECT_TRUE(model.WriteToDevice(recorder));
    EXPECT_EQ(recorder.Calls(), GetParam().writes);
}

// ModBus writes the discount key before the VIP discount, the reverse of the read order. Without
// price management the executive mode skips prices and happy hours, mode 1 runs only the two
// discounts, mode 2 still runs prices with price management 0, and mode 3 uses the cash-box pair
// alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModBusPrice,
    ::testing::Values(SequenceCase{"ExecutiveWithPrices",
                                   0,
                                   1,
                                   {"ReadVipDiscount", "ReadDiscountKeyDiscount", "ReadPrices",
                                    "ReadHappyHour", "ReadHappyHour", "ReadBonusPolicy"},
                                   {"WriteDiscountKeyDiscount", "WriteVipDiscount", "WritePrices",
                                    "WriteHappyHour", "WriteHappyHour", "WriteBonusPolicy"}},
                      SequenceCase{
                          "ExecutiveWithoutPrices",
                          0,
                          0,
                          {"ReadVipDiscount", "ReadDiscountKeyDiscount", "ReadBonusPolicy"},
                          {"WriteDiscountKeyDiscount", "WriteVipDiscount", "WriteBonusPolicy"}},
                      SequenceCase{"Mdb",
                                   1,
                                   1,
                                   {"ReadVipDiscount", "ReadDiscountKeyDiscount"},
                                   {"WriteDiscountKeyDiscount", "WriteVipDiscount"}},
                      SequenceCase{"Parallel",
                                   2,
                                   0,
                                   {"ReadVipDiscount", "ReadDiscountKeyDiscount", "ReadPrices",
                                    "ReadHappyHour", "ReadHappyHour"},
                                   {"WriteDiscountKeyDiscount", "WriteVipDiscount", "WritePrices",
                                    "WriteHappyHour", "WriteHappyHour"}},
                      SequenceCase{"Orvanta", 3, 1, {"ReadCashBoxPrices"}, {"WriteCashBoxPrices"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a price model aimed at the legacy simulator. Prepare sets the simulator's identity and
// extended flag and gives the model a kind-0 context with the same mode, so simulator and model
// agree before any read or write.
class LegacyPrice : public mode_test::LegacyRecordingTest {
protected:
    void Prepare(std::uint8_t mode, std::uint32_t lines, bool extended) {
        sim.SetIdentity(mode, 2, 49, 0x3E6F);
        sim.SetExtended(extended);
        model.SetReader(Reader(0, mode, lines, extended));
    }
    CPriceDialogModel model;
};

// Adds to a sequence the line count, the extended flag, and whether read and write are expected to
// succeed.
struct LegacyCase {
    SequenceCase sequence;
    std::uint32_t lines;
    bool extended;
    bool ok;
};

class LegacyPriceModes : public LegacyPrice, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyPriceModes, RunTheOperationsOfTheMode) {
    const SequenceCase& c = GetParam().sequence;
    Prepare(static_cast<std::uint8_t>(c.mode), GetParam().lines, GetParam().extended);
    model.SetPriceManagement(c.priceManagement);
    // Success is compared rather than asserted, so the Unknown case still checks which operations
    // were tried when the read fails.
    EXPECT_EQ(model.ReadFromDevice(recorder), GetParam().ok);
    EXPECT_EQ(recorder.Calls(), c.reads);
    recorder.ClearCalls();
    EXPECT_EQ(model.WriteToDevice(recorder), GetParam().ok);
    EXPECT_EQ(recorder.Calls(), c.writes);
}

// The legacy order differs from ModBus: the bonus policy is read early but written last. Without
// price management the executive mode swaps prices for the all-keys discount. The extended
// 120-line reader adds the key bonus, extended prices and price periods. Mode 1 reads nothing and
// fails, yet its write still sends the discount key before reporting failure.
INSTANTIATE_TEST_SUITE_P(
    Modes, LegacyPriceModes,
    ::testing::Values(
        LegacyCase{{"ExecutiveWithPrices",
                    0,
                    1,
                    {"ReadDiscountKeyDiscount", "ReadBonusPolicy", "ReadPrices", "ReadHappyHour",
                     "ReadHappyHour"},
                    {"WriteDiscountKeyDiscount", "WritePrices", "WriteHappyHour", "WriteHappyHour",
                     "WriteBonusPolicy"}},
                   10,
                   false,
                   true},
        LegacyCase{{"ExecutiveWithoutPrices",
                    0,
                    0,
                    {"ReadDiscountKeyDiscount", "ReadBonusPolicy", "ReadDiscountAll",
                     "ReadHappyHour", "ReadHappyHour"},
                    {"WriteDiscountKeyDiscount", "WriteDiscountAll", "WriteHappyHour",
                     "WriteHappyHour", "WriteBonusPolicy"}},
                   10,
                   false,
                   true},
        LegacyCase{
            {"Executive120Lines",
             0,
             1,
             {"ReadDiscountKeyDiscount", "ReadBonusPolicy", "ReadBonusKeyPolicy",
              "ReadExtendedPrices", "ReadHappyHour", "ReadHappyHour", "ReadPricePeriods"},
             {"WriteDiscountKeyDiscount", "WriteExtendedPrices", "WriteHappyHour", "WriteHappyHour",
              "WritePricePeriods", "WriteBonusPolicy", "WriteBonusKeyPolicy"}},
            120,
            true,
            true},
        LegacyCase{{"ParallelMono",
                    3,
                    1,
                    {"ReadDiscountKeyDiscount", "ReadParallelMonoPrice", "ReadHappyHour",
                     "ReadHappyHour", "ReadBonusPolicy"},
                    {"WriteDiscountKeyDiscount", "WriteParallelMonoPrice", "WriteHappyHour",
                     "WriteHappyHour", "WriteBonusPolicy"}},
                   1,
                   false,
                   true},
        LegacyCase{{"Mdb", 4, 1, {"ReadDiscountKeyDiscount"}, {"WriteDiscountKeyDiscount"}},
                   10,
                   false,
                   true},
        LegacyCase{{"ParallelMulti",
                    5,
                    1,
                    {"ReadDiscountKeyDiscount", "ReadPrices", "ReadHappyHour", "ReadHappyHour",
                     "ReadBonusPolicy"},
                    {"WriteDiscountKeyDiscount", "WritePrices", "WriteHappyHour", "WriteHappyHour",
                     "WriteBonusPolicy"}},
                   8,
                   false,
                   true},
        LegacyCase{{"Unknown", 1, 1, {}, {"WriteDiscountKeyDiscount"}}, 10, false, false}),
    [](const auto& info) { return std::string(info.param.sequence.name); });

// ---- Values typed on the page arrive in the reader ----

void ExpectSameValues(const CPriceDialogModel& read, const CPriceDialogModel& typed, bool bonus) {
    // Lines are compared up to the typed model's line count; the other values TypeValues sets are
    // checked against literals, because they are not part of the loop.
    const tolvane::CPriceValues& a = read.Values();
    const tolvane::CPriceValues& b = typed.Values();
    for (int i = 0; i < typed.PriceLineCount(); ++i) {
        EXPECT_EQ(a.cash[i], b.cash[i]) << "line " << i;
        EXPECT_EQ(a.key[i], b.key[i]) << "line " << i;
        EXPECT_EQ(a.lineFlags[2 * i], b.lineFlags[2 * i]) << "line " << i;
        EXPECT_EQ(a.lineFlags[2 * i + 1], b.lineFlags[2 * i + 1]) << "line " << i;
    }
    EXPECT_EQ(a.discount[tolvane::kDiscountKey].percentage, 15u);
    EXPECT_EQ(a.discount[tolvane::kDiscountKey].enabled, 1u);
    EXPECT_EQ(a.happyHour[0].startText, "07:05");
    EXPECT_EQ(a.happyHour[0].endText, "08:30");
    EXPECT_EQ(a.happyHour[0].fixed, 20u);
    EXPECT_EQ(a.happyHour[1].percentage, 25u);
    EXPECT_EQ(a.happyHour[1].startText, "12:00");
    // The flag lets a caller skip the bonus; every caller here passes true.
    if (bonus) {
        // 0.57 stays 57 units: no float product truncated on the way.
        EXPECT_EQ(a.bonus[tolvane::kBonusAllKeys].value, 57u);
        EXPECT_EQ(a.bonus[tolvane::kBonusAllKeys].maximum, 300u);
        EXPECT_EQ(a.bonus[tolvane::kBonusAllKeys].enabling, 2u);
    }
}

// Writes with one model and reads with a fresh one through the same recorder, so every value that
// matches came from the simulated reader, not from shared memory.
TEST_F(ModBusPrice, ExecutiveValuesRoundTripThroughTheReader) {
    model.SetReader(Reader(1, 0, 0));
    model.SetPriceManagement(1);
    TypeValues(model);
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CPriceDialogModel back;
    back.SetReader(Reader(1, 0, 0));
    back.SetPriceManagement(1);
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    // The ModBus executive mode reports 50 price lines once read.
    EXPECT_EQ(back.PriceLineCount(), 50);
    ExpectSameValues(back, model, true);
}

TEST_F(LegacyPrice, ExtendedReaderValuesRoundTripThroughTheReader) {
    // The extended legacy reader on 120 lines also carries the key bonus class, so its 0.44 value
    // and 1.20 maximum must come back too.
    Prepare(0, 120, true);
    model.SetPriceManagement(1);
    TypeValues(model);
    model.Values().bonus[tolvane::kBonusKey] = {1, 1, 2, 44, 120};
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CPriceDialogModel back;
    back.SetReader(Reader(0, 0, 120, true));
    back.SetPriceManagement(1);
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    ExpectSameValues(back, model, true);
    EXPECT_EQ(back.Values().bonus[tolvane::kBonusKey].value, 44u);
    EXPECT_EQ(back.Values().bonus[tolvane::kBonusKey].maximum, 120u);
}

TEST_F(LegacyPrice, MultiPriceValuesRoundTripThroughTheReader) {
    // Multi-price mode on 8 lines round-trips without price management being set on either model.
    Prepare(5, 8, false);
    TypeValues(model);
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CPriceDialogModel back;
    back.SetReader(Reader(0, 5, 8));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    ExpectSameValues(back, model, true);
}

TEST_F(LegacyPrice, ExecutiveWithoutPricesKeepsTheAllKeysDiscount) {
    // Without price management the legacy executive writes the all-keys discount instead of
    // prices, so the fixed 0.35 comes back while cash prices stay 0, never having been written.
    Prepare(0, 10, false);
    model.Values().discount[tolvane::kAllKeys] = {tolvane::kDiscountFixed, 0, 0, 35};
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CPriceDialogModel back;
    back.SetReader(Reader(0, 0, 10));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    EXPECT_EQ(back.Values().discount[tolvane::kAllKeys].type, tolvane::kDiscountFixed);
    EXPECT_EQ(back.Values().discount[tolvane::kAllKeys].fixed, 35u);
    EXPECT_EQ(back.Values().cash[0], 0u);
}

// The mode page changes the currency to 1 decimal while the price page still holds units at 2.
// AdoptModeDecimals converts the price page before the write: 150 (1.50) becomes 15, and 125
// (1.25) becomes 13, since 12.5 rounds half away from zero.
TEST_F(LegacyPrice, TypedPricesGoOutInTheDecimalsTheUserAgreedTo) {
    Prepare(0, 10, false);
    tolvane::CReaderModels models;
    auto mode = std::make_unique<tolvane::CModeDialogModel>();
    auto price = std::make_unique<CPriceDialogModel>();
    mode->SetReader(Reader(0, 0, 10));
    mode->Values().currencyDecimals = 1; // the base value typed now has one decimal
    mode->Values().priceManagement = 1;
    price->SetReader(Reader(0, 0, 10));
    price->SetPriceManagement(1);
    price->Values().cash[0] = 150; // 1.50 typed while the page had 2 decimals
    price->Values().key[0] = 125;  // 1.25
    models.Add(std::move(mode));
    models.Add(std::move(price));
    tolvane::AdoptModeDecimals(models);
    tolvane::WriteAll(recorder, models, {tolvane::PageSlot::Mode, tolvane::PageSlot::Price});
    CPriceDialogModel back;
    // The reading model is given 1 decimal so it reads the units at the reader's new scale.
    back.SetReader(Reader(0, 0, 10, false, 1));
    back.SetPriceManagement(1);
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    EXPECT_EQ(back.Values().cash[0], 15u); // 1.5
    EXPECT_EQ(back.Values().key[0], 13u);  // 1.3, half away from zero
}

// Write M / P / V on a reader read into the pages (the demo reader of the simulator, whose
// prices are 1.00, 1.10, ... at two decimals), the base value typed as `baseText` (the text
// the page shows when it is null) and the cash price of line 2 edited to 2.50.
struct DecimalsCase {
    const char* name;
    std::uint16_t readerBase;  // reader units at two decimals
    const char* baseText;      // null: shown unchanged
    int decimals;              // what the write gives the reader (2: no question asked)
    std::uint16_t writtenBase; // reader units at those decimals
};

class WriteAllDecimals : public LegacyPrice, public ::testing::WithParamInterface<DecimalsCase> {
protected:
    // Seeds the demo data, overwrites the simulator's base value word with the case's value, then
    // prepares executive mode on 10 lines.
    void SetUp() override {
        LegacyPrice::SetUp();
        sim.SeedDemo();
        sim.SetWord(legacy_cmd::kReadBaseValue, GetParam().readerBase);
        Prepare(0, 10, false);
    }
    // Mode page and price page share one legacy executive context with 10 lines, matching what
    // SetUp prepared.
    static void AddPages(tolvane::CReaderModels& models) {
        models.Add(std::make_unique<tolvane::CModeDialogModel>());
        models.Add(std::make_unique<CPriceDialogModel>());
        models.SetReader(Reader(0, 0, 10));
    }
};

TEST_P(WriteAllDecimals, ChangeOnlyWhenTheUserChangedTheBaseValueAndKeepEveryAmount) {
    const DecimalsCase& c = GetParam();
    tolvane::CReaderModels models;
    AddPages(models);
    ASSERT_TRUE(models.ReadAllFromDevice(recorder));
    auto& mode = static_cast<tolvane::CModeDialogModel&>(*models.Mode());
    auto& price = static_cast<CPriceDialogModel&>(*models.Price());
    ASSERT_EQ(price.Values().cash[0], 100u);

    // What the pages collect as the write starts.
    tolvane::ModeAmountTexts typed = mode.AmountTexts();
    if (c.baseText != nullptr) {
        typed.baseValue = c.baseText;
    }
    ASSERT_FALSE(mode.SetAmountTexts(typed));
    price.Values().cash[2] = *price.ParseAmount(PriceAmount::Price, "2.50");

    // A change is pending only when the typed base value needs other decimals: 0.5 asks for 1 and
    // 0.005 for 3, while an untouched field or 0.010 keeps 2.
    const auto change = tolvane::PendingDecimalsChange(models);
    EXPECT_EQ(change.has_value(), c.decimals != 2);
    if (change) {
        EXPECT_EQ(change->from, 2);
        EXPECT_EQ(change->to, c.decimals);
        // The adoption stands in for the user's Yes; with no pending change the amounts stay at 2
        // decimals.
        tolvane::AdoptModeDecimals(models); // the user said Yes
    }
    tolvane::WriteAll(recorder, models, {tolvane::PageSlot::Mode, tolvane::PageSlot::Price});
    // The currency record holds 0 and then the decimals, and the base value word holds the base in
    // the new units: 0.5 at 1 decimal is 5.
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency),
              (legacy_test::Bytes{0, std::uint8_t(c.decimals)}));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), c.writtenBase);

    // Read back as the next poll cycle does: every price is the amount it was.
    tolvane::CReaderModels back;
    AddPages(back);
    ASSERT_TRUE(back.ReadAllFromDevice(recorder));
    const auto& prices = static_cast<CPriceDialogModel&>(*back.Price());
    EXPECT_EQ(prices.Decimals(), c.decimals);
    // The demo's 1.00, 1.10 and 1.30 around the edited 2.50, in units at two decimals;
    // RescaleUnits moves each one to the case's decimals, so 110 becomes 11 at 1 decimal and 1100
    // at 3.
    const std::uint32_t atTwoDecimals[] = {100, 110, 250, 130};
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(prices.Values().cash[line],
                  tolvane::RescaleUnits(atTwoDecimals[line], 2, c.decimals))
            << "line " << line << " shows "
            << platform::FormatScaledDecimal(prices.Values().cash[line], prices.Decimals());
    }
}

// ZeroTypedIsRaised: a base of 0 read and 0 typed gives a write at 3 decimals with a base of 1
// unit, that is 0.001.
INSTANTIATE_TEST_SUITE_P(Bases, WriteAllDecimals,
                         ::testing::Values(DecimalsCase{"ZeroReadAndLeft", 0, nullptr, 2, 0},
                                           DecimalsCase{"CentReadAndLeft", 1, nullptr, 2, 1},
                                           DecimalsCase{"CentTypedAgain", 1, "0.010", 2, 1},
                                           DecimalsCase{"HalfTyped", 1, "0.5", 1, 5},
                                           DecimalsCase{"ZeroTypedIsRaised", 0, "0", 3, 1},
                                           DecimalsCase{"MilliTyped", 1, "0.005", 3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Write M / P / V on the demo reader with the base value typed as 0.005: the user agrees to
// 3 decimals, and one amount (2 decimals as read) no longer fits its 16-bit field at 3. The
// write is refused before anything reaches the reader, naming the page, the field and the
// range in the new decimals.
struct RefusedCase {
    const char* name;
    // Puts one amount on the price or validator page that fits at 2 decimals but not at 3.
    void (*edit)(CPriceDialogModel& price, tolvane::CValidatorDialogModel& validators);
    tolvane::PageSlot page;
    int control;
    int line;
    int column;
};

// The demo reader, and the mode, price and validator pages that read it.
class DemoReaderPages : public LegacyPrice {
protected:
    // Seeds the demo data and prepares executive mode on 10 lines; the pages themselves are only
    // added by ReadPages or by a test, so each test can choose the reader context.
    void SetUp() override {
        LegacyPrice::SetUp();
        sim.SeedDemo();
        Prepare(0, 10, false);
    }
    static void AddPages(tolvane::CReaderModels& models,
                         const ReaderContext& reader = Reader(0, 0, 10)) {
        models.Add(std::make_unique<tolvane::CModeDialogModel>());
        models.Add(std::make_unique<CPriceDialogModel>());
        models.Add(std::make_unique<tolvane::CValidatorDialogModel>());
        models.SetReader(reader);
    }
    // The demo reader read into `models`.
    void ReadPages() {
        AddPages(models);
        ASSERT_TRUE(models.ReadAllFromDevice(recorder));
    }
    // The accessors cast the pages that CReaderModels holds back to the concrete types AddPages
    // put in, in that order.
    tolvane::CModeDialogModel& Mode() {
        return static_cast<tolvane::CModeDialogModel&>(*models.Mode());
    }
    CPriceDialogModel& Price() { return static_cast<CPriceDialogModel&>(*models.Price()); }
    tolvane::CValidatorDialogModel& Validators() {
        return static_cast<tolvane::CValidatorDialogModel&>(*models.Validators());
    }

    tolvane::CReaderModels models;
};

class WriteAllRefused : public DemoReaderPages,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(WriteAllRefused, BeforeAnythingIsWrittenNamingTheField) {
    const RefusedCase& c = GetParam();
    ReadPages();
    auto& mode = Mode();
    auto& price = Price();
    auto& validators = Validators();
    ASSERT_EQ(price.Decimals(), 2);
    // Each edit overflows only once scaled to 3 decimals, where 16 bits reach 65.535: 66.00
    // becomes 66000 units, and the 65.54 note becomes 65540.
    c.edit(price, validators);
    tolvane::ModeAmountTexts typed = mode.AmountTexts();
    typed.baseValue = "0.005";
    ASSERT_FALSE(mode.SetAmountTexts(typed));
    const std::vector<tolvane::PageSlot> pages = {tolvane::PageSlot::Mode, tolvane::PageSlot::Price,
                                                  tolvane::PageSlot::Validators};

    // Found before the user is asked about the decimals, and again after the amounts took them.
    const auto before = tolvane::CheckWriteAll(models, pages);
    ASSERT_TRUE(before);
    ASSERT_TRUE(tolvane::PendingDecimalsChange(models));
    tolvane::AdoptModeDecimals(models);
    // Captures the currency record and the base value word, the two mode values a decimals change
    // would alter on the reader.
    const auto record = [&] {
        return std::tuple{sim.Record(legacy_cmd::kReadCurrency),
                          sim.Word(legacy_cmd::kReadBaseValue)};
    };
    const auto held = record();
    recorder.ClearCalls();
    // After adoption the write is refused again: the recorder logs nothing, the reader's record is
    // unchanged, and neither result list has a page.
    const tolvane::WriteAllResult result = tolvane::WriteAll(recorder, models, pages);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(record(), held);
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(result.failed.empty());
    ASSERT_TRUE(result.refused);
    // Both refusals name the same place and state the range in the new 3 decimals: 0.000 to
    // 65.535, that is 0 to 65535 units.
    for (const auto& refused : {*before, *result.refused}) {
        EXPECT_EQ(refused.page, c.page);
        EXPECT_EQ(refused.control, c.control);
        EXPECT_EQ(refused.line, c.line);
        EXPECT_EQ(refused.column, c.column);
        EXPECT_EQ(refused.minimum, "0.000");
        EXPECT_EQ(refused.maximum, "65.535");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, WriteAllRefused,
    ::testing::Values(RefusedCase{"CashPriceOfLine3",
                                  [](CPriceDialogModel& p, tolvane::CValidatorDialogModel&) {
                                      p.Values().cash[2] = 6600; // 66.00
                                  },
                                  tolvane::PageSlot::Price, tolvane::price_page::kGrid, 3,
                                  tolvane::price_page::kPriceCashColumn},
                      RefusedCase{"KeyPriceOfLine10",
                                  [](CPriceDialogModel& p, tolvane::CValidatorDialogModel&) {
                                      p.Values().key[9] = 65535; // 655.35
                                  },
                                  tolvane::PageSlot::Price, tolvane::price_page::kGrid, 10,
                                  tolvane::price_page::kPriceKeyColumn},
                      RefusedCase{"BonusOfAllKeys",
                                  [](CPriceDialogModel& p, tolvane::CValidatorDialogModel&) {
                                      // With cumulate clear the maximum follows the value (see
                                      // BonusIsCappedByItsMaximum), so 70.00 is not cut to the
                                      // maximum and reaches the range check.
                                      p.Values().bonus[tolvane::kBonusAllKeys].cumulate = 0;
                                      p.Values().bonus[tolvane::kBonusAllKeys].value = 7000;
                                  },
                                  tolvane::PageSlot::Price, tolvane::price_page::kBonusValue,
                                  tolvane::kBonusAllKeys, 0},
                      RefusedCase{"CoinOfChannel5",
                                  [](CPriceDialogModel&, tolvane::CValidatorDialogModel& v) {
                                      // Channel 5 is coins[4]: channels are 1-based, as grid lines
                                      // are.
                                      v.Values().coins[4] = 10000; // 100.00
                                  },
                                  tolvane::PageSlot::Validators, tolvane::validator_page::kCoinGrid,
                                  5, 1},
                      RefusedCase{"NoteOfChannel7",
                                  [](CPriceDialogModel&, tolvane::CValidatorDialogModel& v) {
                                      v.Values().notes[6] = 6554; // 65.54
                                  },
                                  tolvane::PageSlot::Validators, tolvane::validator_page::kNoteGrid,
                                  7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Write M / P / V on the demo reader (cash prices 1.00, 1.10, ..., key prices 0.90, 1.00, ...,
// coins 0.05 to 2.00 and notes 5.00 to 20.00, at two decimals) with the base value typed as
// `baseText`: the amounts the question names before anything is written, in the pages' order.
struct NamedChange {
    // One amount the decimals question names: its place on a page, and its text at the old
    // decimals and at the new ones.
    tolvane::PageSlot page;
    int control;
    int line;
    int column;
    const char* before;
    const char* after;
};

struct ChangedCase {
    const char* name;
    const char* baseText;
    void (*edit)(CPriceDialogModel& price);
    // count covers every named amount, while leading checks only the first ones, in the pages'
    // order.
    std::size_t count;                 // how many amounts change
    std::vector<NamedChange> leading;  // the first of them
    const char* maxRecharge = nullptr; // typed on the mode page (null: as shown)
};

class WriteAllChanged : public DemoReaderPages,
                        public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(WriteAllChanged, NamesEveryAmountTheNewDecimalsRoundAndChangesNothing) {
    const ChangedCase& c = GetParam();
    ReadPages();
    auto& mode = Mode();
    auto& price = Price();
    auto& validators = Validators();
    if (c.edit != nullptr) {
        c.edit(price);
    }
    tolvane::ModeAmountTexts typed = mode.AmountTexts();
    typed.baseValue = c.baseText;
    if (c.maxRecharge != nullptr) {
        typed.maxRecharge = c.maxRecharge;
    }
    ASSERT_FALSE(mode.SetAmountTexts(typed));
    const std::vector<tolvane::PageSlot> pages = {tolvane::PageSlot::Mode, tolvane::PageSlot::Price,
                                                  tolvane::PageSlot::Validators};
    const auto change = tolvane::PendingDecimalsChange(models);
    ASSERT_TRUE(change);
    // Copies taken before asking, to show the question alone converts nothing.
    const tolvane::CPriceValues pricesHeld = price.Values();
    const tolvane::CValidatorValues channelsHeld = validators.Values();

    // Lists each amount whose text at the new decimals differs from its text at 2, in page order
    // Mode, Price, Validators; the 0.05 coin at 1 decimal is named as 0.1.
    const auto changed = tolvane::AmountsChangedByDecimals(models, pages, *change);
    EXPECT_EQ(changed.size(), c.count);
    ASSERT_GE(changed.size(), c.leading.size());
    for (std::size_t i = 0; i < c.leading.size(); ++i) {
        const NamedChange& want = c.leading[i];
        const tolvane::AmountChange& got = changed[i];
        EXPECT_EQ(got.place.page, want.page) << i;
        EXPECT_EQ(got.place.control, want.control) << i;
        EXPECT_EQ(got.place.line, want.line) << i;
        EXPECT_EQ(got.place.column, want.column) << i;
        EXPECT_EQ(got.before, want.before) << i;
        EXPECT_EQ(got.after, want.after) << i;
    }
    // Asking converts nothing: a No leaves every amount as the pages hold it.
    EXPECT_EQ(price.Decimals(), 2);
    EXPECT_EQ(price.Values().cash, pricesHeld.cash);
    EXPECT_EQ(price.Values().key, pricesHeld.key);
    EXPECT_EQ(validators.Values().coins, channelsHeld.coins);
    EXPECT_EQ(validators.Values().notes, channelsHeld.notes);

    // A Yes: the reader holds what the question said.
    tolvane::AdoptModeDecimals(models);
    // A refusal here would mean an amount no longer fits at the adopted decimals, which none of
    // these cases set up.
    const auto written = tolvane::WriteAll(recorder, models, pages);
    ASSERT_FALSE(written.refused);
    tolvane::CReaderModels back;
    AddPages(back);
    ASSERT_TRUE(back.ReadAllFromDevice(recorder));
    const auto& prices = static_cast<CPriceDialogModel&>(*back.Price());
    const auto& channels = static_cast<tolvane::CValidatorDialogModel&>(*back.Validators());
    // Each named amount is read back from the reader at the new decimals and must format as the
    // question's after text.
    for (const NamedChange& want : c.leading) {
        std::uint32_t units = 0;
        if (want.page == tolvane::PageSlot::Validators) {
            // The only validator amounts named in these cases are coins, so the coin channels are
            // read.
            units = channels.Values().coins[want.line - 1];
        } else if (want.control == tolvane::price_page::kGrid) {
            units = (want.column == tolvane::price_page::kPriceCashColumn
                         ? prices.Values().cash
                         : prices.Values().key)[want.line - 1];
        } else if (want.page == tolvane::PageSlot::Mode) {
            units = static_cast<tolvane::CModeDialogModel&>(*back.Mode()).Values().maxRecharge;
        } else {
            continue; // the reader's own discount policy decides what it gives back
        }
        EXPECT_EQ(platform::FormatScaledDecimal(units, prices.Decimals()), want.after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bases, WriteAllChanged,
    ::testing::Values(ChangedCase{"ATenthRoundsTheFiveCentCoin",
                                  "0.1",
                                  nullptr,
                                  1,
                                  {{tolvane::PageSlot::Validators,
                                    tolvane::validator_page::kCoinGrid, 1, 1, "0.05", "0.1"}}},
                      ChangedCase{"ATenthRoundsTypedCentsAndAFixedDiscount",
                                  "0.1",
                                  [](CPriceDialogModel& p) {
                                      p.Values().cash[7] = 107;
                                      p.Values().key[7] = 97;
                                      p.Values().discount[tolvane::kAllKeys].type =
                                          tolvane::kDiscountFixed;
                                      p.Values().discount[tolvane::kAllKeys].fixed = 35;
                                  },
                                  4,
                                  {{tolvane::PageSlot::Price, tolvane::price_page::kGrid, 8,
                                    tolvane::price_page::kPriceCashColumn, "1.07", "1.1"},
                                   {tolvane::PageSlot::Price, tolvane::price_page::kGrid, 8,
                                    tolvane::price_page::kPriceKeyColumn, "0.97", "1.0"},
                                   {tolvane::PageSlot::Price, tolvane::price_page::kFixedValue,
                                    tolvane::kAllKeys, 0, "0.35", "0.4"},
                                   {tolvane::PageSlot::Validators,
                                    tolvane::validator_page::kCoinGrid, 1, 1, "0.05", "0.1"}}},
                      // Cash 1.10 to 1.90, key 0.90 and 1.10 to 1.80, coins 0.05 to 0.50.
                      ChangedCase{"WholeUnitsRoundEveryCent",
                                  "1",
                                  nullptr,
                                  22,
                                  {{tolvane::PageSlot::Price, tolvane::price_page::kGrid, 1,
                                    tolvane::price_page::kPriceKeyColumn, "0.90", "1"},
                                   {tolvane::PageSlot::Price, tolvane::price_page::kGrid, 2,
                                    tolvane::price_page::kPriceCashColumn, "1.10", "1"}}},
                      ChangedCase{"ATenthRoundsATypedMaximumRecharge",
                                  "0.1",
                                  nullptr,
                                  2,
                                  {{tolvane::PageSlot::Mode, tolvane::mode_page::kMaxRecharge, 0, 0,
                                    "10.55", "10.6"},
                                   {tolvane::PageSlot::Validators,
                                    tolvane::validator_page::kCoinGrid, 1, 1, "0.05", "0.1"}},
                                  "10.55"},
                      ChangedCase{"MoreDecimalsKeepEveryAmount", "0.005", nullptr, 0, {}},
                      ChangedCase{"ATenthKeepsTenthsTyped",
                                  "0.1",
                                  [](CPriceDialogModel& p) { p.Values().cash[7] = 110; },
                                  1,
                                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A legacy reader in its parallel mono-price mode holds the largest cash credit without a key in
// reader units: a change of decimals that does not keep its amount names it (capped at the
// reader's 16 bits as capped). A No writes nothing and the amount comes back as the reader
// holds it; a Yes writes what the question named.
struct MonoCashCase {
    const char* name;
    // named says whether the question lists this amount, capped whether its after text is the
    // 16-bit limit rather than a rounded value, and written gives the reader's units after a Yes.
    std::uint16_t held; // reader units at 2 decimals
    const char* baseText;
    bool named;
    const char* after;
    bool capped;
    std::uint16_t written; // what the reader holds after a Yes
};

class MonoMaxCash : public DemoReaderPages, public ::testing::WithParamInterface<MonoCashCase> {
protected:
    // Moves the simulator and model from the executive mode DemoReaderPages set up to parallel
    // mono-price mode with 1 line.
    void SetUp() override {
        DemoReaderPages::SetUp();
        Prepare(tolvane::kLegacyModeParallelMono, 1, false);
    }
    static ReaderContext MonoReader() { return Reader(0, tolvane::kLegacyModeParallelMono, 1); }
    // Reads into a fresh set of pages, so the value returned is the reader's, not the one edited
    // in the test's models.
    std::uint16_t ReaderMonoCash() {
        tolvane::CReaderModels back;
        AddPages(back, MonoReader());
        EXPECT_TRUE(back.ReadAllFromDevice(recorder));
        return static_cast<tolvane::CModeDialogModel&>(*back.Mode()).Values().monoMaxCashWithoutKey;
    }
};

TEST_P(MonoMaxCash, IsNamedWhenTheNewDecimalsChangeIt) {
    const MonoCashCase& c = GetParam();
    AddPages(models, MonoReader());
    ASSERT_TRUE(models.ReadAllFromDevice(recorder));
    auto& mode = Mode();
    ASSERT_EQ(mode.Values().currencyDecimals, 2);
    // The reader holds the amount the settings dialog was given.
    mode.Values().monoMaxCashWithoutKey = c.held;
    ASSERT_FALSE(tolvane::WriteAll(recorder, models, {tolvane::PageSlot::Mode}).refused);
    ASSERT_EQ(ReaderMonoCash(), c.held);
    ASSERT_TRUE(models.ReadAllFromDevice(recorder));
    const tolvane::ModeAmountTexts shown = mode.AmountTexts();

    tolvane::ModeAmountTexts typed = shown;
    typed.baseValue = c.baseText;
    ASSERT_FALSE(mode.SetAmountTexts(typed));
    const std::vector<tolvane::PageSlot> pages = {tolvane::PageSlot::Mode, tolvane::PageSlot::Price,
                                                  tolvane::PageSlot::Validators};
    const auto change = tolvane::PendingDecimalsChange(models);
    ASSERT_TRUE(change);
    const auto changed = tolvane::AmountsChangedByDecimals(models, pages, *change);
    // Finds the mono max-cash amount among the named changes by its page and control.
    const auto named = std::find_if(changed.begin(), changed.end(), [](const auto& a) {
        return a.place.page == tolvane::PageSlot::Mode &&
               a.place.control == tolvane::mono_dialog::kMaxCash;
    });
    ASSERT_EQ(named != changed.end(), c.named);
    if (c.named) {
        EXPECT_EQ(named->before, platform::FormatScaledDecimal(c.held, 2));
        EXPECT_EQ(named->after, c.after);
        EXPECT_EQ(named->capped, c.capped);
    }

    // No: nothing is written, and the amount is the reader's again once the base value is.
    recorder.ClearCalls();
    // Putting the shown texts back cancels the pending change: the model's amount is still the
    // held one, and the reader has not been written.
    ASSERT_FALSE(mode.SetAmountTexts(shown));
    EXPECT_FALSE(tolvane::PendingDecimalsChange(models));
    EXPECT_EQ(mode.Values().monoMaxCashWithoutKey, c.held);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(ReaderMonoCash(), c.held);

    // Yes: the reader holds what the question said.
    ASSERT_FALSE(mode.SetAmountTexts(typed));
    tolvane::AdoptModeDecimals(models);
    ASSERT_FALSE(tolvane::WriteAll(recorder, models, pages).refused);
    EXPECT_EQ(ReaderMonoCash(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, MonoMaxCash,
    ::testing::Values(MonoCashCase{"ThreeDecimalsCapTheHundred", 10000, "0.005", true, "65.535",
                                   true, 65535},
                      MonoCashCase{"OneDecimalRoundsTheCents", 105, "0.1", true, "1.1", false, 11},
                      MonoCashCase{"ThreeDecimalsKeepFive", 500, "0.005", false, "", false, 5000},
                      MonoCashCase{"OneDecimalKeepsTenths", 110, "0.1", false, "", false, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader keeps its audit counters in units: after a change of decimals they read at the new
// base value. The question says so with one amount as it reads before and after.
TEST(DecimalsQuestion, SaysHowTheAuditCountersReadAfterwards) {
    // The sample is one whole currency unit at the old decimals (10^from units) shown at the new
    // decimals: 100 units read 10.0 at 1 decimal and 0.100 at 3, one unit at 0 decimals reads 0.01
    // at 2, and 1000 units read 1000 at 0.
    const struct {
        std::uint8_t from, to;
        const char* before;
        const char* after;
    } cases[] = {{2, 1, "1.00", "10.0"},
                 {2, 3, "1.00", "0.100"},
                 {0, 2, "1", "0.01"},
                 {3, 0, "1.000", "1000"}};
    for (const auto& c : cases) {
        const tolvane::AmountChange read = tolvane::AuditCountersAfter({c.from, c.to});
        EXPECT_EQ(read.before, c.before) << int(c.from) << int(c.to);
        EXPECT_EQ(read.after, c.after) << int(c.from) << int(c.to);
    }
}

TEST_F(LegacyPrice, AFailedPeriodCheckWritesNothing) {
    // An end before the start fails the period check before any operation, so the recorder logs
    // nothing.
    Prepare(0, 10, false);
    model.Values().happyHour[0].enabled = 1;
    model.Values().happyHour[0].startText = "10:00";
    model.Values().happyHour[0].endText = "09:59";
    EXPECT_FALSE(model.WriteToDevice(recorder));
    EXPECT_TRUE(recorder.Calls().empty());
}

// The page checks its values as it takes them; amounts converted to new decimals after that
// check are checked again by the write, never sent as low bits.
TEST_F(LegacyPrice, AmountsConvertedAfterThePagesCheckAreCheckedAgain) {
    Prepare(0, 10, false);
    model.Values().cash[0] = 6600; // 66.00
    // At 2 decimals 6600 fits its 16-bit field; at 4 decimals the same 66.00 is 660000 units.
    ASSERT_TRUE(model.ValidatePeriods().ok);
    model.SetCurrencyDecimals(4); // 66.0000 no longer fits
    EXPECT_FALSE(model.WriteToDevice(recorder));
    EXPECT_TRUE(recorder.Calls().empty());
    // The refusal that stopped the write is kept in LastValidation.
    ASSERT_TRUE(model.LastValidation().refusal);
}

// ---- Checks and conversions, without a reader ----

struct PeriodCase {
    // Both happy hours' enabled flags and HH:MM texts, and the message ids the check must return,
    // in order.
    const char* name;
    bool enabled1;
    const char* start1;
    const char* end1;
    bool enabled2;
    const char* start2;
    const char* end2;
    std::vector<std::uint32_t> messages;
};

class Periods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(Periods, AreCheckedBeforeAWrite) {
    CPriceDialogModel model;
    model.SetReader(Reader(1, 0, 0));
    auto& h = model.Values().happyHour;
    h[0].enabled = GetParam().enabled1;
    h[0].startText = GetParam().start1;
    h[0].endText = GetParam().end1;
    h[1].enabled = GetParam().enabled2;
    h[1].startText = GetParam().start2;
    h[1].endText = GetParam().end2;
    // Per the table, an enabled period is invalid when the hour is 24 or more, the minute 60 or
    // more, or the end before the start; with both enabled, the second must start after the first
    // ends.
    const tolvane::PriceValidation result = model.ValidatePeriods();
    EXPECT_EQ(result.messages, GetParam().messages);
    EXPECT_EQ(result.ok, GetParam().messages.empty());
}

using tolvane::kIdsPeriodNotValid;
using tolvane::kIdsPeriodsOverlapping;

// End equal to start is accepted; a second period starting at the first one's end overlaps, and
// one starting a minute later does not. When both messages apply, invalid comes first. A disabled
// first period skips the overlap check, and disabled periods are not checked at all.
INSTANTIATE_TEST_SUITE_P(
    Table, Periods,
    ::testing::Values(
        PeriodCase{"EndEqualToStart", true, "10:00", "10:00", false, "00:00", "00:00", {}},
        PeriodCase{"EndBeforeStart",
                   true,
                   "10:00",
                   "09:59",
                   false,
                   "00:00",
                   "00:00",
                   {kIdsPeriodNotValid}},
        PeriodCase{
            "Minute60", true, "10:00", "10:60", true, "12:00", "13:00", {kIdsPeriodNotValid}},
        PeriodCase{"Hour24", false, "00:00", "00:00", true, "24:00", "24:10", {kIdsPeriodNotValid}},
        PeriodCase{"SecondStartsAtFirstEnd",
                   true,
                   "08:00",
                   "09:00",
                   true,
                   "09:00",
                   "10:00",
                   {kIdsPeriodsOverlapping}},
        PeriodCase{"SecondStartsAMinuteLater", true, "08:00", "09:00", true, "09:01", "10:00", {}},
        PeriodCase{"BothMessages",
                   true,
                   "08:00",
                   "09:00",
                   true,
                   "08:30",
                   "08:00",
                   {kIdsPeriodNotValid, kIdsPeriodsOverlapping}},
        PeriodCase{
            "OverlapIgnoredWithFirstDisabled", false, "08:00", "23:00", true, "09:00", "10:00", {}},
        PeriodCase{
            "DisabledPeriodsAreNotChecked", false, "25:00", "00:00", false, "10:00", "09:00", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PriceEntries, TypedAmountsAreExactAndMustFitTheReader) {
    CPriceDialogModel modbus;
    modbus.SetReader(Reader(1, 0, 0));
    // Typed text is rounded half away from zero to the reader's 2 decimals (0.125 gives 13);
    // 655.35 is the largest ModBus price, while negative and non-numeric text give no value.
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "0.125"), 13u);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "0.57"), 57u);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "655.35"), 65535u);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "655.36"), std::nullopt);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "-0.01"), std::nullopt);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::Price, "x"), std::nullopt);
    EXPECT_EQ(modbus.ParseAmount(PriceAmount::DiscountFixed, "200.00"), 20000u);
    EXPECT_EQ(modbus.AmountText(13), "0.13");

    CPriceDialogModel legacy;
    legacy.SetReader(Reader(0, 0, 10));
    // The legacy fixed discount has a smaller range than a ModBus price; RangeOf gives its limits
    // as text at the current decimals.
    EXPECT_EQ(legacy.ParseAmount(PriceAmount::DiscountFixed, "163.83"), 16383u);
    EXPECT_EQ(legacy.ParseAmount(PriceAmount::DiscountFixed, "163.84"), std::nullopt);
    const tolvane::PriceAmountRefusal range = legacy.RangeOf(PriceAmount::DiscountFixed);
    EXPECT_EQ(range.minimum, "0.00");
    EXPECT_EQ(range.maximum, "163.83");
}

TEST(PriceEntries, ApplyDerivesTheKeyPrices) {
    CPriceDialogModel model;
    model.SetReader(Reader(0, 0, 10));
    auto& v = model.Values();
    // With a 10 % discount each key price is the cash price less 10 %, rounded: 100 gives 90, and
    // 5 gives 4.5, which rounds to 5. A fixed discount subtracts, stopping at 0, and a manual one
    // leaves the key prices alone.
    v.cash[0] = 100;
    v.cash[1] = 5;
    v.cash[2] = 30;
    v.discount[tolvane::kAllKeys] = {tolvane::kDiscountPercent, 0, 10, 0};
    model.ApplyAllKeysDiscount();
    EXPECT_EQ(v.key[0], 90u); // 10 % of 1.00 gives 0.90
    EXPECT_EQ(v.key[1], 5u);  // 0.045 rounds half away from zero
    v.discount[tolvane::kAllKeys] = {tolvane::kDiscountFixed, 0, 0, 50};
    model.ApplyAllKeysDiscount();
    EXPECT_EQ(v.key[0], 50u);
    EXPECT_EQ(v.key[2], 0u); // a discount larger than the price gives 0
    v.discount[tolvane::kAllKeys].type = tolvane::kDiscountManual;
    v.key[0] = 77;
    model.ApplyAllKeysDiscount();
    EXPECT_EQ(v.key[0], 77u);
}

TEST(PriceEntries, BonusIsCappedByItsMaximum) {
    CPriceDialogModel model;
    model.SetReader(Reader(1, 0, 0));
    auto& b = model.Values().bonus;
    // Here the first position is cumulate. With it set, a value above the maximum is cut to it and
    // kIdsBonusAllExceedsMax is added while the result stays ok; with it clear, the maximum is set
    // to the value.
    b[tolvane::kBonusAllKeys] = {1, 2, 0, 500, 300};
    b[tolvane::kBonusKey] = {0, 2, 0, 120, 999};
    const tolvane::PriceValidation result = model.ValidatePeriods();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.messages, std::vector<std::uint32_t>{tolvane::kIdsBonusAllExceedsMax});
    EXPECT_EQ(b[tolvane::kBonusAllKeys].value, 300u);
    EXPECT_EQ(b[tolvane::kBonusKey].maximum, 120u); // cumulate clear: max follows the value
}

TEST(PriceEntries, DiscountsConvertPerReaderKind) {
    CPriceDialogModel modbus;
    modbus.SetReader(Reader(1, 0, 0));
    // ModBus sends the value that matches the discount type: 12 for the percentage and 250 for the
    // fixed VIP amount.
    modbus.Values().discount[tolvane::kDiscountKey] = {tolvane::kDiscountPercent, 1, 12, 500};
    modbus.Values().discount[tolvane::kVipKey] = {tolvane::kDiscountFixed, 1, 30, 250};
    ASSERT_TRUE(modbus.ValidatePeriods().ok);
    EXPECT_EQ(modbus.DeviceValues().discountKeyType, tolvane::kDiscountPercent);
    EXPECT_EQ(modbus.DeviceValues().discountKeyValue, 12u);
    EXPECT_EQ(modbus.DeviceValues().vipValue, 250u);

    CPriceDialogModel legacy;
    legacy.SetReader(Reader(0, 0, 10));
    // The legacy policies as shown: manual all-keys gives policy 1 and value 0, a fixed discount
    // key gives policy 1 and its fixed 125, and a percent all-keys gives policy 0 and its 40.
    legacy.Values().discount[tolvane::kAllKeys] = {tolvane::kDiscountManual, 0, 40, 70};
    legacy.Values().discount[tolvane::kDiscountKey] = {tolvane::kDiscountFixed, 1, 12, 125};
    ASSERT_TRUE(legacy.ValidatePeriods().ok);
    EXPECT_EQ(legacy.DeviceValues().allPolicy, 1u);
    EXPECT_EQ(legacy.DeviceValues().allValue, 0u);
    EXPECT_EQ(legacy.DeviceValues().discountKeyPolicy, 1u);
    EXPECT_EQ(legacy.DeviceValues().discountKeyValue, 125u);
    legacy.Values().discount[tolvane::kAllKeys].type = tolvane::kDiscountPercent;
    ASSERT_TRUE(legacy.ValidatePeriods().ok);
    EXPECT_EQ(legacy.DeviceValues().allPolicy, 0u);
    EXPECT_EQ(legacy.DeviceValues().allValue, 40u);
}

TEST(PriceEntries, NewDecimalsKeepTheAmountsShown) {
    CPriceDialogModel model;
    model.SetReader(Reader(0, 0, 10));
    model.Values().cash[0] = 150; // 1.50
    model.Values().cash[1] = 155; // 1.55
    model.Values().bonus[0].value = 57;
    // Converting rounds: 155 (1.55) becomes 16 at 1 decimal and the 0.57 bonus becomes 6. Going
    // back up to 3 does not undo the rounding, so 15 becomes 1500.
    model.SetCurrencyDecimals(1);
    EXPECT_EQ(model.Values().cash[0], 15u);
    EXPECT_EQ(model.Values().cash[1], 16u);
    EXPECT_EQ(model.Values().bonus[0].value, 6u);
    model.SetCurrencyDecimals(3);
    EXPECT_EQ(model.Values().cash[0], 1500u);
    // 65.535 at 3 decimals no longer fits a price field: the write is refused, not cut.
    model.Values().cash[2] = 6600;
    model.SetCurrencyDecimals(4);
    EXPECT_FALSE(model.ValidatePeriods().ok);
    ASSERT_TRUE(model.LastValidation().refusal);
}

TEST(PriceEntries, ClassesAndClampsFollowTheReader) {
    CPriceDialogModel modbus;
    modbus.SetReader(Reader(1, 0, 0));
    // ModBus treats the all-keys class as the discount-key class; in Orvanta mode it shows 10
    // lines and maps VIP to all keys, while legacy keeps all keys as it is.
    EXPECT_EQ(modbus.EffectiveDiscountClass(tolvane::kAllKeys), tolvane::kDiscountKey);
    EXPECT_EQ(modbus.BugfixNumber(), 201u);
    modbus.SetOperatingMode(tolvane::kModBusModeOrvanta);
    EXPECT_EQ(modbus.PriceLineCount(), 10);
    EXPECT_EQ(modbus.EffectiveDiscountClass(tolvane::kVipKey), tolvane::kAllKeys);
    CPriceDialogModel legacy;
    legacy.SetReader(Reader(0, 0, 10));
    EXPECT_EQ(legacy.EffectiveDiscountClass(tolvane::kAllKeys), tolvane::kAllKeys);
    // A discount percentage is held to 0..99 and a happy-hour percentage to 0..100.
    EXPECT_EQ(CPriceDialogModel::ClampDiscountPercentage(100), 99u);
    EXPECT_EQ(CPriceDialogModel::ClampDiscountPercentage(-3), 0u);
    EXPECT_EQ(CPriceDialogModel::ClampHappyHourPercentage(101), 100u);
}

TEST(PriceEntries, AllTogglesFlipEveryLine) {
    CPriceDialogModel model;
    model.SetReader(Reader(0, 0, 10));
    model.ToggleAllLines(0);
    EXPECT_EQ(model.Values().lineFlags[0], 1u);
    EXPECT_EQ(model.Values().lineFlags[18], 1u);
    EXPECT_EQ(model.Values().lineFlags[20], 0u); // line 11 is not on a 10-line page
    EXPECT_EQ(model.Values().lineFlags[1], 0u);
    model.ToggleAllLines(0);
    EXPECT_EQ(model.Values().lineFlags[18], 0u);
}

} // namespace
