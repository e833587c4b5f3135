// The legacy protocol manager's audit counters, reset dates and resets against the reader
// simulator.
#include "legacy_fixture.h"

#include <algorithm>

using namespace tolvane;

namespace {

using namespace legacy_test;
using X = devsim::LegacyExchange;
using M = CVGLegacyManagerTL;
using S = LegacyReaderSim;

// Seeds table `command` with first + i at index i.
std::function<void(S&)> SeedWords(std::uint8_t command, int count, std::uint16_t first) {
    // Index i gets first + i, cut to 16 bits: SeedWords(55, 15, 1000) puts 1000 to 1014 at indexes
    // 0 to 14 of table 55.
    return [=](S& s) {
        for (int i = 0; i < count; ++i) {
            s.SetEntryWord(command, i, std::uint16_t(first + i));
        }
    };
}

// Builds the call for a plain run read: the buffer holds exactly `count` words, entry i must come
// back as first + i, and the read's own result is returned so the table compares it with the row's
// expected result.
std::function<int(M&)> ReadRun(int (M::*read)(std::uint16_t*), int count, std::uint16_t first) {
    return [=](M& m) {
        // 0xEEEE marks every word beforehand, so an entry the read never wrote cannot pass as a
        // read value.
        std::vector<std::uint16_t> out(std::size_t(count), 0xEEEE);
        const int r = (m.*read)(out.data());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[std::size_t(i)], std::uint16_t(first + i)) << i;
        }
        return r;
    };
}

// Rows are name, seed, call, expected exchanges, check after and result. A row that leaves out the
// result expects 1; the failing rows give nullptr and 0 for the last two.
const OpCase kCases[] = {
    {"ReadPartialCounters",
     [](S& s) {
         // The reader holds 11 partial counters, 0x01000000 to 0x0100000A, at indexes 0 to 10 of
         // table 43.
         for (int k = 0; k < 11; ++k) {
             s.SetEntryLong(43, k, 0x01000000u + std::uint32_t(k));
         }
     },
     [](M& m) {
         std::uint32_t counters[kCounterCount];
         // The 0xFFFFFFFF fill shows that the call writes zero into slots 5, 10 and 13 instead of
         // leaving them alone, while the 11 read values fill the other 11 slots in order.
         std::fill(std::begin(counters), std::end(counters), 0xFFFFFFFFu);
         const int r = m.ReadPartialCounters(counters);
         const std::uint32_t b = 0x01000000u;
         EXPECT_EQ(std::vector<std::uint32_t>(std::begin(counters), std::end(counters)),
                   (std::vector<std::uint32_t>{b, b + 1, b + 2, b + 3, b + 4, 0, b + 5, b + 6,
                                               b + 7, b + 8, 0, b + 9, b + 10, 0}));
         return r;
     },
     IndexedReads(43, 0, 11)},
    {"ReadTotalCountersStopsAtTheFirstFailure",
     [](S& s) { s.InjectFault(LegacyFault::Silence, 1, 46, 3); },
     [](M& m) {
         std::uint32_t counters[kCounterCount] = {};
         // Index 3 of table 46 is silent. The wire shows reads 0 to 3 and no more, and the result
         // is 0, so the total counters stop at the first failed exchange.
         return m.ReadTotalCounters(counters);
     },
     IndexedReads(46, 0, 4), nullptr, 0},
    {"ReadPartialResetDate",
     [](S& s) {
         // One exchange with no parameters returns all six date bytes, and they land in the six
         // outputs in order.
         s.SetRecord(44, {1, 2, 3, 4, 5, 26});
     },
     [](M& m) {
         std::uint8_t d[6] = {};
         const int r = m.ReadPartialResetDate(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]);
         EXPECT_EQ(Bytes(d, d + 6), (Bytes{1, 2, 3, 4, 5, 26}));
         return r;
     },
     {X{44, {}}}},
    {"ResetPartialCounters",
     [](S& s) { s.SetEntryLong(43, 3, 99); },
     [](M& m) { return m.ResetPartialCounters(2500, 100); },
     {X{45, {}}},
     [](const S& s) { EXPECT_EQ(s.EntryLong(43, 3), 0u); }},
    {"ResetTotalCounters",
     [](S& s) { s.SetEntryLong(46, 0, 99); },
     [](M& m) { return m.ResetTotalCounters(2500, 100); },
     {X{48, {}}},
     [](const S& s) { EXPECT_EQ(s.EntryLong(46, 0), 0u); }},
    {"ReadBailCounters",
     [](S& s) {
         s.SetRecord(85, {0, 1, 0, 0, 0, 7});
     },
     [](M& m) {
         // Record {0, 1, 0, 0, 0, 7} splits into a four-byte total, big-endian 0x00010000 = 65536,
         // and a two-byte key count of 7.
         std::uint32_t total = 0;
         std::uint16_t keys = 0;
         const int r = m.ReadBailCounters(&total, &keys);
         EXPECT_EQ(total, 65536u);
         EXPECT_EQ(keys, 7);
         return r;
     },
     {X{85, {}}}},
    {"ResetBailCounters",
     [](S& s) {
         // The same record is seeded so that the check after the call proves the reset left all
         // six bytes at zero.
         s.SetRecord(85, {0, 1, 0, 0, 0, 7});
     },
     [](M& m) { return m.ResetBailCounters(0, 0); },
     {X{87, {}}},
     [](const S& s) { EXPECT_EQ(s.Record(85), Bytes(6, 0)); }},
    {"ResetBailCountersNotDone",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, 87); },
     [](M& m) { return m.ResetBailCounters(0, 0); },
     {X{87, {}}},
     nullptr,
     0},
    {"ReadHappyHourCounters",
     [](S& s) {
         // Only indexes 1 and 2 of table 64 are read. 0x00020000 needs more than 16 bits, so it
         // shows the second value is read as a full 32-bit word.
         s.SetEntryLong(64, 1, 100);
         s.SetEntryLong(64, 2, 0x00020000);
     },
     [](M& m) {
         std::uint32_t first = 0, second = 0;
         const int r = m.ReadHappyHourCounters(&first, &second);
         EXPECT_EQ(first, 100u);
         EXPECT_EQ(second, 0x00020000u);
         return r;
     },
     {X{64, {1}}, X{64, {2}}}},
    {"ResetHappyHourCounters",
     nullptr,
     [](M& m) { return m.ResetHappyHourCounters(0, 0); },
     {X{66, {}}}},
    {"ReadCoinCounters", SeedWords(55, 15, 1000), ReadRun(&M::ReadCoinCounters, 15, 1000),
     IndexedReads(55, 0, 15)},
    {"ReadCoinCountersReadsAllFifteenDespiteAFailure",
     [](S& s) {
         // The values are 5 to 19 and index 7 is silent. The expectations are counters[6] = 5 + 6
         // = 11, counters[7] = 0 and counters[14] = 19, and all 15 reads are still sent. Unlike
         // the total counters, the coin read goes on past a failure and only its result, 0,
         // reports it.
         SeedWords(55, 15, 5)(s);
         s.InjectFault(LegacyFault::Silence, 1, 55, 7);
     },
     [](M& m) {
         std::uint16_t counters[kCoinCount] = {};
         const int r = m.ReadCoinCounters(counters);
         EXPECT_EQ(counters[6], 11);
         EXPECT_EQ(counters[7], 0);
         EXPECT_EQ(counters[14], 19);
         return r;
     },
     IndexedReads(55, 0, 15), nullptr, 0},
    {"ResetCoinCounters", nullptr, [](M& m) { return m.ResetCoinCounters(0, 0); }, {X{57, {}}}},
    {"ReadNoteCounters", SeedWords(52, 7, 40), ReadRun(&M::ReadNoteCounters, 7, 40),
     IndexedReads(52, 0, 7)},
    {"ResetNoteCounters", nullptr, [](M& m) { return m.ResetNoteCounters(0, 0); }, {X{54, {}}}},
    {"ReadCashSalesByProduct", SeedWords(49, 20, 300), ReadRun(&M::ReadCashSalesByProduct, 10, 300),
     IndexedReads(49, 0, 10)},
    {"ReadKeySalesByProduct", SeedWords(49, 20, 300), ReadRun(&M::ReadKeySalesByProduct, 10, 310),
     IndexedReads(49, 10, 10)},
    {"ResetProductCounters",
     SeedWords(90, 240, 1),
     [](M& m) { return m.ResetProductCounters(0, 0); },
     {X{51, {}}},
     [](const S& s) { EXPECT_EQ(s.EntryWord(90, 239), 0); }},
    {"ReadCashSalesByProductExtended", SeedWords(90, 240, 2000),
     ReadRun(&M::ReadCashSalesByProductExtended, 120, 2000), IndexedReads(90, 0, 120)},
    {"ReadKeySalesByProductExtended", SeedWords(90, 240, 2000),
     ReadRun(&M::ReadKeySalesByProductExtended, 120, 2120), IndexedReads(90, 120, 120)},
};

// Each row above becomes its own test, named by its name field.
LEGACY_OPERATION_TABLE(LegacyAudit, kCases);

using LegacyManager = LegacyReaderTest;

TEST_F(LegacyManager, EveryResetDateIsReadWithItsCommand) {
    using DateRead = int (M::*)(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                std::uint8_t*, std::uint8_t*);
    const std::pair<DateRead, std::uint8_t> reads[] = {
        {&M::ReadPartialResetDate, 44},        {&M::ReadTotalResetDate, 47},
        {&M::ReadBailResetDate, 86},           {&M::ReadHappyHourResetDate, 65},
        {&M::ReadCoinCountersResetDate, 56},   {&M::ReadNoteCountersResetDate, 53},
        {&M::ReadProductCountersResetDate, 50}};
    for (const auto& [read, command] : reads) {
        SCOPED_TRACE(int(command));
        // command % 60 gives every command its own first byte (44, 47, 26, 5, 56, 53, 50), so a
        // read answered from another command's record would not match.
        const Bytes date{std::uint8_t(command % 60), 30, 10, 28, 2, 25};
        sim.SetRecord(command, date);
        // Clearing the log leaves only this iteration's single exchange to compare.
        sim.ClearExchanges();
        std::uint8_t d[6] = {};
        EXPECT_EQ((manager.*read)(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 1);
        EXPECT_EQ(Bytes(d, d + 6), date);
        EXPECT_EQ(sim.Exchanges(), (Wire{X{command, {}}}));
    }
}

TEST_F(LegacyManager, ResetDatesTheCountersWithTheReaderClock) {
    // The reader clock is set before the reset so that the stored reset date can be traced back to
    // it.
    sim.SetClock({0, 15, 9, 3, 4, 26});
    ASSERT_EQ(manager.ResetCoinCounters(0, 0), 1);
    std::uint8_t d[6] = {};
    ASSERT_EQ(manager.ReadCoinCountersResetDate(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 1);
    // Byte 0 of the date is not compared; only bytes 1 to 5 must equal the clock's 15, 9, 3, 4,
    // 26.
    EXPECT_EQ(Bytes(d + 1, d + 6), (Bytes{15, 9, 3, 4, 26}));
}

} // namespace
