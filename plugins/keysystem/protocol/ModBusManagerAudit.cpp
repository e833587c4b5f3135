// Black list and audit counters with their reset dates and resets.
#include "protocol/ModBusManagerCore.h"

namespace tolvane {

using namespace reader_map;
using modbus_manager::Put;

namespace {

// Passed to ReadBlocks as the block size for both per-product sales tables, so cash and key sales
// are fetched the same way and differ only in their start address.
constexpr int kSalesBlock = 10;

} // namespace

// Each Reset*Counters method below calls this with its own command coil. The command runs inside
// Locked, so the whole exchange happens under the lock.
int CModBusManager::ResetCounters(std::uint16_t coil, std::uint32_t timeoutMs,
                                  std::uint32_t stepMs) {
    return Locked(
        [&] { return RunCommand(coil, timeoutMs, stepMs, CommandPoll::PauseFirst, false); });
}

// Steps must run in this order, and && stops at the first failure. The entry index goes to
// kBlackListIndex, then the read command runs, then two registers are fetched from kCommandData.
// Any step that fails leaves the remaining steps unsent.
int CModBusManager::ReadBlackListEntry(std::uint8_t entry, std::uint32_t* serial,
                                       std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return Locked([&] {
        if (!Write(kBlackListIndex, entry) ||
            !RunCommand(kCmdReadBlackList, timeoutMs, stepMs, CommandPoll::PauseFirst, true) ||
            !modbus_->ReadHoldingRegisters(kCommandData, 2)) {
            return false; // the serial output keeps what it held
        }
        // The high half comes from kCommandData + 1 and the low half from kCommandData, matching
        // the split in WriteBlackListEntry.
        Put(serial, Pair(kCommandData + 1, kCommandData));
        return true;
    });
}

// The first argument is not used. The serial is split across two data registers, for example
// 0x00123456 puts 0x0012 in kCommandData + 1 and 0x3456 in kCommandData. Both writes must succeed
// before the add command is run.
int CModBusManager::WriteBlackListEntry(std::uint8_t, std::uint32_t serial, std::uint32_t timeoutMs,
                                        std::uint32_t stepMs) {
    return Locked([&] {
        // Sent again after a reply lost or late, the reader would list the serial twice.
        return Write(kCommandData + 1, serial >> 16) && Write(kCommandData, serial & 0xFFFF) &&
               RunCommand(kCmdAddBlackList, timeoutMs, stepMs, CommandPoll::PauseFirst, true,
                          CommandSend::Once);
    });
}

// Only serials[0] is sent, and the count argument is not read. A null array returns 0 without
// taking the lock.
int CModBusManager::DeleteBlackListEntry(std::uint8_t, const std::uint32_t* serials, std::uint8_t,
                                         std::uint32_t timeoutMs, std::uint32_t stepMs) {
    if (serials == nullptr) {
        return 0;
    }
    // Copied before Locked so the lambda works on a plain value.
    const std::uint32_t serial = serials[0];
    return Locked([&] {
        // Sent again, it would delete another copy of the serial.
        return Write(kCommandData + 1, serial >> 16) && Write(kCommandData, serial & 0xFFFF) &&
               RunCommand(kCmdDeleteBlackList, timeoutMs, stepMs, CommandPoll::PauseFirst, true,
                          CommandSend::Once);
    });
}

// counters must have room for kCounterCount 32-bit values, built from register pairs starting at
// kPartialCounters.
int CModBusManager::ReadPartialCounters(std::uint32_t* counters) {
    return Locked([&] { return ReadCounterPairs(kPartialCounters, kCounterCount, counters); });
}

int CModBusManager::ReadPartialResetDate(std::uint8_t* second, std::uint8_t* minute,
                                         std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                         std::uint8_t* year) {
    // Each counter group's reset date goes through ReadResetDate with only its own date address
    // changed.
    return ReadResetDate(kPartialResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetPartialCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetPartial, timeoutMs, stepMs);
}

int CModBusManager::ReadTotalCounters(std::uint32_t* counters) {
    return Locked([&] { return ReadCounterPairs(kTotalCounters, kCounterCount, counters); });
}

int CModBusManager::ReadTotalResetDate(std::uint8_t* second, std::uint8_t* minute,
                                       std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                       std::uint8_t* year) {
    return ReadResetDate(kTotalResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetTotalCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetTotal, timeoutMs, stepMs);
}

// bailTotal and keyCount are written from the register values whatever ok is, so callers must go
// by the return value. The pair here is (kBailTotal, kBailTotal + 1), the opposite order to the
// black-list serial's (kCommandData + 1, kCommandData).
int CModBusManager::ReadBailCounters(std::uint32_t* bailTotal, std::uint16_t* keyCount) {
    return Locked([&] {
        // Both halves of the total must arrive: half a total is a wrong total.
        const bool ok = ReadEach({kBailTotal, kBailTotal + 1, kBailKeyCount});
        Put(bailTotal, Pair(kBailTotal, kBailTotal + 1));
        Put(keyCount, Value(kBailKeyCount));
        return ok;
    });
}

int CModBusManager::ReadBailResetDate(std::uint8_t* second, std::uint8_t* minute,
                                      std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                      std::uint8_t* year) {
    return ReadResetDate(kBailResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetBailCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetBail, timeoutMs, stepMs);
}

int CModBusManager::ReadHappyHourCounters(std::uint32_t* period1, std::uint32_t* period2) {
    return Locked([&] {
        // Zero-initialised, so any counter ReadCounterPairs does not fill reaches the caller as 0
        // instead of stack garbage.
        std::uint32_t counters[2] = {};
        const bool ok = ReadCounterPairs(kHappyHourCounters, 2, counters);
        // Both outputs are set even when ok is false.
        Put(period1, counters[0]);
        Put(period2, counters[1]);
        return ok;
    });
}

int CModBusManager::ReadHappyHourResetDate(std::uint8_t* second, std::uint8_t* minute,
                                           std::uint8_t* hour, std::uint8_t* day,
                                           std::uint8_t* month, std::uint8_t* year) {
    return ReadResetDate(kHappyHourResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetHappyHourCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetHappyHour, timeoutMs, stepMs);
}

int CModBusManager::ReadCoinCounters(std::uint16_t* counters) {
    // counters must have room for kCoinCount values. The block size here is 10, while the note
    // counters below use their whole count as one block.
    return Locked([&] { return ReadBlocks(kCoinCounters, kCoinCount, 10, counters); });
}

int CModBusManager::ReadCoinCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                              std::uint8_t* hour, std::uint8_t* day,
                                              std::uint8_t* month, std::uint8_t* year) {
    return ReadResetDate(kCoinResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetCoinCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetCoins, timeoutMs, stepMs);
}

int CModBusManager::ReadNoteCounters(std::uint16_t* counters) {
    // The block size equals the count, so all note counters come as one block.
    return Locked([&] { return ReadBlocks(kNoteCounters, kNoteCount, kNoteCount, counters); });
}

int CModBusManager::ReadNoteCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                              std::uint8_t* hour, std::uint8_t* day,
                                              std::uint8_t* month, std::uint8_t* year) {
    return ReadResetDate(kNoteResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetNoteCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return ResetCounters(kCmdResetNotes, timeoutMs, stepMs);
}

int CModBusManager::ReadCashSalesByProduct(std::uint16_t* sales) {
    // sales must have room for kPriceLines values. ReadKeySalesByProduct reads the same shape from
    // kKeySales.
    return Locked([&] { return ReadBlocks(kCashSales, kPriceLines, kSalesBlock, sales); });
}

int CModBusManager::ReadKeySalesByProduct(std::uint16_t* sales) {
    return Locked([&] { return ReadBlocks(kKeySales, kPriceLines, kSalesBlock, sales); });
}

int CModBusManager::ReadProductCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                                 std::uint8_t* hour, std::uint8_t* day,
                                                 std::uint8_t* month, std::uint8_t* year) {
    return ReadResetDate(kProductResetDate, second, minute, hour, day, month, year);
}

int CModBusManager::ResetProductCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    // Only one product reset command and one product reset date are shown, so both sales tables
    // share them.
    return ResetCounters(kCmdResetProducts, timeoutMs, stepMs);
}

} // namespace tolvane
