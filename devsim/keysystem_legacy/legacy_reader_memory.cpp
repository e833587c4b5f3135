/*
 * Simulates a reader's stored state and applies each command's action to it. The state is
 * fixed-length records filed under the code of the command that reads them, tables of entries
 * created on first use, a clock that runs on from the moment it was set, and an optional key field
 * of eight banks. Execute is the one entry point for a complete command. It dispatches on the
 * command table's action, and every length and table size comes from that table through Info. Key
 * reads and stored half writes also feed CountTowardsSwap, so a scheduled key swap happens after
 * the given number of events.
 */
#include "keysystem_legacy/legacy_reader_memory.h"

#include <stdexcept>

#include "keysystem_keys/transponder_key.h"

namespace devsim {
namespace {

using Bytes = LegacyReaderMemory::Bytes;
using Date = LegacyReaderMemory::Date;
using namespace std::chrono;

constexpr std::int64_t kSecondsPerDay = 86400;
const sys_days kEpoch2000 = sys_days{year{2000} / January / 1};

// Converts date bytes {second, minute, hour, day, month, year - 2000} to seconds since 2000-01-01
// 00:00, or nullopt for an impossible calendar date or an hour, minute or second out of range. For
// example {30,15,10,2,1,0} gives 1 day, so 86400 + 36000 + 900 + 30 = 123330. It indexes six bytes
// without checking the size.
std::optional<std::int64_t> DateSeconds(const Bytes& d) {
    const year_month_day date{year{2000 + d[5]}, month{d[4]}, day{d[3]}};
    if (!date.ok() || d[2] > 23 || d[1] > 59 || d[0] > 59) {
        return std::nullopt;
    }
    return (sys_days{date} - kEpoch2000).count() * kSecondsPerDay + d[2] * 3600 + d[1] * 60 + d[0];
}

// Inverse of DateSeconds for a non-negative count: 123330 splits into day 1 and rest 37 * 1000 +
// 330, which gives 10:15:30 on day 2, month 1, year byte 0.
Date SecondsDate(std::int64_t seconds) {
    const std::int64_t days = seconds / kSecondsPerDay;
    const std::int64_t rest = seconds % kSecondsPerDay;
    const year_month_day date{kEpoch2000 + sys_days::duration{days}};
    return {std::uint8_t(rest % 60),
            std::uint8_t(rest / 60 % 60),
            std::uint8_t(rest / 3600),
            std::uint8_t(unsigned(date.day())),
            std::uint8_t(unsigned(date.month())),
            std::uint8_t(int(date.year()) - 2000)};
}

// Every record, entry and table access goes through here, so an unlisted command code throws
// invalid_argument instead of being read as empty.
const LegacyCommandInfo& Info(std::uint8_t code) {
    const LegacyCommandInfo* info = FindLegacyCommand(code);
    if (info == nullptr) {
        throw std::invalid_argument("no such reader command");
    }
    return *info;
}

} // namespace

// The clock is set first because Initialise stamps the date records with Clock(). The identity
// record is set before Initialise because Initialise keeps record 1.
LegacyReaderMemory::LegacyReaderMemory() {
    SetClock({0, 0, 12, 1, 1, 26});
    // Mode 0, firmware 2, bugfix 50 (a 120-line reader), released 10 May 2024.
    SetRecord(1, {0, 2, 50, 0x30, 0xAA});
    Initialise();
}

// The identity is snapshotted before the clear, since clearing drops it. Every other unset record
// then reads as zeros, and tables are rebuilt zeroed on their next access. The key, the extended
// flag and the counters are left alone.
void LegacyReaderMemory::Initialise() {
    const Bytes identity = Record(1);
    records_.clear();
    tables_.clear();
    records_[1] = identity;
    SetRecord(9, {0x00, 0x12, 0xD6, 0x87}); // reader serial 1234567
    SetRecord(11, {0, 1});                  // operator
    SetRecord(13, {0, 2});                  // location
    SetRecord(15, {0, 3});                  // machine
    SetRecord(21, {0, 2});                  // currency 0 with 2 decimals
    SetRecord(25, {0x00, 0x04});            // price management 1
    SetRecord(79, {0x19, 0x78});            // ISO 978
    const Date now = Clock();
    // Each of these records is stamped with the current clock. SetRecord throws unless their reply
    // length is six.
    for (std::uint8_t dateCommand : {44, 47, 50, 53, 56, 65, 86}) {
        SetRecord(dateCommand, Bytes(now.begin(), now.end()));
    }
}

// Only events of the scheduled kind count. When the count reaches zero (or is already at or below
// it), the field takes `next`, which may be no key. The swap is then dropped, so it fires only
// once. With a count of 2, the second matching event swaps.
void LegacyReaderMemory::CountTowardsSwap(KeySwap::After event) {
    if (keySwap && keySwap->after == event && --keySwap->count <= 0) {
        key = keySwap->next;
        keySwap.reset();
    }
}

int LegacyReaderMemory::ApplyConfigurationKey() {
    if (!key) {
        return -1;
    }
    // The callback tells the key parser each command's parameter count, with nullopt for a code
    // the table lacks.
    const auto records = ConfigurationRecords(*key, [](std::uint8_t code) {
        const LegacyCommandInfo* info = FindLegacyCommand(code);
        return info != nullptr ? std::optional<std::size_t>(info->params) : std::nullopt;
    });
    int done = 0;
    // Records run in order. The loop stops at the first extended-only command on a non-extended
    // reader, or at the first one Execute answers with silence. A refused status {1} still counts
    // as done, because only the absence of a reply stops the loop.
    for (const KeyRecord& r : records) {
        const LegacyCommandInfo& info = Info(r.command);
        if (info.extendedOnly && !extended) {
            break;
        }
        if (!Execute(info, r.params)) {
            break;
        }
        ++done;
    }
    return done;
}

Bytes LegacyReaderMemory::Record(std::uint8_t readCommand) const {
    const auto it = records_.find(readCommand);
    // An unset record reads as zeros of the command's reply length. Only then is the table
    // consulted, so an unlisted code throws here.
    return it != records_.end() ? it->second : Bytes(Info(readCommand).replyLength, 0);
}

void LegacyReaderMemory::SetRecord(std::uint8_t readCommand, const Bytes& bytes) {
    if (bytes.size() != Info(readCommand).replyLength) {
        throw std::invalid_argument("record of the wrong length");
    }
    records_[readCommand] = bytes;
}

// A table is created on first access with the table's entry count, each entry zero-filled to the
// reply length. The returned reference stays valid, since std::map inserts don't move existing
// elements.
std::vector<Bytes>& LegacyReaderMemory::Table(std::uint8_t readCommand) {
    auto it = tables_.find(readCommand);
    if (it == tables_.end()) {
        const LegacyCommandInfo& info = Info(readCommand);
        it = tables_.emplace(readCommand, std::vector<Bytes>(info.entries, Bytes(info.replyLength)))
                 .first;
    }
    return it->second;
}

Bytes LegacyReaderMemory::Entry(std::uint8_t readCommand, int index) const {
    // const_cast is needed because reading may create the table. at() throws out_of_range for any
    // bad index; a negative one converts to a huge size_t.
    return const_cast<LegacyReaderMemory*>(this)->Table(readCommand).at(std::size_t(index));
}

void LegacyReaderMemory::SetEntry(std::uint8_t readCommand, int index, const Bytes& bytes) {
    Bytes& entry = Table(readCommand).at(std::size_t(index));
    if (bytes.size() != entry.size()) {
        throw std::invalid_argument("entry of the wrong length");
    }
    entry = bytes;
}

// The set instant's seconds plus the whole seconds elapsed on the steady clock, which wall-clock
// changes on the host don't affect. For example, reading 90.7 s after setting 123330 gives 123420,
// which is 10:17:00 on day 2.
Date LegacyReaderMemory::Clock() const {
    const auto elapsed = duration_cast<seconds>(steady_clock::now() - clockSetAt_).count();
    return SecondsDate(clockSeconds_ + elapsed);
}

// Unlike a clock write over the wire, this ignores clockWriteOffset.
void LegacyReaderMemory::SetClock(const Date& date) {
    const auto seconds = DateSeconds(Bytes(date.begin(), date.end()));
    if (!seconds) {
        throw std::invalid_argument("not a date");
    }
    clockSeconds_ = *seconds;
    clockSetAt_ = steady_clock::now();
}

void LegacyReaderMemory::ResetCounters(std::uint8_t resetCommand) {
    // The counters are read two commands before the reset, their date one before.
    const std::uint8_t counters = resetCommand - 2;
    // Erasing the counters makes them read as zeros again, whether they are a table or a single
    // record.
    if (Info(counters).action == LegacyAction::ReadEntry) {
        tables_.erase(counters);
    } else {
        records_.erase(counters);
    }
    if (resetCommand == 51) {
        tables_.erase(90); // the extended sales belong to the product counters too
    }
    const Date now = Clock();
    SetRecord(resetCommand - 1, Bytes(now.begin(), now.end()));
}

// A command with a status reply returns `done` or `refused`. nullopt means the reader stays
// silent.
std::optional<Bytes> LegacyReaderMemory::Execute(const LegacyCommandInfo& info,
                                                 const Bytes& params) {
    const Bytes done{0};
    const Bytes refused{1};
    switch (info.action) {
    case LegacyAction::ReadRecord:
        return Record(info.code);
    case LegacyAction::WriteRecord:
        // A write command's code is one past its read command, so the data is filed under code -
        // 1. SetRecord throws if the parameter count differs from the read reply length.
        SetRecord(info.code - 1, params);
        return done;
    case LegacyAction::ReadEntry:
        // An index past the table gives silence, not the out_of_range that Entry would throw.
        if (params[0] >= info.entries) {
            return std::nullopt;
        }
        return Entry(info.code, params[0]);
    case LegacyAction::WriteEntry:
        if (params[0] >= info.entries) {
            return std::nullopt;
        }
        // The first parameter is the index, and the remaining bytes are the entry.
        SetEntry(info.code - 1, params[0], Bytes(params.begin() + 1, params.end()));
        return done;
    case LegacyAction::ReadClock: {
        const Date now = Clock();
        return Bytes(now.begin(), now.end());
    }
    case LegacyAction::WriteClock: {
        const auto seconds = DateSeconds(params);
        if (!seconds) {
            return refused;
        }
        // The offset applies only to clock writes from the host, so a test can make the written
        // time drift.
        clockSeconds_ = *seconds + clockWriteOffset;
        clockSetAt_ = steady_clock::now();
        return done;
    }
    case LegacyAction::Reset:
    case LegacyAction::ResetBail:
        ResetCounters(info.code);
        return done;
    case LegacyAction::Initialise:
        Initialise();
        ++initialisations;
        return done;
    case LegacyAction::ReadBank:
        // Bank numbers run from 0 to 7.
        if (!key || params[0] > 7) {
            return std::nullopt; // no key in the field: the reader has nothing to say
        }
        {
            Bytes bank((*key)[params[0]].begin(), (*key)[params[0]].end());
            // Only answered reads are counted, and only they count towards a swap.
            ++keyReads;
            CountTowardsSwap(KeySwap::After::Reads);
            return bank;
        }
    case LegacyAction::WriteHalf: {
        // Half h covers bytes 8 * (h % 2) onwards of bank h / 2. For example, half 5 is bytes 8 to
        // 15 of bank 2.
        const int half = params[0];
        if (!key || half > 15) {
            return refused;
        }
        Bytes bytes(params.begin() + 1, params.end());
        // A spoiled half consumes one of its remaining spoils and inverts the first data byte
        // before storing.
        if (auto spoil = spoiledHalves.find(half);
            spoil != spoiledHalves.end() && spoil->second > 0) {
            --spoil->second;
            bytes[0] ^= 0xFF;
        }
        std::copy(bytes.begin(), bytes.end(), (*key)[half / 2].begin() + 8 * (half % 2));
        CountTowardsSwap(KeySwap::After::Writes);
        return done;
    }
    case LegacyAction::InitialiseKey:
        if (!key) {
            return refused;
        }
        // The value is assembled high byte first from parameters 1 to 4, so 01 02 03 04 gives
        // 0x01020304.
        lastKeyInitialisation = KeyInitialisation{
            params[0], std::uint32_t(params[1]) << 24 | std::uint32_t(params[2]) << 16 |
                           std::uint32_t(params[3]) << 8 | params[4]};
        {
            // The key starts anew as the type and serial it is given: every other value
            // cleared, banks 0 and 1 as they were.
            KeyFields fields;
            fields.type = lastKeyInitialisation->keyType;
            fields.serial = lastKeyInitialisation->value;
            const TransponderKey fresh = MakeKey(fields);
            for (int bank = 2; bank < 8; ++bank) {
                (*key)[bank] = fresh[std::size_t(bank)];
            }
        }
        return done;
    }
    // Any action not handled above leaves the reader silent.
    return std::nullopt;
}

} // namespace devsim
