// Audit counters, their reset dates and resets, and the black list.
#include "protocol/VGLegacyManagerCore.h"

#include <platform/sync.h>

#include <algorithm>

namespace tolvane {

using namespace legacy_cmd;
using namespace legacy_manager;

namespace {

// Where the reader's eleven counters go among the audit page's fourteen; positions 6, 11
// and 14 (1-based) exist only on the ModBus readers.
constexpr int kCounterPositions[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12};
// The product sales command lists cash lines first and key lines after them, so the key lines
// start at index 10.
constexpr int kSalesLines = 10;

} // namespace

// Reads eleven 4-byte counters with one indexed read each (index k = 0 to 10) and stores each at
// kCounterPositions[k]. The fill zeroes the positions the reader does not supply, so `counters`
// must hold kCounterCount values, which must exceed 12. A null array returns 0 without touching
// the port.
int CVGLegacyManagerTL::ReadCounterSet(std::uint8_t command, std::uint32_t* counters) {
    if (counters == nullptr) {
        return 0;
    }
    return Locked([&] {
        std::fill_n(counters, kCounterCount, 0u);
        for (std::size_t k = 0; k < std::size(kCounterPositions); ++k) {
            std::uint8_t r[4] = {};
            // A failed read stops the loop: counters read so far stay, and the rest remain 0.
            if (!ReadAt(command, static_cast<std::uint8_t>(k), r, 4)) {
                return false;
            }
            // Long reads big-endian: bytes 00 00 01 02 give 258.
            counters[kCounterPositions[k]] = Long(r);
        }
        return true;
    });
}

// The six reply bytes come in the order second, minute, hour, day, month, year. They are handed to
// Put even when the read fails, from a buffer that starts zeroed.
int CVGLegacyManagerTL::ReadDate(std::uint8_t command, std::uint8_t* second, std::uint8_t* minute,
                                 std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                 std::uint8_t* year) {
    return Locked([&] {
        std::uint8_t r[6] = {};
        const bool ok = Read(command, r, 6);
        Put(second, r[0]);
        Put(minute, r[1]);
        Put(hour, r[2]);
        Put(day, r[3]);
        Put(month, r[4]);
        Put(year, r[5]);
        return ok;
    });
}

// A status-only write without parameters, under the lock with the port's current time-outs. The
// happy-hour, coin, note and product resets use it and ignore their time-out arguments.
int CVGLegacyManagerTL::Reset(std::uint8_t command) {
    return Locked([&] { return WriteWithStatus(command, nullptr, 0); });
}

int CVGLegacyManagerTL::ReadPartialCounters(std::uint32_t* counters) {
    return ReadCounterSet(kReadPartialCounter, counters);
}

int CVGLegacyManagerTL::ReadPartialResetDate(std::uint8_t* second, std::uint8_t* minute,
                                             std::uint8_t* hour, std::uint8_t* day,
                                             std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadPartialResetDate, second, minute, hour, day, month, year);
}

// The partial and total resets use LockedWaiting instead. `timeoutMs` bounds the wait for the
// whole reply and `stepMs` the gap between bytes, and the rest time-outs are set again afterwards.
int CVGLegacyManagerTL::ResetPartialCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return LockedWaiting(timeoutMs, stepMs,
                         [&] { return WriteWithStatus(kResetPartial, nullptr, 0); });
}

int CVGLegacyManagerTL::ReadTotalCounters(std::uint32_t* counters) {
    return ReadCounterSet(kReadTotalCounter, counters);
}

int CVGLegacyManagerTL::ReadTotalResetDate(std::uint8_t* second, std::uint8_t* minute,
                                           std::uint8_t* hour, std::uint8_t* day,
                                           std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadTotalResetDate, second, minute, hour, day, month, year);
}

int CVGLegacyManagerTL::ResetTotalCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return LockedWaiting(timeoutMs, stepMs,
                         [&] { return WriteWithStatus(kResetTotal, nullptr, 0); });
}

// The 6-byte reply is a 4-byte total followed by a 2-byte key count, both big-endian. For example,
// 00 00 00 64 00 03 gives a total of 100 and 3 keys.
int CVGLegacyManagerTL::ReadBailCounters(std::uint32_t* bailTotal, std::uint16_t* keyCount) {
    return Locked([&] {
        std::uint8_t r[6] = {};
        const bool ok = Read(kReadBailCounters, r, 6);
        Put(bailTotal, Long(r));
        Put(keyCount, Word(r + 4));
        return ok;
    });
}

int CVGLegacyManagerTL::ReadBailResetDate(std::uint8_t* second, std::uint8_t* minute,
                                          std::uint8_t* hour, std::uint8_t* day,
                                          std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadBailResetDate, second, minute, hour, day, month, year);
}

// This reset reads one byte in reply to kResetBail instead of a status write. It succeeds only
// when the read works and that byte is 0; the 0xFF start keeps an unfilled byte from counting as
// success.
int CVGLegacyManagerTL::ResetBailCounters(std::uint32_t, std::uint32_t) {
    return Locked([&] {
        std::uint8_t done = 0xFF;
        return Read(kResetBail, &done, 1) && done == 0;
    });
}

// The two periods are read at indices 1 and 2 under one lock. The second read is skipped when the
// first fails, but both outputs are still written.
int CVGLegacyManagerTL::ReadHappyHourCounters(std::uint32_t* period1, std::uint32_t* period2) {
    return Locked([&] {
        std::uint8_t first[4] = {};
        std::uint8_t second[4] = {};
        const bool ok = ReadAt(kReadHappyHourCounter, 1, first, 4) &&
                        ReadAt(kReadHappyHourCounter, 2, second, 4);
        Put(period1, Long(first));
        Put(period2, Long(second));
        return ok;
    });
}

int CVGLegacyManagerTL::ReadHappyHourResetDate(std::uint8_t* second, std::uint8_t* minute,
                                               std::uint8_t* hour, std::uint8_t* day,
                                               std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadHappyHourResetDate, second, minute, hour, day, month, year);
}

int CVGLegacyManagerTL::ResetHappyHourCounters(std::uint32_t, std::uint32_t) {
    return Reset(kResetHappyHour);
}

int CVGLegacyManagerTL::ReadCoinCounters(std::uint16_t* counters) {
    return ReadCounterRun(kReadCoinCounter, 0, kCoinCount, counters);
}

int CVGLegacyManagerTL::ReadCoinCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                                  std::uint8_t* hour, std::uint8_t* day,
                                                  std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadCoinResetDate, second, minute, hour, day, month, year);
}

int CVGLegacyManagerTL::ResetCoinCounters(std::uint32_t, std::uint32_t) {
    return Reset(kResetCoins);
}

int CVGLegacyManagerTL::ReadNoteCounters(std::uint16_t* counters) {
    return ReadCounterRun(kReadNoteCounter, 0, kNoteCount, counters);
}

int CVGLegacyManagerTL::ReadNoteCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                                  std::uint8_t* hour, std::uint8_t* day,
                                                  std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadNoteResetDate, second, minute, hour, day, month, year);
}

int CVGLegacyManagerTL::ResetNoteCounters(std::uint32_t, std::uint32_t) {
    return Reset(kResetNotes);
}

// Reads `count` 16-bit values at reader indices `first` to `first + count - 1` into counters[0]
// onwards. A null array returns 0 before locking.
int CVGLegacyManagerTL::ReadCounterRun(std::uint8_t command, int first, int count,
                                       std::uint16_t* counters) {
    if (counters == nullptr) {
        return 0;
    }
    return Locked(
        [&] { return ReadIndexedWords(command, first, count, OnFailure::ReadAll, counters); });
}

int CVGLegacyManagerTL::ReadCashSalesByProduct(std::uint16_t* sales) {
    return ReadCounterRun(kReadProductSales, 0, kSalesLines, sales);
}

// This reads indices 10 to 19, yet the values still land in sales[0] to sales[9].
int CVGLegacyManagerTL::ReadKeySalesByProduct(std::uint16_t* sales) {
    return ReadCounterRun(kReadProductSales, kSalesLines, kSalesLines, sales);
}

int CVGLegacyManagerTL::ReadProductCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                                     std::uint8_t* hour, std::uint8_t* day,
                                                     std::uint8_t* month, std::uint8_t* year) {
    return ReadDate(kReadProductResetDate, second, minute, hour, day, month, year);
}

int CVGLegacyManagerTL::ResetProductCounters(std::uint32_t, std::uint32_t) {
    return Reset(kResetProduct);
}

int CVGLegacyManagerTL::ReadKeySalesByProductExtended(std::uint16_t* sales) {
    // The extended key lines follow the extended cash lines, so they start at index
    // kExtendedPriceLines.
    return ReadCounterRun(kReadExtendedSales, kExtendedPriceLines, kExtendedPriceLines, sales);
}

int CVGLegacyManagerTL::ReadCashSalesByProductExtended(std::uint16_t* sales) {
    return ReadCounterRun(kReadExtendedSales, 0, kExtendedPriceLines, sales);
}

// ---- Black list ----

bool CVGLegacyManagerTL::WriteBlackListSlot(std::uint8_t position, std::uint32_t serial) {
    // The parameters are the 0-based slot followed by the serial in big-endian order. Serial
    // 0x01020304 in slot 2 gives 02 01 02 03 04.
    std::uint8_t params[5] = {position};
    PutLong(params + 1, serial);
    std::uint8_t status = 0;
    if (!Write(kWriteBlackList, params, 5, status)) {
        return false;
    }
    // After the pause the slot is read back, and the write counts only when the same serial is
    // returned.
    platform::Sleep(kVerifyPauseMs);
    std::uint8_t back[4] = {};
    return ReadAt(kReadBlackList, position, back, 4) && Long(back) == serial;
}

int CVGLegacyManagerTL::ReadBlackListEntry(std::uint8_t entry, std::uint32_t* serial, std::uint32_t,
                                           std::uint32_t) {
    return Locked([&] {
        std::uint8_t r[4] = {};
        // `entry` goes to the reader unchanged as the read index.
        const bool ok = ReadAt(kReadBlackList, entry, r, 4);
        Put(serial, Long(r));
        return ok;
    });
}

int CVGLegacyManagerTL::WriteBlackListEntry(std::uint8_t entry, std::uint32_t serial, std::uint32_t,
                                            std::uint32_t) {
    // Entries are 1-based here, so entry 1 writes slot 0. Entry 0 is rejected before the lock is
    // taken.
    if (entry == 0) {
        return 0; // entries count from 1
    }
    return Locked([&] { return WriteBlackListSlot(static_cast<std::uint8_t>(entry - 1), serial); });
}

int CVGLegacyManagerTL::DeleteBlackListEntry(std::uint8_t firstEntry, const std::uint32_t* serials,
                                             std::uint8_t lastEntry, std::uint32_t, std::uint32_t) {
    // Entries count from 1; the array holds the list from its first entry.
    if (firstEntry == 0 || lastEntry < firstEntry ||
        (lastEntry > firstEntry && serials == nullptr)) {
        // With a single entry `serials` may be null, since only the terminating 0 is written.
        // Otherwise `serials` must hold at least `lastEntry` values.
        return 0;
    }
    return Locked([&] {
        // Every following entry moves down one place; the last place becomes the end (0).
        bool ok = true;
        // Worked case: firstEntry 2, lastEntry 4. Slot 1 gets serials[2], slot 2 gets serials[3],
        // and slot 3 gets 0.
        for (int p = firstEntry - 1; p <= lastEntry - 1; ++p) {
            const std::uint32_t value = p == lastEntry - 1 ? 0 : serials[p + 1];
            // The call comes before `&& ok`, so a failed slot does not stop the later ones; the
            // result still reports the failure.
            ok = WriteBlackListSlot(static_cast<std::uint8_t>(p), value) && ok;
        }
        return ok;
    });
}

} // namespace tolvane
