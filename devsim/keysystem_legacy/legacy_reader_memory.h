// The memory of a simulated legacy key-system reader and what each command does to it.
// Settings and records are kept as the bytes the reader sends, under the code of the command
// that reads them; indexed tables likewise, one entry per index. Not thread-safe: the
// simulator guards it.
#pragma once

#include "keysystem_legacy/legacy_command_table.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace devsim {

class LegacyReaderMemory {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Bank = std::array<std::uint8_t, 16>;
    using KeyBanks = std::array<Bank, 8>;     // wire order
    using Date = std::array<std::uint8_t, 6>; // second, minute, hour, day, month, year - 2000

    struct KeyInitialisation {
        std::uint8_t keyType;
        std::uint32_t value;
    };

    LegacyReaderMemory();

    // What the reader answers to a complete command: the reply's data bytes, or for a
    // command with a status reply the status byte; nothing when the reader stays silent.
    std::optional<Bytes> Execute(const LegacyCommandInfo& info, const Bytes& params);

    // The record read by `readCommand` (zeros until set); setting one checks its length.
    Bytes Record(std::uint8_t readCommand) const;
    void SetRecord(std::uint8_t readCommand, const Bytes& bytes);
    // Entry `index` of the table read by `readCommand`.
    Bytes Entry(std::uint8_t readCommand, int index) const;
    void SetEntry(std::uint8_t readCommand, int index, const Bytes& bytes);

    // The running clock.
    Date Clock() const;
    void SetClock(const Date& date);

    // Back to the settings of a freshly initialised reader; identity, kind and key stay.
    void Initialise();
    // Carries out the configuration records of the key in the field; how many (-1: no key).
    int ApplyConfigurationKey();

    bool extended = true; // a 120-line reader: commands 88 to 94 exist
    // The clock keeps the written time plus this many seconds.
    int clockWriteOffset = 0;
    std::optional<KeyBanks> key;
    std::optional<KeyInitialisation> lastKeyInitialisation;
    int initialisations = 0;
    // Half-bank writes still to be stored wrongly, by half number.
    std::map<int, int> spoiledHalves;
    // A key swapped by hand during a write: once `count` more events of its kind have been
    // carried out, the field holds `next` (none: the key was taken out).
    struct KeySwap {
        enum class After {
            Writes,    // stored half-bank writes
            Reads,     // bank reads answered
            Exchanges, // exchanges of any command carried out (CountExchange)
        };
        int count = 0;
        std::optional<KeyBanks> next;
        After after = After::Writes;
    };
    // Notes one event of that kind; the swap counted in it happens at its last.
    void CountTowardsSwap(KeySwap::After event);
    int keyReads = 0; // bank reads answered
    std::optional<KeySwap> keySwap;

private:
    std::vector<Bytes>& Table(std::uint8_t readCommand);
    void ResetCounters(std::uint8_t resetCommand);

    std::map<std::uint8_t, Bytes> records_;
    std::map<std::uint8_t, std::vector<Bytes>> tables_;
    std::int64_t clockSeconds_ = 0; // since 2000-01-01, when the clock was last set
    std::chrono::steady_clock::time_point clockSetAt_;
};

} // namespace devsim
