// The detailed accounting window's model against the legacy and ModBus simulators: totals
// against python's decimal sums, the ordinary reads for 10 price lines and the extended ones
// for 120 (transcripts), 50 lines on every ModBus reader, a failed read, and a reset.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "model/AuditDetailModel.h"
#include "model/ModeModel.h"
#include "model/ReaderInfo.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

using tolvane::AuditDetailHandOver;
using tolvane::CAuditDetailModel;
using tolvane::DetailReset;
namespace lc = tolvane::legacy_cmd;

// Builds the hand-over the window is given. The decimals default of 2 matches the 10**2 divisor
// behind the expected money strings.
AuditDetailHandOver HandOver(std::uint8_t kind, std::uint32_t lines, std::uint8_t decimals = 2) {
    AuditDetailHandOver h;
    h.deviceKind = kind;
    h.priceLineCount = lines;
    h.currencyDecimals = decimals;
    return h;
}

// Legacy reader fixture that adds seeding of one known set of coin, note and price-line figures,
// plus a view of the commands sent.
class LegacyDetail : public legacy_test::LegacyReaderTest {
protected:
    // Coins (value, count), notes, and ten price lines: cash 125 sold k + 1 times, key
    // 110 + k sold twice.
    void SeedTenLines() {
        // Coin sums in cents: 5·3 + 10·7 + 0 + 50·11 + 100·4 = 1035, and the 200 coin at count
        // 65535 adds 13107000. The total is 13108035, which prints as 131080.35.
        const std::pair<std::uint16_t, std::uint16_t> coins[] = {{5, 3},   {10, 7},  {20, 0},
                                                                 {50, 11}, {100, 4}, {200, 65535}};
        for (int i = 0; i < 6; ++i) {
            sim.SetEntryWord(lc::kReadCoinValue, i, coins[i].first);
            sim.SetEntryWord(lc::kReadCoinCounter, i, coins[i].second);
        }
        // Note sums: 500·2 + 1000·1 + 2000·3 = 8000, which prints as 80.00.
        const std::pair<std::uint16_t, std::uint16_t> notes[] = {{500, 2}, {1000, 1}, {2000, 3}};
        for (int i = 0; i < 3; ++i) {
            sim.SetEntryWord(lc::kReadNoteValue, i, notes[i].first);
            sim.SetEntryWord(lc::kReadNoteCounter, i, notes[i].second);
        }
        // Entries 0 to 9 are the cash lines and 10 to 19 the key lines. Cash is 125 times the sum
        // of 1 to 10, which is 6875 (68.75). Key is 2 times (1100 + 45), which is 2290 (22.90).
        // The grand total of 91.65 is cash plus key only.
        for (int k = 0; k < 10; ++k) {
            sim.SetEntryWord(lc::kReadPrice, k, 125);
            sim.SetEntryWord(lc::kReadPrice, 10 + k, std::uint16_t(110 + k));
            sim.SetEntryWord(lc::kReadProductSales, k, std::uint16_t(k + 1));
            sim.SetEntryWord(lc::kReadProductSales, 10 + k, 2);
        }
    }
    // Collapses the command log to a set, so tests check only whether a command was used, not how
    // often or in what order.
    std::set<std::uint8_t> CommandsSeen() const {
        const auto commands = sim.Commands();
        return {commands.begin(), commands.end()};
    }
};

// ModbusDetail uses the ModBus fixture unchanged.
class ModbusDetail : public modbus_test::ModbusReaderTest {};

TEST_F(LegacyDetail, TenLinesUseTheOrdinaryReadsAndTotalAsPythonDecimal) {
    SeedTenLines();
    CAuditDetailModel model(HandOver(kDeviceLegacy, 10));
    // Clearing the exchanges first limits the commands seen to those sent by ReadFromDevice.
    sim.ClearExchanges();
    ASSERT_TRUE(model.ReadFromDevice(manager));
    const auto seen = CommandsSeen();
    EXPECT_TRUE(seen.count(lc::kReadPrice));
    EXPECT_TRUE(seen.count(lc::kReadProductSales));
    EXPECT_FALSE(seen.count(lc::kReadExtendedPrice));
    EXPECT_FALSE(seen.count(lc::kReadExtendedSales));

    // Expected figures from python: sum(Decimal(v) * Decimal(c)) / 10**2, then "%11.2f".
    EXPECT_EQ(model.Money(model.CoinTotal()), "  131080.35");
    EXPECT_EQ(model.Money(model.NoteTotal()), "      80.00");
    EXPECT_EQ(model.Money(model.CashTotal()), "      68.75");
    EXPECT_EQ(model.Money(model.KeyTotal()), "      22.90");
    EXPECT_EQ(model.Money(model.GrandTotal()), "      91.65");
    EXPECT_EQ(model.CashSalesCount(), 55u);
    EXPECT_EQ(model.KeySalesCount(), 20u);

    const auto coins = model.CoinRows();
    // Fifteen coin rows come back although only six channels were seeded.
    ASSERT_EQ(coins.size(), 15u);
    EXPECT_EQ(coins[5].value, "       2.00");
    EXPECT_EQ(coins[5].count, "65535");
    EXPECT_EQ(coins[5].total, "  131070.00");
    EXPECT_EQ(coins[2].total, "       0.00");  // a count of 0
    EXPECT_EQ(coins[14].value, "       0.00"); // an empty channel keeps its row
    EXPECT_EQ(model.CashRows().size(), 10u);
    EXPECT_EQ(model.KeyRows()[9].total, "       2.38");
}

TEST_F(LegacyDetail, OneHundredTwentyLinesUseTheExtendedReads) {
    sim.SetExtended(true);
    sim.SetEntryWord(lc::kReadExtendedPrice, 119, 250);
    sim.SetEntryWord(lc::kReadExtendedSales, 119, 4);
    CAuditDetailModel model(HandOver(kDeviceLegacy, 120, 0));
    sim.ClearExchanges();
    ASSERT_TRUE(model.ReadFromDevice(manager));
    const auto seen = CommandsSeen();
    EXPECT_TRUE(seen.count(lc::kReadExtendedPrice));
    EXPECT_TRUE(seen.count(lc::kReadExtendedSales));
    EXPECT_FALSE(seen.count(lc::kReadPrice));
    EXPECT_FALSE(seen.count(lc::kReadProductSales));
    ASSERT_EQ(model.CashRows().size(), 120u);
    EXPECT_EQ(model.CashRows()[119].total, "       1000"); // 0 decimals: no point
}

TEST_F(LegacyDetail, AFailedReadStillReadsTheRestAndFails) {
    SeedTenLines();
    // Every coin value read goes unanswered. The remaining reads still run, since the note counts
    // are filled and the last read is seen, yet ReadFromDevice reports failure.
    sim.InjectFault(legacy_test::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    lc::kReadCoinValue);
    CAuditDetailModel model(HandOver(kDeviceLegacy, 10));
    sim.ClearExchanges();
    EXPECT_FALSE(model.ReadFromDevice(manager));
    const auto seen = CommandsSeen();
    EXPECT_TRUE(seen.count(lc::kReadProductResetDate)); // the last read still ran
    EXPECT_EQ(model.NoteRows()[0].count, "2");
}

TEST_F(LegacyDetail, ResetCoinsClearsThemAndDatesThemWithTheClock) {
    SeedTenLines();
    sim.SetClock({0, 45, 17, 30, 6, 26});
    CAuditDetailModel model(HandOver(kDeviceLegacy, 10));
    // Passes a zero wait as the last argument. Only the coin counters are cleared, both in the
    // simulator and in the model, and the coin reset date is taken from the simulator clock.
    EXPECT_TRUE(model.Reset(manager, DetailReset::Coins, std::chrono::milliseconds(0)));
    EXPECT_EQ(sim.EntryWord(lc::kReadCoinCounter, 1), 0);
    EXPECT_EQ(model.coinCounts[1], 0);
    EXPECT_EQ(model.noteCounts[0], 2); // the notes stay
    EXPECT_EQ(tolvane::ResetDateText(model.coinResetDate), "30-06-2026   17:45:00");
}

TEST_F(ModbusDetail, EveryModBusReaderShowsFiftyLines) {
    CAuditDetailModel model(HandOver(kDeviceModBus, 10));
    // A ModBus reader always gets 50 price lines, even though the hand-over asks for 10.
    EXPECT_EQ(model.PriceLineCount(), 50u);
    EXPECT_TRUE(model.ReadFromDevice(manager));
    EXPECT_EQ(model.CashRows().size(), 50u);
    EXPECT_EQ(model.KeyRows().size(), 50u);
}

TEST(AuditIdentification, IsWhatTheModePageShows) {
    tolvane::CModeDialogModel mode;
    // The largest 32-bit and 16-bit values check that the identification passes the serials and
    // the location through without narrowing.
    mode.Values().readerSerial = 4294967295u;
    mode.Values().machineSerial = 789;
    mode.Values().locationCode = 65535;
    mode.Values().currencyIndex = 1;
    mode.SetCurrencyNames(std::vector<std::string>{"EUR", "CHF"});
    tolvane::AuditIdentification id = tolvane::AuditIdentificationOf(&mode);
    EXPECT_EQ(id.readerSerial, 4294967295u);
    EXPECT_EQ(id.machineSerial, 789u);
    EXPECT_EQ(id.locationCode, 65535u);
    EXPECT_EQ(id.currencyText, "CHF");
    // A currency number beyond the list, as the page's empty choice, has no text.
    mode.Values().currencyIndex = 2;
    EXPECT_EQ(tolvane::AuditIdentificationOf(&mode).currencyText, "");
    EXPECT_EQ(tolvane::AuditIdentificationOf(nullptr).readerSerial, 0u);
}

// What an export takes of the window: the hand-over, the lines shown and the reads.
TEST_F(ModbusDetail, FiguresCarryTheHandOverTheLinesShownAndTheReads) {
    CAuditDetailModel model(HandOver(kDeviceModBus, 10));
    model.coinCounts[3] = 11;
    // Figures keeps both counts: the 50 lines shown and the 10 handed over. It also copies the
    // coin counts as they were set directly, without any device read.
    const tolvane::AuditDetailFigures f = model.Figures();
    EXPECT_EQ(f.priceLineCount, 50u);
    EXPECT_EQ(f.handOver.priceLineCount, 10u);
    EXPECT_EQ(f.reads.coinCounts[3], 11);
}

} // namespace
