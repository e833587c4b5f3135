// The legacy protocol manager's validator settings and parallel modes against the reader
// simulator: the shared words W31 and W25, coin and note values, line times.
#include "legacy_fixture.h"

using namespace tolvane;

namespace {

using namespace legacy_test;
using X = devsim::LegacyExchange;
using M = CVGLegacyManagerTL;
using S = LegacyReaderSim;

// Read commands of the shared word W31 and of the note and coin value tables; the matching writes
// are 32, 34 and 36.
constexpr std::uint8_t kReadW31 = 31;
constexpr std::uint8_t kReadNoteValue = 33;
constexpr std::uint8_t kReadCoinValue = 35;

// 0xFFFF at index 13 is checked after the write, showing the largest word is stored as is.
const std::vector<std::uint16_t> kCoinValues{5,    10, 20, 50, 100, 200,    500, 1000,
                                             2000, 1,  2,  3,  4,   0xFFFF, 7};
const std::vector<std::uint16_t> kNoteValues{500, 1000, 2000, 5000, 10000, 20000, 50000};
// The last line time, 800, is above 255, so its high byte is not zero.
const std::vector<std::uint16_t> kLineTimes{10, 20, 30, 40, 50, 60, 70, 800};

const OpCase kCases[] = {
    {"ReadValidatorSettings",
     SeedWord(kReadW31, 0x007E),
     [](M& m) {
         // 0x007E decodes as coin output in bits 0-1 (2), coin enable in bit 2, note output in
         // bits 3-4 (3), note enable in bit 5 and key in bit 6. The write case below packs (3, 0,
         // 1, 1, 0) into 0x002B without reading W31 first, so the seeded high byte 0xFF is lost.
         std::uint32_t coinOut = 0, coinEn = 0, noteOut = 0, noteEn = 0, key = 0;
         const int r = m.ReadValidatorSettings(&coinOut, &coinEn, &noteOut, &noteEn, &key);
         EXPECT_EQ(coinOut, 2u);
         EXPECT_EQ(coinEn, 1u);
         EXPECT_EQ(noteOut, 3u);
         EXPECT_EQ(noteEn, 1u);
         EXPECT_EQ(key, 1u);
         return r;
     },
     {X{kReadW31, {}}}},
    {"WriteValidatorSettingsClearsTheHighByte",
     SeedWord(kReadW31, 0xFF00),
     [](M& m) { return m.WriteValidatorSettings(3, 0, 1, 1, 0); },
     {X{32, {0x00, 0x2B}}, X{kReadW31, {}}},
     [](const S& s) { EXPECT_EQ(s.Word(kReadW31), 0x002B); }},
    {"ReadCoinValuesSkipsAfterAFailure",
     [](S& s) {
         s.SetEntryWord(kReadCoinValue, 0, 5);
         s.SetEntryWord(kReadCoinValue, 4, 50);
         // Entry 2's read stays silent once; the manager stops there, so entry 4's 50 is never
         // read, values[4] stays 0 and the result is 0.
         s.InjectFault(LegacyFault::Silence, 1, kReadCoinValue, 2);
     },
     [](M& m) {
         std::uint16_t values[kCoinCount] = {};
         const int r = m.ReadCoinValues(values);
         EXPECT_EQ(values[0], 5);
         EXPECT_EQ(values[4], 0);
         return r;
     },
     {X{kReadCoinValue, {0}}, X{kReadCoinValue, {1}}, X{kReadCoinValue, {2}}},
     nullptr,
     0},
    {"WriteCoinValues", nullptr, [](M& m) { return m.WriteCoinValues(kCoinValues.data()); },
     IndexedWrites(36, kReadCoinValue, kCoinValues),
     [](const S& s) { EXPECT_EQ(s.EntryWord(kReadCoinValue, 13), 0xFFFF); }},
    {"ReadNoteValues",
     [](S& s) {
         for (int i = 0; i < kNoteCount; ++i) {
             s.SetEntryWord(kReadNoteValue, i, kNoteValues[std::size_t(i)]);
         }
     },
     [](M& m) {
         std::uint16_t values[kNoteCount] = {};
         const int r = m.ReadNoteValues(values);
         EXPECT_EQ(std::vector<std::uint16_t>(values, values + kNoteCount), kNoteValues);
         return r;
     },
     IndexedReads(kReadNoteValue, 0, kNoteCount)},
    {"WriteNoteValues", nullptr, [](M& m) { return m.WriteNoteValues(kNoteValues.data()); },
     IndexedWrites(34, kReadNoteValue, kNoteValues)},
    {"ReadParallelMonoSettings",
     [](S& s) {
         // 0x01B8 gives mode 3 from bits 3-4, bit 5 as both reset type and enabling, button from
         // bit 6 (0), reset level from bit 7 and count-down from bit 8.
         s.SetWord(kReadW31, 0x01B8);
         s.SetEntryWord(kReadNoteValue, 0, 11);
         s.SetEntryWord(kReadNoteValue, 1, 22);
         s.SetEntryWord(kReadNoteValue, 2, 33);
     },
     [](M& m) {
         // button starts at 9 so its 0 shows it is written.
         std::uint32_t mode = 0, resetType = 0, enabling = 0, resetLevel = 0, button = 9,
                       countDown = 0;
         std::uint16_t resetDelay = 0, impulse = 0, timer = 0;
         const int r =
             m.ReadParallelMonoSettings(&mode, &resetType, &enabling, &resetLevel, &button,
                                        &countDown, &resetDelay, &impulse, &timer);
         // The write cases below keep W31 bits 0-2 and 9-11 and clear bits 3-8 and 12-15 before
         // setting them, so 0xFE07 with mode 1 becomes 0x0EEF; with mode 0 the reset type goes to
         // bit 5, with any other mode the enabling does.
         EXPECT_EQ(mode, 3u);
         EXPECT_EQ(resetType, 1u);
         EXPECT_EQ(enabling, 1u);
         EXPECT_EQ(resetLevel, 1u);
         EXPECT_EQ(button, 0u);
         EXPECT_EQ(countDown, 1u);
         // Note table entries 0, 1 and 2 hold impulse, reset delay and timer, in that order, not
         // the argument order.
         EXPECT_EQ(impulse, 11);
         EXPECT_EQ(resetDelay, 22);
         EXPECT_EQ(timer, 33);
         return r;
     },
     {X{kReadW31, {}}, X{kReadNoteValue, {0}}, X{kReadNoteValue, {1}}, X{kReadNoteValue, {2}}}},
    {"WriteParallelMonoSettings",
     SeedWord(kReadW31, 0xFE07),
     [](M& m) { return m.WriteParallelMonoSettings(1, 0, 1, 1, 1, 0, 500, 100, 60); },
     {X{kReadW31, {}}, X{32, {0x0E, 0xEF}}, X{kReadW31, {}}, X{34, {0, 0, 100}},
      X{kReadNoteValue, {0}}, X{34, {1, 0x01, 0xF4}}, X{kReadNoteValue, {1}}, X{34, {2, 0, 60}},
      X{kReadNoteValue, {2}}}},
    {"WriteParallelMonoSettingsModeZeroTakesTheResetType",
     SeedWord(kReadW31, 0x0000),
     [](M& m) { return m.WriteParallelMonoSettings(0, 1, 0, 0, 0, 1, 0, 0, 0); },
     {X{kReadW31, {}}, X{32, {0x01, 0x20}}, X{kReadW31, {}}, X{34, {0, 0, 0}},
      X{kReadNoteValue, {0}}, X{34, {1, 0, 0}}, X{kReadNoteValue, {1}}, X{34, {2, 0, 0}},
      X{kReadNoteValue, {2}}}},
    {"WriteParallelMonoSettingsAnyNonzeroModeTakesTheEnabling",
     SeedWord(kReadW31, 0x0000),
     // Mode 4 has no room in bits 3-4, yet it is a mode: bit 5 is the enabling (0).
     [](M& m) { return m.WriteParallelMonoSettings(4, 1, 0, 0, 0, 0, 0, 0, 0); },
     {X{kReadW31, {}}, X{32, {0x00, 0x00}}, X{kReadW31, {}}, X{34, {0, 0, 0}},
      X{kReadNoteValue, {0}}, X{34, {1, 0, 0}}, X{kReadNoteValue, {1}}, X{34, {2, 0, 0}},
      X{kReadNoteValue, {2}}}},
    {"WriteCoinValidatorSettings",
     SeedWord(kReadW31, 0xFFF8),
     [](M& m) { return m.WriteCoinValidatorSettings(1, 2); },
     {X{kReadW31, {}}, X{32, {0xFF, 0xFE}}, X{kReadW31, {}}}},
    {"ReadCoinValidatorSettings",
     SeedWord(kReadW31, 0x0005),
     [](M& m) {
         // The coin validator uses W31 bits 0-2 as ReadValidatorSettings does: output 1 from bits
         // 0-1, enable from bit 2; the write case above put (1, 2) over 0xFFF8 as 0xFFFE.
         std::uint32_t enable = 0, output = 0;
         const int r = m.ReadCoinValidatorSettings(&enable, &output);
         EXPECT_EQ(enable, 1u);
         EXPECT_EQ(output, 1u);
         return r;
     },
     {X{kReadW31, {}}}},
    {"WriteParallelMonoMaxCash",
     nullptr,
     [](M& m) { return m.WriteParallelMonoMaxCash(1234); },
     {X{28, {1, 0x04, 0xD2}}, X{27, {1}}}},
    {"ReadParallelMonoMaxCash",
     [](S& s) { s.SetEntryWord(27, 1, 4321); },
     [](M& m) {
         // Max cash is entry 1 of table 27, written through 28 with the index first, as 1234 went
         // as {1, 0x04, 0xD2}.
         std::uint16_t max = 0;
         const int r = m.ReadParallelMonoMaxCash(&max);
         EXPECT_EQ(max, 4321);
         return r;
     },
     {X{27, {1}}}},
    {"WriteParallelMonoPrice",
     nullptr,
     [](M& m) {
         const PriceLine price{150.9, 120};
         return m.WriteParallelMonoPrice(&price);
     },
     {X{28, {0, 0, 150}}, X{27, {0}}, X{28, {10, 0, 120}}, X{27, {10}}}},
    {"WriteParallelMonoPriceWritesTheKeyPriceAfterAFailure",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, 27); },
     [](M& m) {
         // The first read-back on 27 mismatches; the key price on entry 10 is still written but
         // not read back, and the result is 0.
         const PriceLine price{150, 120};
         return m.WriteParallelMonoPrice(&price);
     },
     {X{28, {0, 0, 150}}, X{27, {0}}, X{28, {10, 0, 120}}},
     nullptr,
     0},
    {"ReadParallelMonoPrice",
     [](S& s) {
         s.SetEntryWord(27, 0, 150);
         s.SetEntryWord(27, 10, 120);
     },
     [](M& m) {
         // Cash price is entry 0 and key price entry 10 of table 27; the write case above cut
         // 150.9 to 150.
         PriceLine price;
         const int r = m.ReadParallelMonoPrice(&price);
         EXPECT_EQ(price.cashPrice, 150);
         EXPECT_EQ(price.keyPrice, 120);
         return r;
     },
     {X{27, {0}}, X{27, {10}}}},
    {"WriteParallelMultiSettings", SeedWord(25, 0xE073),
     [](M& m) { return m.WriteParallelMultiSettings(1, 600, 0, 1, 1, 0, 1, kLineTimes.data()); },
     [] {
         Wire w{X{25, {}}, X{26, {0xFA, 0xFF}}, X{25, {}}, X{24, {0x02, 0x58}}, X{23, {}}};
         const Wire times = IndexedWrites(82, 81, kLineTimes);
         w.insert(w.end(), times.begin(), times.end());
         return w;
     }()},
    {"WriteParallelMultiSettingsStopsAtAFailedLineTime",
     [](S& s) { s.InjectFault(LegacyFault::ReadBackMismatch, 1, 81, 1); },
     [](M& m) { return m.WriteParallelMultiSettings(0, 0, 0, 0, 0, 0, 0, kLineTimes.data()); },
     {X{25, {}}, X{26, {0x00, 0x0C}}, X{25, {}}, X{24, {0, 0}}, X{23, {}}, X{82, {0, 0, 10}},
      X{81, {0}}, X{82, {1, 0, 20}}, X{81, {1}}},
     nullptr,
     0},
    {"ReadParallelMultiSettings",
     [](S& s) {
         // The read takes word 25, word 23 as the reset time, then table 81 entries 0-7.
         s.SetWord(25, 0x1580);
         s.SetWord(23, 600);
         for (int slot = 0; slot < 8; ++slot) {
             s.SetEntryWord(81, slot, kLineTimes[std::size_t(slot)]);
         }
     },
     [](M& m) {
         // resetLevel and outputLevel start at 9 so their 0 shows they are written.
         std::uint32_t mode = 0, resetMode = 0, resetLevel = 9, outputLevel = 9, button = 0,
                       timer = 0;
         std::uint16_t resetTime = 0;
         std::uint16_t times[kParallelLineTimes] = {};
         const int r = m.ReadParallelMultiSettings(&mode, &resetTime, &resetMode, &resetLevel,
                                                   &outputLevel, &button, &timer, times);
         EXPECT_EQ(mode, 1u);
         EXPECT_EQ(resetTime, 600);
         EXPECT_EQ(resetMode, 1u);
         EXPECT_EQ(resetLevel, 0u);
         EXPECT_EQ(outputLevel, 0u);
         EXPECT_EQ(button, 1u);
         EXPECT_EQ(timer, 1u);
         EXPECT_EQ(std::vector<std::uint16_t>(times, times + 8), kLineTimes);
         return r;
     },
     {X{25, {}}, X{23, {}}, X{81, {0}}, X{81, {1}}, X{81, {2}}, X{81, {3}}, X{81, {4}}, X{81, {5}},
      X{81, {6}}, X{81, {7}}}},
    {"WriteParallelMonoOptions",
     SeedWord(kReadW31, 0x043F),
     [](M& m) { return m.WriteParallelMonoOptions(1, 0, 1); },
     {X{kReadW31, {}}, X{32, {0x0A, 0x3F}}, X{kReadW31, {}}}},
    {"ReadParallelMonoOptions",
     SeedWord(kReadW31, 0x0C00),
     [](M& m) {
         // Options are W31 bits 9, 10 and 11, the bits WriteParallelMonoSettings keeps: 0x0C00
         // gives 0, 1, 1, and writing (1, 0, 1) over 0x043F gives 0x0A3F.
         std::uint32_t a = 9, b = 0, c = 0;
         const int r = m.ReadParallelMonoOptions(&a, &b, &c);
         EXPECT_EQ(a, 0u);
         EXPECT_EQ(b, 1u);
         EXPECT_EQ(c, 1u);
         return r;
     },
     {X{kReadW31, {}}}},
};

LEGACY_OPERATION_TABLE(LegacyValidators, kCases);

} // namespace
