// The "demo" option: a reader that has been in service for a while, so that a new user sees
// real figures on every audit page, a base value and a black list with a few keys.
#include "keysystem_legacy/legacy_reader_sim.h"

namespace devsim {
namespace {

// Read commands of the tables and records the figures live under.
constexpr std::uint8_t kBaseValue = 23;
constexpr std::uint8_t kPrices = 27; // cash 0-9, key 10-19
constexpr std::uint8_t kNoteValues = 33;
constexpr std::uint8_t kCoinValues = 35;
constexpr std::uint8_t kPartialCounters = 43;
constexpr std::uint8_t kTotalCounters = 46;
constexpr std::uint8_t kProductSales = 49; // cash 0-9, key 10-19
constexpr std::uint8_t kNoteCounters = 52;
constexpr std::uint8_t kCoinCounters = 55;
constexpr std::uint8_t kHappyHourCounters = 64; // entries 1 and 2
constexpr std::uint8_t kBailCounters = 85;      // total (4 bytes), keys (2 bytes)
constexpr std::uint8_t kExtendedPrices = 88;    // cash 0-119, key 120-239
constexpr std::uint8_t kExtendedSales = 90;     // cash 0-119, key 120-239
// Reset-date records.
constexpr std::uint8_t kResetDates[] = {44, 47, 50, 53, 56, 65, 86};

} // namespace

void LegacyReaderSim::SeedDemo() {
    // A reader in service has a base value: one cent at the currency's two decimals.
    SetWord(kBaseValue, 1);
    const std::uint32_t partial[] = {12500, 8340, 20000, 15760, 23120, 0, 420, 300, 250, 1800, 0};
    for (int i = 0; i < 11; ++i) {
        SetEntryLong(kPartialCounters, i, partial[i]);
        SetEntryLong(kTotalCounters, i, partial[i] * 33 + 700);
    }
    SetEntryLong(kHappyHourCounters, 1, 3450);
    SetEntryLong(kHappyHourCounters, 2, 1290);
    SetRecord(kBailCounters, {0, 0, 0x61, 0xA8, 0, 12}); // 25000, 12 keys
    const std::uint16_t notes[] = {500, 1000, 2000};
    const std::uint16_t noteCounts[] = {14, 6, 2};
    for (int i = 0; i < 3; ++i) {
        SetEntryWord(kNoteValues, i, notes[i]);
        SetEntryWord(kNoteCounters, i, noteCounts[i]);
    }
    const std::uint16_t coins[] = {5, 10, 20, 50, 100, 200};
    const std::uint16_t coinCounts[] = {40, 65, 38, 22, 17, 9};
    for (int i = 0; i < 6; ++i) {
        SetEntryWord(kCoinValues, i, coins[i]);
        SetEntryWord(kCoinCounters, i, coinCounts[i]);
    }
    for (int line = 0; line < 10; ++line) {
        SetEntryWord(kPrices, line, static_cast<std::uint16_t>(100 + 10 * line));
        SetEntryWord(kPrices, 10 + line, static_cast<std::uint16_t>(90 + 10 * line));
        SetEntryWord(kProductSales, line, static_cast<std::uint16_t>(30 - 3 * line));
        SetEntryWord(kProductSales, 10 + line, static_cast<std::uint16_t>(12 + 2 * line));
    }
    for (int line = 0; line < 120; line += 7) {
        SetEntryWord(kExtendedPrices, line, static_cast<std::uint16_t>(100 + line));
        SetEntryWord(kExtendedPrices, 120 + line, static_cast<std::uint16_t>(90 + line));
        SetEntryWord(kExtendedSales, line, static_cast<std::uint16_t>(1 + line % 13));
        SetEntryWord(kExtendedSales, 120 + line, static_cast<std::uint16_t>(2 + line % 5));
    }
    const Date clock = Clock();
    for (std::uint8_t record : kResetDates) {
        SetRecord(record, Bytes(clock.begin(), clock.end()));
    }
    SetBlackList({100234, 100871, 2147483650u, 305517});
}

} // namespace devsim
