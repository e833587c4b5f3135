// The legacy protocol manager's prices, discounts, happy hours, bonus records, price periods
// and black list against the reader simulator.
#include "legacy_fixture.h"

#include <algorithm>

using namespace tolvane;

namespace {

using namespace legacy_test;
using X = devsim::LegacyExchange;
using M = CVGLegacyManagerTL;
using S = LegacyReaderSim;

// Each write command used below is the matching read's number plus one (28, 89, 63, 94, 61), and a
// write's read-back goes out with the read's number.
constexpr std::uint8_t kReadPrice = 27;
constexpr std::uint8_t kReadExtendedPrice = 88;
constexpr std::uint8_t kReadHappyHour = 62;
constexpr std::uint8_t kReadPeriods = 93;
constexpr std::uint8_t kReadBlackList = 60;

// Joins expected wires end to end, in the order given, for calls that write two entries that are
// not next to each other.
Wire Concat(std::initializer_list<Wire> parts) {
    Wire all;
    for (const Wire& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The wire WriteTestPrices must cause: entries 0 to 9 take the ten cash prices and entries 10 to
// 19 the key prices, written with command 28 and checked with command 27.
Wire PriceWrites() {
    std::vector<std::uint16_t> values;
    for (int i = 0; i < 20; ++i) {
        values.push_back(i < 10 ? std::uint16_t(10 * i) : std::uint16_t(1000 + i));
    }
    return IndexedWrites(28, kReadPrice, values);
}

int WriteTestPrices(M& m) {
    PriceLine lines[10];
    for (int k = 0; k < 10; ++k) {
        lines[k].cashPrice = 10 * k + 0.99; // truncated on the way out
        lines[k].keyPrice = 1010 + k;
    }
    return m.WritePrices(lines);
}

// Each case gives a name, a seed for the simulator (or nullptr), the call on the manager, the
// exchanges it must cause in order, an optional check of the simulator afterwards and, for the
// cases meant to fail, the result 0.
const OpCase kCases[] = {
    {"ReadDiscountKeyDiscount",
     [](S& s) { s.SetWord(69, 0xC00A); },
     [](M& m) {
         // 0xC00A sets bits 15 and 14 and leaves 10 in the low fourteen bits. The write case below
         // shows policy on bit 14 and enabled on bit 15: policy 1, enabled 0 and 0xFFFF go out as
         // 0x7FFF, the value cut to 0x3FFF.
         std::uint32_t policy = 0, enabled = 0;
         std::uint16_t value = 0;
         const int r = m.ReadDiscountKeyDiscount(&policy, &enabled, &value);
         EXPECT_EQ(policy, 1u);
         EXPECT_EQ(enabled, 1u);
         EXPECT_EQ(value, 10);
         return r;
     },
     {X{69, {}}}},
    {"WriteDiscountKeyDiscountKeepsFourteenBits",
     nullptr,
     [](M& m) { return m.WriteDiscountKeyDiscount(1, 0, 0xFFFF); },
     {X{70, {0x7F, 0xFF}}, X{69, {}}}},
    {"ReadPrices",
     [](S& s) {
         for (int i = 0; i < 20; ++i) {
             s.SetEntryWord(kReadPrice, i, std::uint16_t(100 + i));
         }
     },
     [](M& m) {
         // Line k takes its cash price from entry k (100 + k) and its key price from entry 10 + k
         // (110 + k).
         PriceLine lines[10];
         const int r = m.ReadPrices(lines);
         for (int k = 0; k < 10; ++k) {
             EXPECT_EQ(lines[k].cashPrice, 100 + k);
             EXPECT_EQ(lines[k].keyPrice, 110 + k);
         }
         return r;
     },
     IndexedReads(kReadPrice, 0, 20)},
    {"ReadPricesSkipsEverythingAfterAFailure",
     [](S& s) {
         for (int i = 0; i < 20; ++i) {
             s.SetEntryWord(kReadPrice, i, 77);
         }
         // The fault hits the read of entry 3, as the four expected reads 0 to 3 show. Entries 0
         // to 2 keep 77, while entry 3 and every later cash and key price come back as 0 with no
         // further read sent.
         s.InjectFault(LegacyFault::Silence, 1, kReadPrice, 3);
     },
     [](M& m) {
         PriceLine lines[10];
         const int r = m.ReadPrices(lines);
         EXPECT_EQ(lines[2].cashPrice, 77);
         EXPECT_EQ(lines[3].cashPrice, 0);
         EXPECT_EQ(lines[9].keyPrice, 0);
         return r;
     },
     IndexedReads(kReadPrice, 0, 4), nullptr, 0},
    {"WritePrices", nullptr, WriteTestPrices, PriceWrites(),
     [](const S& s) {
         EXPECT_EQ(s.EntryWord(kReadPrice, 9), 90);
         EXPECT_EQ(s.EntryWord(kReadPrice, 19), 1019);
     }},
    {"WritePricesRepeatsAMismatchOnce",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadPrice, 2); }, WriteTestPrices,
     [] {
         // A single mismatch on entry 2 makes the manager write entry 2 again and read it back,
         // right after its first read-back. That is after the six exchanges of entries 0 to 2,
         // before entry 3.
         Wire w = PriceWrites();
         const Wire again = IndexedWrites(28, kReadPrice, {20}, 2);
         w.insert(w.begin() + 6, again.begin(), again.end());
         return w;
     }()},
    {"WritePricesGoesOnAfterAnEntryFailedTwice",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 2, kReadPrice, 2); }, WriteTestPrices,
     [] {
         // After the second mismatch on entry 2, the write goes on with entries 3 to 19 but
         // reports failure.
         Wire w = PriceWrites();
         const Wire again = IndexedWrites(28, kReadPrice, {20}, 2);
         w.insert(w.begin() + 6, again.begin(), again.end());
         return w;
     }(),
     nullptr, 0},
    {"WriteDiscountAllPolicy1", nullptr, [](M& m) { return m.WriteDiscountAll(1, 50, 0); },
     Concat({IndexedWrites(28, kReadPrice, {50}, 0), IndexedWrites(28, kReadPrice, {0}, 10)})},
    {"WriteDiscountAllPolicy0On120Lines", nullptr,
     [](M& m) { return m.WriteDiscountAll(0, 50, 1); },
     Concat(
         {IndexedWrites(28, kReadPrice, {0}, 0), IndexedWrites(89, kReadExtendedPrice, {50}, 120)}),
     [](const S& s) { EXPECT_EQ(s.EntryWord(kReadExtendedPrice, 120), 50); }},
    {"WriteDiscountAllOn120LinesStopsWhenEntry0Failed",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadPrice); },
     [](M& m) { return m.WriteDiscountAll(0, 50, 1); }, IndexedWrites(28, kReadPrice, {0}, 0),
     nullptr, 0},
    {"WriteDiscountAllWritesTheSecondEntryAfterEntry0Failed",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadPrice); },
     [](M& m) { return m.WriteDiscountAll(0, 50, 0); },
     Concat({IndexedWrites(28, kReadPrice, {0}, 0), IndexedWrites(28, kReadPrice, {50}, 10)}),
     nullptr, 0},
    {"WriteDiscountAllOtherPolicy", nullptr, [](M& m) { return m.WriteDiscountAll(2, 50, 0); }, {}},
    {"ReadDiscountAllPolicy0",
     [](S& s) { s.SetEntryWord(kReadPrice, 10, 30); },
     [](M& m) {
         // Both entries are read whatever they hold. Entry 0 at 0 and entry 10 at 30 give policy 0
         // with 30, mirroring the writes above: policy 1 puts its value in entry 0, and policy 0
         // puts it in entry 10 (extended entry 120 on 120 lines).
         std::uint32_t policy = 5;
         std::uint16_t value = 0;
         const int r = m.ReadDiscountAll(&policy, &value, 0);
         EXPECT_EQ(policy, 0u);
         EXPECT_EQ(value, 30);
         return r;
     },
     {X{kReadPrice, {0}}, X{kReadPrice, {10}}}},
    {"ReadDiscountAllPolicy1On120Lines",
     [](S& s) {
         s.SetEntryWord(kReadPrice, 0, 25);
         s.SetEntryWord(kReadExtendedPrice, 120, 30);
     },
     [](M& m) {
         // Entry 0 decides: 25 there gives policy 1 with 25, although extended entry 120 holds 30.
         std::uint32_t policy = 5;
         std::uint16_t value = 0;
         const int r = m.ReadDiscountAll(&policy, &value, 1);
         EXPECT_EQ(policy, 1u);
         EXPECT_EQ(value, 25);
         return r;
     },
     {X{kReadPrice, {0}}, X{kReadExtendedPrice, {120}}}},
    {"ReadDiscountAllNone",
     nullptr,
     [](M& m) {
         // Both entries at 0 give policy 1 with value 0, replacing the 5 and 9 set before the
         // call.
         std::uint32_t policy = 5;
         std::uint16_t value = 9;
         const int r = m.ReadDiscountAll(&policy, &value, 0);
         EXPECT_EQ(policy, 1u);
         EXPECT_EQ(value, 0);
         return r;
     },
     {X{kReadPrice, {0}}, X{kReadPrice, {10}}}},
    {"ReadHappyHour",
     [](S& s) {
         s.SetEntry(kReadHappyHour, 1, {0x10, 0x2D, 0x2D, 0x9B, 0xC7, 0x0F});
     },
     [](M& m) {
         std::uint32_t enabled = 0, keyOnly = 9, policy = 9;
         std::uint16_t value = 0;
         std::uint8_t sh = 0, sm = 0, eh = 0, em = 0;
         std::vector<std::uint32_t> flags(20, 7);
         const int r = m.ReadHappyHour(2, &enabled, &keyOnly, &policy, &value, &sh, &sm, &eh, &em,
                                       flags.data());
         EXPECT_EQ(enabled, 1u);
         EXPECT_EQ(keyOnly, 0u);
         EXPECT_EQ(policy, 0u);
         EXPECT_EQ(value, 15);
         EXPECT_EQ(sh, 7);
         EXPECT_EQ(sm, 30);
         EXPECT_EQ(eh, 19);
         EXPECT_EQ(em, 45);
         EXPECT_EQ(flags, (std::vector<std::uint32_t>{7, 1, 7, 0, 7, 1, 7, 0, 7, 0,
                                                      7, 0, 7, 0, 7, 0, 7, 0, 7, 1}));
         return r;
     },
     {X{kReadHappyHour, {1}}}},
    {"WriteHappyHour",
     nullptr,
     [](M& m) {
         // The record number, period minus one, leads the write's parameters (0 for period 1), and
         // the read-back asks for that same record with command 62.
         std::vector<std::uint32_t> flags(20, 0);
         flags[2] = 1;  // line 2, period 1
         flags[18] = 1; // line 10, period 1
         flags[3] = 1;  // line 2, period 2: not this period
         return m.WriteHappyHour(1, 1, 1, 1, 0x1FF, 23, 59, 0, 0, flags.data());
     },
     {X{63, {0, 0x10, 0x13, 0x00, 0x07, 0x77, 0xFF}}, X{kReadHappyHour, {0}}},
     [](const S& s) {
         EXPECT_EQ(s.Entry(kReadHappyHour, 0), (Bytes{0x10, 0x13, 0x00, 0x07, 0x77, 0xFF}));
     }},
    {"WriteHappyHourMismatch",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadHappyHour); },
     [](M& m) {
         std::vector<std::uint32_t> flags(20, 0);
         return m.WriteHappyHour(2, 0, 0, 0, 1, 0, 0, 0, 0, flags.data());
     },
     {X{63, {1, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01}}, X{kReadHappyHour, {1}}},
     nullptr,
     0},
    {"HappyHourPeriod3StaysInsideTheTenLines",
     nullptr,
     [](M& m) {
         // Exactly the ten lines' flags: period 3 must not reach past them.
         std::vector<std::uint32_t> flags(20, 1);
         // Period 3 goes to record 2. After the write, the read passes null for every output but
         // enabled and flags. Three exchanges are expected: the write, its read-back and the read.
         EXPECT_EQ(m.WriteHappyHour(3, 0, 0, 1, 0, 0, 0, 0, 0, flags.data()), 1);
         std::uint32_t enabled = 0;
         return m.ReadHappyHour(3, &enabled, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, flags.data());
     },
     {X{63, {2, 0x0F, 0xF8, 0, 0, 0, 0}}, X{kReadHappyHour, {2}}, X{kReadHappyHour, {2}}}},
    {"HappyHourPeriodsOutsideOneToThree",
     nullptr,
     [](M& m) {
         std::vector<std::uint32_t> flags(20, 0);
         std::uint32_t enabled = 0;
         // Periods 0 and 4 are refused before anything is sent: the expected wire is empty and
         // each call returns 0.
         EXPECT_EQ(m.ReadHappyHour(0, &enabled, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, flags.data()),
                   0);
         EXPECT_EQ(m.WriteHappyHour(4, 1, 0, 0, 0, 0, 0, 0, 0, flags.data()), 0);
         return m.WriteHappyHour(0, 1, 0, 0, 0, 0, 0, 0, 0, flags.data());
     },
     {},
     nullptr,
     0},
    {"ReadBonusPolicy",
     [](S& s) {
         s.SetRecord(67, {0, 0x1E, 0x01, 0x2C, 0x03, 0xE8});
     },
     [](M& m) {
         // Byte 1 packs cumulate in bit 4, freq in bits 3 and 2, and enable in bits 1 and 0. 0x1E
         // gives 1, 3 and 2, and the words 0x012C and 0x03E8 give 300 and 1000. The second set of
         // outputs is set to 0. The write below packs 1, 2, 3 as 0x1B, truncates 250.7 and 999.9
         // to 0xFA and 0x03E7, and its last four arguments leave no trace on the wire.
         std::uint32_t cumulate = 0, freq = 0, enable = 0, freqB = 9, enableB = 9;
         float value = 0, max = 0, valueB = 9, maxB = 9;
         const int r = m.ReadBonusPolicy(&cumulate, &freq, &enable, &value, &max, &freqB, &enableB,
                                         &valueB, &maxB);
         EXPECT_EQ(cumulate, 1u);
         EXPECT_EQ(freq, 3u);
         EXPECT_EQ(enable, 2u);
         EXPECT_EQ(value, 300.0f);
         EXPECT_EQ(max, 1000.0f);
         EXPECT_EQ(freqB + enableB, 0u);
         EXPECT_EQ(valueB + maxB, 0.0f);
         return r;
     },
     {X{67, {}}}},
    {"WriteBonusPolicy",
     nullptr,
     [](M& m) { return m.WriteBonusPolicy(1, 2, 3, 250.7f, 999.9f, 1, 1, 1, 1); },
     {X{68, {0, 0x1B, 0x00, 0xFA, 0x03, 0xE7}}, X{67, {}}}},
    {"BonusKeyPolicy",
     [](S& s) {
         s.SetRecord(91, {0, 0x05, 0, 10, 0, 20});
     },
     [](M& m) {
         // The same packing: 0x05 reads as cumulate 0, freq 1 and enable 1. The write packs 1, 0,
         // 1 as 0x11 and truncates 5.5 to 5, then reads the record back.
         std::uint32_t cumulate = 9, freq = 0, enable = 0;
         float value = 0, max = 0;
         EXPECT_EQ(m.ReadBonusKeyPolicy(&cumulate, &freq, &enable, &value, &max), 1);
         EXPECT_EQ(cumulate, 0u);
         EXPECT_EQ(freq, 1u);
         EXPECT_EQ(enable, 1u);
         EXPECT_EQ(value, 10.0f);
         EXPECT_EQ(max, 20.0f);
         return m.WriteBonusKeyPolicy(1, 0, 1, 5.5f, 6.0f);
     },
     {X{91, {}}, X{92, {0, 0x11, 0, 5, 0, 6}}, X{91, {}}}},
    {"ReadExtendedPrice",
     nullptr,
     [](M& m) { return m.ReadExtendedPrice(119); },
     {X{kReadExtendedPrice, {119}}, X{kReadExtendedPrice, {239}}}},
    {"ReadExtendedPriceOnTenLineReader",
     [](S& s) { s.SetExtended(false); },
     [](M& m) { return m.ReadExtendedPrice(119); },
     {X{kReadExtendedPrice, {}}},
     nullptr,
     0},
    {"ReadExtendedPriceBeyondTheLines",
     nullptr,
     [](M& m) { return m.ReadExtendedPrice(120); },
     {},
     nullptr,
     0},
    {"ReadBlackListEntry",
     [](S& s) { s.SetEntryLong(kReadBlackList, 4, 0xDEADBEEF); },
     [](M& m) {
         // The read sends the index as given (4 goes out as 4). The write case below counts
         // positions from 1: position 3 lands in entry 2 with the serial high byte first, and
         // position 0 sends nothing and fails.
         std::uint32_t serial = 0;
         const int r = m.ReadBlackListEntry(4, &serial, 500, 10);
         EXPECT_EQ(serial, 0xDEADBEEFu);
         return r;
     },
     {X{kReadBlackList, {4}}}},
    {"WriteBlackListEntry",
     nullptr,
     [](M& m) { return m.WriteBlackListEntry(3, 0x01020304, 500, 10); },
     {X{61, {2, 1, 2, 3, 4}}, X{kReadBlackList, {2}}},
     [](const S& s) { EXPECT_EQ(s.EntryLong(kReadBlackList, 2), 0x01020304u); }},
    {"WriteBlackListEntryZero",
     nullptr,
     [](M& m) { return m.WriteBlackListEntry(0, 0x01020304, 500, 10); },
     {},
     nullptr,
     0},
    {"DeleteBlackListEntryMovesTheRestDown",
     [](S& s) {
         s.SetBlackList({0xA, 0xB, 0xC, 0xD});
     },
     [](M& m) {
         // Deleting position 2 (0xB) moves 0xC and 0xD down to entries 1 and 2 and zeroes entry 3.
         // Each of these writes is read back.
         const std::uint32_t list[4] = {0xA, 0xB, 0xC, 0xD};
         return m.DeleteBlackListEntry(2, list, 4, 500, 10);
     },
     {X{61, {1, 0, 0, 0, 0xC}}, X{kReadBlackList, {1}}, X{61, {2, 0, 0, 0, 0xD}},
      X{kReadBlackList, {2}}, X{61, {3, 0, 0, 0, 0}}, X{kReadBlackList, {3}}},
     [](const S& s) {
         EXPECT_EQ(s.BlackList(), (std::vector<std::uint32_t>{0xA, 0xC, 0xD}));
     }},
    {"DeleteTheLastBlackListEntry",
     [](S& s) {
         // Deleting the last position only zeroes its entry, so no list of later serials is needed
         // and nullptr is passed.
         s.SetBlackList({0xA, 0xB});
     },
     [](M& m) { return m.DeleteBlackListEntry(2, nullptr, 2, 500, 10); },
     {X{61, {1, 0, 0, 0, 0}}, X{kReadBlackList, {1}}},
     [](const S& s) { EXPECT_EQ(s.BlackList(), (std::vector<std::uint32_t>{0xA})); }},
    {"DeleteBlackListEntryWritesEveryPositionDespiteAMismatch",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadBlackList); },
     [](M& m) {
         // The mismatch on the first read-back does not stop the shifting: all three positions are
         // still written and read back, and only the result reports the failure.
         const std::uint32_t list[3] = {0xA, 0xB, 0xC};
         return m.DeleteBlackListEntry(1, list, 3, 500, 10);
     },
     {X{61, {0, 0, 0, 0, 0xB}}, X{kReadBlackList, {0}}, X{61, {1, 0, 0, 0, 0xC}},
      X{kReadBlackList, {1}}, X{61, {2, 0, 0, 0, 0}}, X{kReadBlackList, {2}}},
     nullptr,
     0},
};

// The cases above run as the LegacyPrices suite through the fixture's table macro.
LEGACY_OPERATION_TABLE(LegacyPrices, kCases);

using LegacyManager = LegacyReaderTest;

TEST_F(LegacyManager, ExtendedPricesRoundTripAllTwoHundredFortyEntries) {
    // 720 exchanges without a retry: every one of them must go through.
    std::vector<PriceLine> lines(kExtendedPriceLines);
    for (int k = 0; k < kExtendedPriceLines; ++k) {
        lines[k] = {double(k), 60000.0 + k};
    }
    ASSERT_EQ(manager.WriteExtendedPrices(lines.data()), 1);
    EXPECT_EQ(sim.EntryWord(kReadExtendedPrice, 119), 119);
    EXPECT_EQ(sim.EntryWord(kReadExtendedPrice, 120), 60000);
    EXPECT_EQ(sim.EntryWord(kReadExtendedPrice, 239), 60119);
    const Wire wire = sim.Exchanges();
    // The 240 entries are each written once with command 89 and read back once, so the last write
    // sits at index 478 and its read-back at 479.
    ASSERT_EQ(wire.size(), 480u); // a write and its read-back per entry
    // 60119 is 0xEAD7, sent high byte first after the entry number.
    EXPECT_EQ(wire[478], (X{89, {239, 0xEA, 0xD7}}));

    sim.ClearExchanges();
    std::vector<PriceLine> back(kExtendedPriceLines);
    ASSERT_EQ(manager.ReadExtendedPrices(back.data()), 1);
    for (int k = 0; k < kExtendedPriceLines; ++k) {
        EXPECT_EQ(back[k].cashPrice, k);
        EXPECT_EQ(back[k].keyPrice, 60000 + k);
    }
    // Reading sends one command 88 per entry, with no checking read.
    EXPECT_EQ(sim.Commands(), Bytes(240, kReadExtendedPrice));
}

TEST_F(LegacyManager, ExtendedPricesStopAtTheFirstFailedCashPrice) {
    // The sixth read (entry 5) goes unanswered, and reading stops there. Entry 5's cash price and
    // every key price, none of which were read yet, come back as 0 over the 3s put in before.
    sim.InjectFault(LegacyFault::Silence, 1, kReadExtendedPrice, 5);
    std::vector<PriceLine> back(kExtendedPriceLines, PriceLine{3, 3});
    EXPECT_EQ(manager.ReadExtendedPrices(back.data()), 0);
    EXPECT_EQ(sim.Exchanges().size(), 6u);
    EXPECT_EQ(back[5].cashPrice, 0);
    EXPECT_EQ(back[0].keyPrice, 0);
}

TEST_F(LegacyManager, PricePeriodBlocksCarryLinesElevenToOneHundredTwenty) {
    // Exactly the 120 lines' flags: lines 121 to 138 of the last blocks are never touched.
    std::vector<std::uint32_t> flags(2 * kExtendedPriceLines, 0);
    flags[2 * (11 - 1)] = 1;      // line 11, period 1: block 0, word 0, bit 0
    flags[2 * (26 - 1)] = 1;      // line 26, period 1: block 0, word 0, bit 15
    flags[2 * (74 - 1)] = 1;      // line 74, period 1: block 0, word 3, bit 15
    flags[2 * (75 - 1) + 1] = 1;  // line 75, period 2: block 3, word 0, bit 0
    flags[2 * (120 - 1) + 1] = 1; // line 120, period 2: block 3, word 2, bit 13
    flags[2 * (5 - 1)] = 1;       // line 5 belongs to the happy-hour records, not here
    ASSERT_EQ(manager.WritePricePeriods(flags.data()), 1);
    EXPECT_EQ(sim.Exchanges(),
              (Wire{X{94, {0, 0x80, 0x01, 0, 0, 0, 0, 0x80, 0x00}}, X{kReadPeriods, {0}},
                    X{94, {1, 0, 0, 0, 0, 0, 0, 0, 0}}, X{kReadPeriods, {1}},
                    X{94, {2, 0, 0, 0, 0, 0, 0, 0, 0}}, X{kReadPeriods, {2}},
                    X{94, {3, 0x00, 0x01, 0, 0, 0x20, 0x00, 0, 0}}, X{kReadPeriods, {3}}}));

    // Reading back a reader whose blocks are full sets lines 11 to 120 and nothing else.
    for (int block = 0; block < 4; ++block) {
        // All 64 bits of every block are set, more than the 110 lines the reading fills.
        sim.SetEntry(kReadPeriods, block, Bytes(8, 0xFF));
    }
    std::vector<std::uint32_t> read(2 * kExtendedPriceLines, 7);
    ASSERT_EQ(manager.ReadPricePeriods(read.data()), 1);
    for (int element = 0; element < 2 * kExtendedPriceLines; ++element) {
        EXPECT_EQ(read[element], element < 20 ? 7u : 1u) << element;
    }
}

TEST_F(LegacyManager, PricePeriodReadStopsAtTheFirstFailedBlockAndClearsTheRest) {
    for (int block = 0; block < 4; ++block) {
        sim.SetEntry(kReadPeriods, block, Bytes(8, 0xFF));
    }
    sim.InjectFault(LegacyFault::Silence, 1, kReadPeriods, 1);
    std::vector<std::uint32_t> read(2 * kExtendedPriceLines, 7);
    // The read of block 1 fails after block 0 was read. Blocks 1 to 3 are cleared although the
    // reader holds 0xFF there.
    EXPECT_EQ(manager.ReadPricePeriods(read.data()), 0);
    EXPECT_EQ(sim.Exchanges(), (Wire{X{kReadPeriods, {0}}, X{kReadPeriods, {1}}}));
    for (int line = 11; line <= kExtendedPriceLines; ++line) {
        const std::size_t period1 = std::size_t(2 * (line - 1));
        // Block 0 (period 1 of lines 11-74) came from the reader; nothing else did.
        EXPECT_EQ(read[period1], line <= 74 ? 1u : 0u) << line;
        EXPECT_EQ(read[period1 + 1], 0u) << line;
    }
    EXPECT_EQ(read[0], 7u); // lines 1-10 belong to the happy-hour records
}

TEST_F(LegacyManager, PricePeriodWriteStopsAtTheFirstMismatchedBlock) {
    // The read-back of block 1 mismatches, so no write of block 2 or 3 is sent, and the result is
    // 0.
    sim.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadPeriods, 1);
    std::vector<std::uint32_t> flags(2 * kExtendedPriceLines, 1);
    EXPECT_EQ(manager.WritePricePeriods(flags.data()), 0);
    EXPECT_EQ(sim.Commands(), (Bytes{94, kReadPeriods, 94, kReadPeriods}));
}

} // namespace
