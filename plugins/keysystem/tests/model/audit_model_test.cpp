// The audit page's model: money and date texts against python's formatting, the row
// activation for each reader kind and mode, the reads that count and the bail defaults, a
// reset against the simulators, and the texts "Details" hands over.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "model/AuditModel.h"
#include "model/ReaderInfo.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using tolvane::AuditReset;
using tolvane::CAuditDialogModel;
namespace lc = tolvane::legacy_cmd;

// Passed as the wait to Reset, so the reset tests do not pause.
constexpr std::chrono::milliseconds kNoPause{0};

// Only kind, mode, decimals and price lines are set; the rest of the context keeps ReaderContext's
// defaults.
void SetKind(CAuditDialogModel& model, std::uint8_t kind, std::uint16_t mode,
             std::uint8_t decimals = 2, std::uint32_t priceLines = 10) {
    ReaderContext context;
    context.deviceKind = kind;
    context.operatingMode = mode;
    context.currencyDecimals = decimals;
    context.priceLines = priceLines;
    model.SetReader(context);
}

TEST(AuditTexts, MoneyMatchesPythonPercentFormatting) {
    // Expected texts from python: ("%%11.%df" % d) % (v / 10**d).
    const struct {
        std::uint32_t value;
        std::uint8_t decimals;
        const char* text;
    } cases[] = {
        {12345, 2, "     123.45"},       {12345, 0, "      12345"}, {0, 3, "      0.000"},
        {4294967295u, 2, "42949672.95"}, {5, 1, "        0.5"},     {999999999, 5, " 9999.99999"},
    };
    // Width 11 pads with spaces. 4294967295 at 2 decimals fills all 11 characters, and 5 at 1
    // decimal gets its leading zero as 0.5.
    for (const auto& c : cases) {
        // The unary + prints the uint8_t decimals as a number, not as a character.
        EXPECT_EQ(tolvane::MoneyText(c.value, c.decimals), c.text) << c.value << " " << +c.decimals;
    }
}

TEST(AuditTexts, DatesAndTheBailDefault) {
    // Date records run second, minute, hour, day, month, year, so {7, 5, 19, 24, 12, 26} reads
    // 24-12-2026 19:05:07. Day and hour are padded with spaces; month, minute and second with
    // zeros.
    EXPECT_EQ(tolvane::ResetDateText(CAuditDialogModel::kNoBailReset), " 1-01-2000    0:00:00");
    EXPECT_EQ(tolvane::ResetDateText({7, 5, 19, 24, 12, 26}), "24-12-2026   19:05:07");
}

// Rows are numbered 1 to 14 and checked against Enabling's rows[row − 1]; a nullopt for details
// means Enabling leaves details empty for that reader.
TEST(AuditEnabling, RowsByKindAndMode) {
    using Rows = std::vector<int>;
    const struct {
        const char* name;
        std::uint8_t kind;
        std::uint16_t mode;
        // In these cases, only ModBus MDB and Orvanta turn on row 6, and no legacy reader turns on
        // row 11 or 14. Note that ModBus MDB is mode 1 but legacy MDB is mode 4.
        Rows on;
        bool happyHour;
        bool happyCaption;
        std::optional<bool> details;
    } cases[] = {
        {"ModBus Executive",
         kDeviceModBus,
         0,
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         false,
         true},
        {"ModBus Parallel",
         kDeviceModBus,
         2,
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         false,
         true},
        {"ModBus MDB", kDeviceModBus, 1, {3, 4, 6, 10, 11, 12, 13}, false, false, false},
        {"ModBus Orvanta",
         kDeviceModBus,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         true,
         std::nullopt},
        {"legacy Executive",
         kDeviceLegacy,
         0,
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13},
         true,
         false,
         true},
        {"legacy Parallel mono",
         kDeviceLegacy,
         3,
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13},
         true,
         false,
         true},
        {"legacy Parallel multi",
         kDeviceLegacy,
         5,
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13},
         true,
         false,
         true},
        {"legacy MDB", kDeviceLegacy, 4, {3, 4, 10, 12, 13}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs with bail 0 and with bail 1. The rows must not change, and only deposit
        // follows whether bail is non-zero.
        for (std::uint32_t bail : {0u, 1u}) {
            CAuditDialogModel model;
            SetKind(model, c.kind, c.mode);
            // The third argument is the bail value that deposit depends on.
            model.SetReaderIdentity(1, 2, bail);
            const tolvane::AuditEnabling e = model.Enabling();
            Rows on;
            for (int row = 1; row <= 14; ++row) {
                if (e.rows[row - 1]) {
                    on.push_back(row);
                }
            }
            EXPECT_EQ(on, c.on);
            EXPECT_EQ(e.happyHour, c.happyHour);
            EXPECT_EQ(e.happyHourResetCaption, c.happyCaption);
            EXPECT_EQ(e.details, c.details);
            EXPECT_EQ(e.deposit, bail != 0);
        }
    }
}

class LegacyAudit : public legacy_test::LegacyReaderTest {};
class ModbusAuditModel : public modbus_test::ModbusReaderTest {};

TEST_F(LegacyAudit, MdbReaderNeverReadsHappyHourAndBailFailuresGiveDefaults) {
    CAuditDialogModel model;
    SetKind(model, kDeviceLegacy, tolvane::kLegacyModeMdb);
    model.happyHour1 = 0; // the decided start value, kept
    sim.SetEntryLong(lc::kReadPartialCounter, 2, 12345);
    sim.SetRecord(lc::kReadPartialResetDate, {1, 2, 3, 4, 5, 26});
    // Both bail reads are silenced on every attempt. The read must still succeed, with both bail
    // figures at zero and the bail date at the kNoBailReset text.
    sim.InjectFault(legacy_test::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    lc::kReadBailCounters);
    sim.InjectFault(legacy_test::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    lc::kReadBailResetDate);
    // Cleared first, so that Commands lists only the exchanges of the read below.
    sim.ClearExchanges();
    EXPECT_TRUE(model.ReadFromDevice(manager));
    const auto commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), lc::kReadHappyHourCounter), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), lc::kReadHappyHourResetDate), 0);
    EXPECT_EQ(model.partialCounters[2], 12345u);
    // {1, 2, 3, 4, 5, 26}, read as second through year, is 4 May 2026, 03:02:01.
    EXPECT_EQ(tolvane::ResetDateText(model.partialReset), " 4-05-2026    3:02:01");
    EXPECT_EQ(model.bailTotal, 0u);
    EXPECT_EQ(model.bailKeys, 0u);
    EXPECT_EQ(tolvane::ResetDateText(model.bailReset), " 1-01-2000    0:00:00");
}

TEST_F(LegacyAudit, AFailedCounterReadFailsThePage) {
    CAuditDialogModel model;
    SetKind(model, kDeviceLegacy, 0);
    sim.InjectFault(legacy_test::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    lc::kReadTotalResetDate);
    // Unlike the bail reads, silencing the total reset date read fails the whole read.
    EXPECT_FALSE(model.ReadFromDevice(manager));
}

TEST_F(LegacyAudit, ResetClearsTheCountersAndDatesThemWithTheReaderClock) {
    CAuditDialogModel model;
    SetKind(model, kDeviceLegacy, 0);
    sim.SetEntryLong(lc::kReadPartialCounter, 0, 500);
    sim.SetEntryLong(lc::kReadTotalCounter, 0, 900);
    ASSERT_TRUE(model.ReadFromDevice(manager));
    EXPECT_EQ(model.partialCounters[0], 500u);
    // The clock is 3 April 2026, 09:15:30; Reset dates the partial reset with it.
    sim.SetClock({30, 15, 9, 3, 4, 26});
    model.Reset(manager, AuditReset::Partial, kNoPause);
    // Reset writes zero to the reader itself, not just to the model's copy.
    EXPECT_EQ(sim.EntryLong(lc::kReadPartialCounter, 0), 0u);
    EXPECT_EQ(model.partialCounters[0], 0u);
    EXPECT_EQ(model.totalCounters[0], 900u); // the totals stay
    EXPECT_EQ(model.partialReset.day, 3);
    EXPECT_EQ(model.partialReset.month, 4);
    EXPECT_EQ(model.partialReset.year, 26);
    EXPECT_EQ(model.partialReset.hour, 9);
}

TEST_F(ModbusAuditModel, ResetTotalsClearsTheReadersTotals) {
    namespace rm = tolvane::reader_map;
    CAuditDialogModel model;
    SetKind(model, kDeviceModBus, 0);
    sim.SetRegister(rm::kTotalCounters + 1, 700); // counter 1, low word
    sim.SetRegister(rm::kHappyHourCounters + 1, 55);
    ASSERT_TRUE(model.ReadFromDevice(manager));
    EXPECT_EQ(model.totalCounters[0], 700u);
    EXPECT_EQ(model.happyHour1, 55u);
    sim.SetClock({0, 30, 12, 1, 2, 27});
    model.Reset(manager, AuditReset::Totals, kNoPause);
    // The reader's register and the model's copy are both cleared.
    EXPECT_EQ(sim.Register(rm::kTotalCounters + 1), 0);
    EXPECT_EQ(model.totalCounters[0], 0u);
    // The reset date is the simulator's clock at the reset, 1 February 2027, 12:30:00.
    EXPECT_EQ(tolvane::ResetDateText(model.totalReset), " 1-02-2027   12:30:00");
}

TEST_F(LegacyAudit, DemoReaderShowsFigures) {
    // With demo on, the simulator supplies the figures checked below.
    ASSERT_TRUE(sim.ApplyOption("demo", "1"));
    CAuditDialogModel model;
    SetKind(model, kDeviceLegacy, 0);
    ASSERT_TRUE(model.ReadFromDevice(manager));
    EXPECT_EQ(model.partialCounters[0], 12500u);
    EXPECT_EQ(model.bailTotal, 25000u);
    EXPECT_EQ(model.bailKeys, 12u);
    EXPECT_EQ(model.happyHour2, 1290u);
    // The demo data also fills a black list of four entries.
    EXPECT_EQ(sim.BlackList().size(), 4u);
}

TEST_F(ModbusAuditModel, DemoReaderShowsFigures) {
    ASSERT_TRUE(sim.ApplyOption("demo", "1"));
    // "2" is refused, while "1" was accepted.
    EXPECT_FALSE(sim.ApplyOption("demo", "2"));
    CAuditDialogModel model;
    SetKind(model, kDeviceModBus, 0);
    ASSERT_TRUE(model.ReadFromDevice(manager));
    EXPECT_EQ(model.totalCounters[4], 723120u);
    EXPECT_EQ(model.bailTotal, 25000u);
    EXPECT_EQ(model.bailKeys, 12u);
    EXPECT_EQ(model.happyHour1, 3450u);
    EXPECT_EQ(sim.BlackList().size(), 4u);
}

TEST(AuditHandOver, DetailsGetsTheTextsAndFigures) {
    CAuditDialogModel model;
    // The 120 price lines and 2 decimals set here must reach the hand-over.
    SetKind(model, kDeviceLegacy, 0, 2, 120);
    model.partialReset = {7, 5, 9, 3, 4, 26};
    model.bailReset = {0, 0, 0, 28, 2, 25};
    model.partialCounters[0] = 11;
    model.partialCounters[12] = 13;
    model.partialCounters[13] = 14; // counter 14 is not handed over
    model.totalCounters[12] = 99;
    model.bailTotal = 5000;
    model.bailKeys = 7;
    model.happyHour1 = 4294967295u;
    model.happyHour2 = 2;
    model.happyHourReset = {0, 0, 0, 9, 8, 24};
    const tolvane::AuditDetailHandOver h = model.DetailHandOver();
    // For {7, 5, 9, 3, 4, 26}, this text pads month, minute and second with spaces and puts " - "
    // between date and time, unlike ResetDateText. Date and time are also handed over as
    // zero-padded YYMMDD and HHMMSS.
    EXPECT_EQ(h.partialResetText, " 3- 4-2026 -  9: 5: 7");
    EXPECT_EQ(h.partialResetDate, "260403");
    EXPECT_EQ(h.partialResetTime, "090507");
    // 28 February 2025 becomes 250228.
    EXPECT_EQ(h.bailResetDate, "250228");
    EXPECT_EQ(h.partialCounters[0], 11u);
    EXPECT_EQ(h.partialCounters[12], 13u);
    EXPECT_EQ(h.totalCounters[12], 99u);
    EXPECT_EQ(h.bailTotal, 5000u);
    EXPECT_EQ(h.bailKeys, 7u);
    // 4294967295 + 2 wraps to 1 in 32 bits.
    EXPECT_EQ(h.happyHourTotal, 1u); // 32-bit sum
    EXPECT_EQ(h.happyHourResetDay, 9);
    EXPECT_EQ(h.happyHourResetMonth, 8);
    EXPECT_EQ(h.happyHourResetYear, 24);
    EXPECT_EQ(h.priceLineCount, 120u);
    EXPECT_EQ(h.currencyDecimals, 2);
}

} // namespace
