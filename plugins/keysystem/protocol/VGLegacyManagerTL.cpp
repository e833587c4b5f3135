// Binding, the exchange helpers every operation is built from, identity, clock, the reader's
// own initialisation, and the operations the legacy readers do not have.
#include "protocol/VGLegacyManagerCore.h"

#include <platform/sync.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace tolvane {

using namespace legacy_manager;

namespace {

// The largest difference between the time sent and the reader's clock read back.
constexpr std::int64_t kClockToleranceSeconds = 120;

// Seconds of a date record since 2000, or nothing when it names no real moment.
std::optional<std::int64_t> RecordSeconds(const std::uint8_t (&d)[6]) {
    using namespace std::chrono;
    // The record is laid out as second, minute, hour, day, month and year since 2000, in bytes 0
    // to 5, the same order WriteDateTime sends. Only the difference between two results is used,
    // so the epoch the count starts from does not matter.
    const year_month_day date{year{2000 + d[5]}, month{d[4]}, day{d[3]}};
    // Calendar checks reject dates that do not exist, such as day 30 of month 2 or month 13. The
    // range checks reject a time outside 00:00:00 to 23:59:59.
    if (!date.ok() || d[2] > 23 || d[1] > 59 || d[0] > 59) {
        return std::nullopt;
    }
    const std::int64_t days = sys_days{date}.time_since_epoch().count();
    // For example, year byte 0, month 1, day 1 at 00:00:00 gives 10957 days, so the result is
    // 10957 × 86400 = 946684800. The byte fields are promoted to int before they are multiplied.
    return days * 86400 + d[2] * 3600 + d[1] * 60 + d[0];
}

} // namespace

CVGLegacyManagerTL::~CVGLegacyManagerTL() = default;

// Reports 1 even when `transport` is null; in that case nothing is bound.
int CVGLegacyManagerTL::Init(CVGLegacy* transport, CRS232Handler* portHandler) {
    portHandler_ = portHandler;
    legacy_ = transport;
    port_ = portHandler;
    // Bind is called only with a transport, so a null one leaves the handler untouched.
    if (legacy_ != nullptr) {
        legacy_->Bind(portHandler);
    }
    return 1;
}

// ---- Exchange helpers ----

bool CVGLegacyManagerTL::Read(std::uint8_t command, std::uint8_t* reply, std::uint8_t length) {
    // No parameter bytes, `length` reply bytes, and 0 attempts, pause and verify command, so the
    // write-verification path of Transact is not used.
    return legacy_->Transact(reply, command, 0, nullptr, length, 0, 0, 0);
}

bool CVGLegacyManagerTL::ReadAt(std::uint8_t command, std::uint8_t index, std::uint8_t* reply,
                                std::uint8_t length) {
    // The index goes out as the single parameter byte.
    return legacy_->Transact(reply, command, 1, &index, length, 0, 0, 0);
}

bool CVGLegacyManagerTL::ReadWord(std::uint8_t command, std::uint16_t& value) {
    // The buffer is zeroed so that `value` is 0, not garbage, after a failed read. The caller
    // still gets false.
    std::uint8_t reply[2] = {};
    const bool ok = Read(command, reply, 2);
    value = Word(reply);
    return ok;
}

bool CVGLegacyManagerTL::ReadWordAt(std::uint8_t command, std::uint8_t index,
                                    std::uint16_t& value) {
    std::uint8_t reply[2] = {};
    const bool ok = ReadAt(command, index, reply, 2);
    value = Word(reply);
    return ok;
}

bool CVGLegacyManagerTL::Write(std::uint8_t command, const std::uint8_t* params, std::uint8_t count,
                               std::uint8_t& status) {
    // The status byte takes the place of the reply buffer, with a reply length of 0.
    return legacy_->Transact(&status, command, count, params, 0, 0, 0, 0);
}

bool CVGLegacyManagerTL::WriteWithStatus(std::uint8_t command, const std::uint8_t* params,
                                         std::uint8_t count) {
    // Starting at 0xFF means a status that Transact never writes is not taken for success.
    std::uint8_t status = 0xFF;
    return Write(command, params, count, status) && status == 0;
}

bool CVGLegacyManagerTL::WriteVerified(std::uint8_t command, const std::uint8_t* params,
                                       std::uint8_t count, std::uint8_t verify, bool needStatus) {
    std::uint8_t status = 0xFF;
    // Repeating and reading back with `verify` happen inside Transact: up to kVerifyAttempts
    // tries, kVerifyPauseMs apart.
    const bool ok = legacy_->Transact(&status, command, count, params, 0, kVerifyAttempts,
                                      kVerifyPauseMs, verify);
    // With needStatus false, only the exchange result counts and the status byte is ignored.
    return ok && (!needStatus || status == 0);
}

bool CVGLegacyManagerTL::WriteWordVerified(std::uint8_t command, std::uint16_t value,
                                           std::uint8_t verify) {
    std::uint8_t params[2];
    PutWord(params, value);
    return WriteVerified(command, params, 2, verify);
}

bool CVGLegacyManagerTL::ModifyWord(std::uint8_t readCommand, std::uint16_t mask,
                                    std::uint16_t bits) {
    std::uint16_t word = 0;
    if (!ReadWord(readCommand, word)) {
        return false; // nothing is written over a word that could not be read
    }
    // Bits outside `mask` are kept and bits of `bits` outside `mask` are dropped. For example,
    // word 0x1234, mask 0x00F0 and bits 0x0050 give 0x1254.
    word = static_cast<std::uint16_t>((word & ~mask) | (bits & mask));
    // The write command is the one after the read command, and the word is verified with the read
    // command.
    return WriteWordVerified(static_cast<std::uint8_t>(readCommand + 1), word, readCommand);
}

int CVGLegacyManagerTL::WriteBits(std::uint8_t readCommand, std::uint16_t mask,
                                  std::uint16_t bits) {
    // The read and the write happen under one lock, so nothing can change the word between them.
    return Locked([&] { return ModifyWord(readCommand, mask, bits); });
}

bool CVGLegacyManagerTL::WriteIndexedWord(std::uint8_t writeCommand, std::uint8_t readCommand,
                                          std::uint8_t index, std::uint16_t value, int attempts,
                                          bool needStatus) {
    // The index comes first, then the word. Elements 1 and 2 are zeroed here and then overwritten
    // by PutWord.
    std::uint8_t params[3] = {index};
    PutWord(params + 1, value);
    // A failed write, or a nonzero status when needStatus is set, goes straight to the next
    // attempt with no pause and no read-back. If `attempts` is 0 or less, nothing is written and
    // the result is false.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Reset on each attempt so that a status from an earlier attempt cannot pass.
        std::uint8_t status = 0xFF;
        if (!Write(writeCommand, params, 3, status) || (needStatus && status != 0)) {
            continue;
        }
        // The pause lets the reader store the value before it is read back.
        platform::Sleep(kVerifyPauseMs);
        std::uint16_t back = 0;
        if (ReadWordAt(readCommand, index, back) && back == value) {
            return true;
        }
    }
    return false;
}

bool CVGLegacyManagerTL::ReadIndexedWords(std::uint8_t command, int first, int count,
                                          OnFailure mode, std::uint16_t* out,
                                          std::uint32_t pauseMs) {
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        // Every slot is written, so skipped or failed reads always leave 0.
        out[i] = 0;
        // After the first failure, SkipRest neither reads nor pauses for the remaining indices.
        // ReadAll keeps reading, but the result stays false.
        if (!ok && mode == OnFailure::SkipRest) {
            continue;
        }
        std::uint16_t value = 0;
        // The index is sent as one byte, so `first + count - 1` must stay at or below 255.
        const bool read = ReadWordAt(command, static_cast<std::uint8_t>(first + i), value);
        // The pause follows failed reads as well.
        platform::Sleep(pauseMs);
        if (read) {
            out[i] = value;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool CVGLegacyManagerTL::HasMachineSerial() const {
    constexpr int kFirstWithMachineSerial = 202; // firmware x 100 + bugfix
    // Before any successful Identify all three fields are 0, so this is false. Firmware 2 with
    // bugfix 2 gives 202 and is true; bugfix 1 gives 201 and is true only when the first identify
    // byte is nonzero.
    return identifyFirstByte_ != 0 || firmware_ * 100 + bugfix_ >= kFirstWithMachineSerial;
}

// ---- Identity, clock and the reader as a whole ----

int CVGLegacyManagerTL::Identify(std::uint16_t* firmware, std::uint16_t* releaseDate,
                                 std::uint16_t* bugfix) {
    return Locked([&] {
        std::uint8_t reply[5] = {};
        const bool ok = Read(legacy_cmd::kIdentify, reply, 5);
        // The cached identity changes only on a good reply, so a failed Identify keeps the earlier
        // values for HasMachineSerial.
        if (ok) {
            identifyFirstByte_ = reply[0];
            firmware_ = reply[1];
            bugfix_ = reply[2];
        }
        // The outputs are filled even after a failure; they then read 0 from the zeroed reply.
        Put(firmware, reply[1]);
        Put(bugfix, reply[2]);
        Put(releaseDate, Word(reply + 3));
        return ok;
    });
}

int CVGLegacyManagerTL::ReadOperatingMode(std::uint16_t* mode) {
    return Locked([&] {
        std::uint8_t reply[5] = {};
        // Uses the identify command and takes its first byte as the mode. It does not update the
        // cache that Identify keeps.
        const bool ok = Read(legacy_cmd::kIdentify, reply, 5);
        Put(mode, reply[0]);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteDateTime(std::uint8_t second, std::uint8_t minute, std::uint8_t hour,
                                      std::uint8_t day, std::uint8_t month, std::uint8_t year,
                                      std::uint32_t, std::uint32_t) {
    return Locked([&] {
        const std::uint8_t sent[6] = {second, minute, hour, day, month, year};
        std::uint8_t back[6] = {};
        std::uint8_t status = 0xFF;
        // The clock is read back even when the status is nonzero; the status is checked only after
        // both exchanges. The time-out and step arguments are not used.
        if (!Write(legacy_cmd::kWriteClock, sent, 6, status) ||
            !Read(legacy_cmd::kReadClock, back, 6) || status != 0) {
            return false;
        }
        const auto want = RecordSeconds(sent);
        const auto got = RecordSeconds(back);
        // Succeeds only when both records are real moments. For example, sending 12:00:00 and
        // reading back 12:01:30 on the same day gives 90 ≤ 120, which is true.
        return want && got && std::llabs(*got - *want) <= kClockToleranceSeconds;
    });
}

int CVGLegacyManagerTL::EraseDevice() {
    // The reader may take up to ten seconds to initialise itself.
    constexpr std::uint32_t kEraseMultiplierMs = 10;
    constexpr std::uint32_t kEraseConstantMs = 10000;
    // Interval 1 ms, multiplier 10 ms and constant 10000 ms while initialising. After this call
    // the port goes back to the resting time-outs.
    return LockedWithTimeouts(1, kEraseMultiplierMs, kEraseConstantMs, [&] {
        // Only the exchange result counts; the status byte is not checked.
        std::uint8_t status = 0;
        return Write(legacy_cmd::kInitialise, nullptr, 0, status);
    });
}

int CVGLegacyManagerTL::ReadCurrency(std::uint16_t* currencyWord) {
    return Locked([&] {
        std::uint8_t reply[2] = {};
        const bool ok = Read(legacy_cmd::kReadCurrency, reply, 2);
        // The two reply bytes are combined into one currency word. WriteCurrency splits that word
        // back into the same two bytes.
        Put(currencyWord, MakeCurrencyWord(reply[0], reply[1]));
        return ok;
    });
}

int CVGLegacyManagerTL::WriteCurrency(std::uint16_t currencyWord) {
    return Locked([&] {
        const std::uint8_t params[2] = {CurrencyNumber(currencyWord),
                                        CurrencyDecimals(currencyWord)};
        return WriteVerified(legacy_cmd::kWriteCurrency, params, 2, legacy_cmd::kReadCurrency);
    });
}

int CVGLegacyManagerTL::ReadIdentification(std::uint32_t* readerSerial, std::uint16_t* locationCode,
                                           std::uint16_t* machineCode, std::uint16_t* operatorCode,
                                           std::uint32_t* machineSerial) {
    return Locked([&] {
        std::uint8_t serial[4] = {};
        std::uint8_t op[2] = {};
        std::uint8_t location[2] = {};
        std::uint8_t machine[2] = {};
        std::uint8_t machineSerialBytes[4] = {};
        // The reads run in order (serial, operator, location, machine) and stop at the first
        // failure, so later outputs read 0. The machine serial is read only when the last Identify
        // showed support for it; otherwise it is output as 0 and does not affect the result.
        const bool ok =
            Read(legacy_cmd::kReadSerial, serial, 4) && Read(legacy_cmd::kReadOperator, op, 2) &&
            Read(legacy_cmd::kReadLocation, location, 2) &&
            Read(legacy_cmd::kReadMachine, machine, 2) &&
            (!HasMachineSerial() || Read(legacy_cmd::kReadMachineSerial, machineSerialBytes, 4));
        Put(readerSerial, Long(serial));
        Put(operatorCode, Word(op));
        Put(locationCode, Word(location));
        Put(machineCode, Word(machine));
        Put(machineSerial, Long(machineSerialBytes));
        return ok;
    });
}

int CVGLegacyManagerTL::WriteIdentification(std::uint32_t readerSerial, std::uint16_t locationCode,
                                            std::uint16_t machineCode, std::uint16_t operatorCode,
                                            std::uint32_t machineSerial) {
    return Locked([&] {
        std::uint8_t serial[4];
        PutLong(serial, readerSerial);
        std::uint8_t machineSerialBytes[4];
        PutLong(machineSerialBytes, machineSerial);
        using namespace legacy_cmd;
        // The writes stop at the first failure, and the items already written stay written. Each
        // item is verified with its own read command.
        return WriteVerified(kWriteSerial, serial, 4, kReadSerial) &&
               WriteWordVerified(kWriteOperator, operatorCode, kReadOperator) &&
               WriteWordVerified(kWriteLocation, locationCode, kReadLocation) &&
               WriteWordVerified(kWriteMachine, machineCode, kReadMachine) &&
               (!HasMachineSerial() ||
                WriteVerified(kWriteMachineSerial, machineSerialBytes, 4, kReadMachineSerial));
    });
}

int CVGLegacyManagerTL::WriteSerialNumber(std::uint32_t readerSerial) {
    return Locked([&] {
        std::uint8_t serial[4];
        PutLong(serial, readerSerial);
        return WriteVerified(legacy_cmd::kWriteSerial, serial, 4, legacy_cmd::kReadSerial);
    });
}

// ---- What the legacy readers do not have: no lock, no port ----

int CVGLegacyManagerTL::ReadSlaveAddress(std::uint16_t*) {
    // Reports success without writing to the output.
    return 1;
}

int CVGLegacyManagerTL::StoreSettings(std::uint32_t, std::uint32_t) {
    return 1;
}

int CVGLegacyManagerTL::SetSlaveAddress(std::uint8_t) {
    return 1;
}

// The only one of these operations that reports 0.
int CVGLegacyManagerTL::ReservedOperation() {
    return 0;
}

int CVGLegacyManagerTL::WriteKeyExtended(std::uint32_t, std::uint32_t, std::uint32_t,
                                         const CTransponderBanks*) {
    return 1;
}

int CVGLegacyManagerTL::WriteOperatingMode(std::uint16_t) {
    return 1;
}

int CVGLegacyManagerTL::ReadChangeCodes(std::uint16_t* locationCode, std::uint16_t* machineCode,
                                        std::uint32_t* operatorCode, std::uint32_t* changeCodes) {
    // These outputs are zeroed, unlike the other reads in this group, which leave theirs
    // untouched.
    Put(locationCode, 0);
    Put(machineCode, 0);
    Put(operatorCode, 0);
    Put(changeCodes, 0);
    return 1;
}

int CVGLegacyManagerTL::WriteChangeCodes(std::uint16_t, std::uint16_t, std::uint16_t,
                                         std::uint32_t) {
    return 1;
}

int CVGLegacyManagerTL::ReadVipDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                        std::uint16_t* value) {
    // Zeroed outputs tell the caller that no discount is set.
    Put(policy, 0);
    Put(enabled, 0);
    Put(value, 0);
    return 1;
}

int CVGLegacyManagerTL::WriteVipDiscount(std::uint32_t, std::uint32_t, std::uint16_t) {
    return 1;
}

int CVGLegacyManagerTL::WriteDecimalsAndBaseValue(std::uint8_t, double) {
    return 1;
}

// `flag` is left unwritten.
int CVGLegacyManagerTL::ReadGorlundCompatible(std::uint32_t*) {
    return 1;
}

int CVGLegacyManagerTL::WriteGorlundCompatible(std::uint32_t) {
    return 1;
}

int CVGLegacyManagerTL::WriteCashBoxPrices(const PriceLine*) {
    return 1;
}

int CVGLegacyManagerTL::ReadCashBoxPrices(PriceLine*) {
    return 1;
}

int CVGLegacyManagerTL::WriteCashBoxInputLevels(std::uint8_t) {
    return 1;
}

// `levels` is left unwritten.
int CVGLegacyManagerTL::ReadCashBoxInputLevels(std::uint8_t*) {
    return 1;
}

int CVGLegacyManagerTL::WriteCashBoxSettings(std::uint16_t, std::uint32_t, std::uint16_t) {
    return 1;
}

// All three outputs are left unwritten.
int CVGLegacyManagerTL::ReadCashBoxSettings(std::uint16_t*, std::uint32_t*, std::uint16_t*) {
    return 1;
}

int CVGLegacyManagerTL::ResetCashBoxData() {
    return 1;
}

// Reports 1 with no exchange and leaves `presence` unwritten.
int CVGLegacyManagerTL::Ping(std::uint32_t*) {
    return 1;
}

} // namespace tolvane
