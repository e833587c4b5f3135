// Identity, clock and the reader settings of the mode page.
#include "protocol/ModBusManagerCore.h"

namespace tolvane {

using namespace reader_map;
using modbus_manager::Flag;
using modbus_manager::Put;

namespace {

// Bit 9 of the MDB flags register holds the selling mode, and the low byte of the same register
// holds the MDB timeout. Writers of either field therefore read the register first and change only
// their own bits.
constexpr std::uint16_t kMdbSellingModeBit = 1u << 9;

} // namespace

int CModBusManager::Identify(std::uint16_t* firmware, std::uint16_t* releaseDate,
                             std::uint16_t* bugfix) {
    return Locked([&] {
        // Firmware, release date and bugfix words are each read, and the outputs are filled even
        // when a read fails.
        const bool ok = ReadEach({kFirmware, kReleaseDate, kBugfix});
        Put(firmware, Value(kFirmware));
        Put(releaseDate, Value(kReleaseDate));
        Put(bugfix, Value(kBugfix));
        return ok;
    });
}

int CModBusManager::ReadSlaveAddress(std::uint16_t* address) {
    return ReadSingle(kSlaveAddress, address);
}

int CModBusManager::StoreSettings(std::uint32_t timeoutMs, std::uint32_t stepMs) {
    return Locked([&] {
        // Runs the store command under the lock with the caller's timeout and polling step, so no
        // other request can interleave while it is polled.
        return RunCommand(kCmdStoreSettings, timeoutMs, stepMs, CommandPoll::StoreSettings, true);
    });
}

int CModBusManager::WriteDateTime(std::uint8_t second, std::uint8_t minute, std::uint8_t hour,
                                  std::uint8_t day, std::uint8_t month, std::uint8_t year,
                                  std::uint32_t timeoutMs, std::uint32_t stepMs) {
    // The date is packed before locking. Its three words must be written to kCommandData+0..2
    // before kCmdSetClock is issued, and any failed write returns before the command runs.
    const PackedDate date = PackDate(second, minute, hour, day, month, year);
    return Locked([&] {
        for (int i = 0; i < 3; ++i) {
            if (!Write(static_cast<std::uint16_t>(kCommandData + i), date.words[i])) {
                return false;
            }
        }
        return RunCommand(kCmdSetClock, timeoutMs, stepMs, CommandPoll::PauseFirst, false);
    });
}

int CModBusManager::ReadOperatingMode(std::uint16_t* mode) {
    return ReadSingle(kOperatingMode, mode);
}

int CModBusManager::WriteOperatingMode(std::uint16_t mode) {
    return WriteSingle(kOperatingMode, mode);
}

int CModBusManager::ReadCurrency(std::uint16_t* currencyWord) {
    return ReadSingle(kCurrency, currencyWord);
}

int CModBusManager::WriteCurrency(std::uint16_t currencyWord) {
    return WriteSingle(kCurrency, currencyWord);
}

int CModBusManager::ReadIdentification(std::uint32_t* readerSerial, std::uint16_t* locationCode,
                                       std::uint16_t* machineCode, std::uint16_t* operatorCode,
                                       std::uint32_t* machineSerial) {
    return Locked([&] {
        const bool ok = ReadEach({kReaderSerialLow, kReaderSerialHigh, kLocationCode, kMachineCode,
                                  kOperatorCode, kMachineSerialLow, kMachineSerialHigh});
        // Each 32-bit serial spans two registers and is reassembled with Pair from the high and
        // low addresses that WriteIdentification fills.
        Put(readerSerial, Pair(kReaderSerialHigh, kReaderSerialLow));
        Put(locationCode, Value(kLocationCode));
        Put(machineCode, Value(kMachineCode));
        Put(operatorCode, Value(kOperatorCode));
        Put(machineSerial, Pair(kMachineSerialHigh, kMachineSerialLow));
        return ok;
    });
}

int CModBusManager::WriteIdentification(std::uint32_t readerSerial, std::uint16_t locationCode,
                                        std::uint16_t machineCode, std::uint16_t operatorCode,
                                        std::uint32_t machineSerial) {
    return Locked([&] {
        // Serials are split low word first: 0x00012345 writes 0x2345 to the low address and 0x0001
        // to the high one. The chain stops at the first failed write.
        return Write(kReaderSerialLow, readerSerial & 0xFFFF) &&
               Write(kReaderSerialHigh, readerSerial >> 16) && Write(kLocationCode, locationCode) &&
               Write(kMachineCode, machineCode) && Write(kOperatorCode, operatorCode) &&
               Write(kMachineSerialLow, machineSerial & 0xFFFF) &&
               Write(kMachineSerialHigh, machineSerial >> 16);
    });
}

int CModBusManager::ReadChangeCodes(std::uint16_t* locationCode, std::uint16_t* machineCode,
                                    std::uint32_t* operatorCode, std::uint32_t* changeCodes) {
    return Locked([&] {
        const bool ok = ReadEach(
            {kChangeLocationCode, kChangeMachineCode, kChangeOperatorCode, kChangeCodesFlag});
        Put(locationCode, Value(kChangeLocationCode));
        Put(machineCode, Value(kChangeMachineCode));
        Put(operatorCode, Value(kChangeOperatorCode));
        // The change-codes register is reported through Flag; the three code words are passed
        // through unchanged.
        Put(changeCodes, Flag(Value(kChangeCodesFlag)));
        return ok;
    });
}

int CModBusManager::WriteChangeCodes(std::uint16_t locationCode, std::uint16_t machineCode,
                                     std::uint16_t operatorCode, std::uint32_t changeCodes) {
    return Locked([&] {
        // Each code is written in turn, and changeCodes is sent as a coil that is set for any
        // nonzero value.
        return Write(kChangeLocationCode, locationCode) && Write(kChangeMachineCode, machineCode) &&
               Write(kChangeOperatorCode, operatorCode) &&
               Write(kChangeCodesFlag, changeCodes != 0);
    });
}

int CModBusManager::ReadEnabledKeys(std::uint16_t* bitMap) {
    return ReadSingle(kEnabledKeys, bitMap);
}

int CModBusManager::WriteEnabledKeys(std::uint16_t bitMap) {
    return WriteSingle(kEnabledKeys, bitMap);
}

int CModBusManager::ReadMaxRechargeAndBaseValue(double* maxRecharge, double* baseValue) {
    return Locked([&] {
        // Both words are returned as doubles, although WriteMaxRechargeAndBaseValue takes plain
        // 16-bit words.
        const bool ok = ReadEach({kMaxRecharge, kBaseValue});
        Put(maxRecharge, Value(kMaxRecharge));
        Put(baseValue, Value(kBaseValue));
        return ok;
    });
}

int CModBusManager::WriteMaxRechargeAndBaseValue(std::uint16_t maxRecharge,
                                                 std::uint16_t baseValue) {
    return Locked([&] { return Write(kMaxRecharge, maxRecharge) && Write(kBaseValue, baseValue); });
}

int CModBusManager::ReadIsoCurrencyCode(std::uint32_t* isoCode) {
    return Locked([&] {
        const bool ok = Read(kIsoCurrencyCode);
        // On a failed read the output is set to 0 rather than converting whatever value is held.
        Put(isoCode, ok ? IsoCodeOfWord(Value(kIsoCurrencyCode)) : 0u);
        return ok;
    });
}

int CModBusManager::WriteIsoCurrencyCode(std::uint32_t isoCode) {
    // Three digits only: a larger code would spill into the register's marker.
    const auto word = WordOfIsoCode(isoCode);
    // An empty result from WordOfIsoCode returns 0 without any bus request.
    if (!word) {
        return 0;
    }
    return WriteSingle(kIsoCurrencyCode, *word);
}

int CModBusManager::ReadVendingMode(std::uint32_t* executiveSellingMode,
                                    std::uint16_t* multiVendTime) {
    return Locked([&] {
        const bool ok = ReadEach({kExecutiveSellingMode, kMultiVendTime});
        Put(executiveSellingMode, Value(kExecutiveSellingMode));
        Put(multiVendTime, Value(kMultiVendTime));
        return ok;
    });
}

int CModBusManager::WriteVendingMode(std::uint32_t executiveSellingMode,
                                     std::uint16_t multiVendTime) {
    return Locked([&] {
        return Write(kExecutiveSellingMode, executiveSellingMode != 0) &&
               Write(kMultiVendTime, multiVendTime);
    });
}

int CModBusManager::ReadSignalEmptyKey(std::uint32_t* flag) {
    return ReadSingle(kSignalEmptyKey, flag);
}

int CModBusManager::WriteSignalEmptyKey(std::uint32_t flag) {
    return WriteSingle(kSignalEmptyKey, flag != 0);
}

int CModBusManager::ReadRechargeUnit(double* rechargeUnit) {
    return ReadSingle(kRechargeUnit, rechargeUnit);
}

int CModBusManager::WriteRechargeUnit(double rechargeUnit) {
    // The double is reduced with TruncateToWord before the single write.
    return WriteSingle(kRechargeUnit, TruncateToWord(rechargeUnit));
}

int CModBusManager::ReadMdbAddressAndTimeout(std::uint16_t* addressSelector,
                                             std::uint32_t* mdbTimeout) {
    return Locked([&] {
        const bool ok = ReadEach({kMdbAddress, kMdbFlags});
        Put(addressSelector, Value(kMdbAddress));
        // Only the low byte of the MDB flags register is the timeout; the selling-mode bit and
        // other high bits are masked off.
        Put(mdbTimeout, Value(kMdbFlags) & 0xFF);
        return ok;
    });
}

int CModBusManager::WriteMdbAddressAndTimeout(std::uint16_t addressSelector,
                                              std::uint8_t mdbTimeout) {
    return Locked([&] {
        // Read-modify-write: the high byte, including the selling-mode bit, is kept and only the
        // timeout byte is replaced. For example, flags 0x0214 with timeout 0x30 become 0x0230. A
        // failed read aborts before anything is written, and the address register is written
        // before the flags.
        if (!Read(kMdbFlags)) {
            return false;
        }
        const auto flags = static_cast<std::uint16_t>((Value(kMdbFlags) & 0xFF00) | mdbTimeout);
        return Write(kMdbAddress, addressSelector) && Write(kMdbFlags, flags);
    });
}

int CModBusManager::ReadVendingFailure(std::uint32_t* flag) {
    return ReadSingle(kVendingFailure, flag);
}

int CModBusManager::WriteVendingFailure(std::uint32_t flag) {
    return WriteSingle(kVendingFailure, flag != 0);
}

int CModBusManager::ReadPriceManagement(std::uint32_t* priceManagement, std::uint32_t* priceError) {
    return Locked([&] {
        const bool ok = ReadEach({kPriceManagement, kPriceError});
        Put(priceManagement, Value(kPriceManagement));
        Put(priceError, Value(kPriceError));
        return ok;
    });
}

int CModBusManager::WritePriceManagement(std::uint32_t priceManagement, std::uint32_t priceError) {
    return Locked([&] {
        // priceManagement is cut to 16 bits, so 0x10002 is sent as 2. priceError is sent as a coil
        // set for any nonzero value.
        return Write(kPriceManagement, static_cast<std::uint16_t>(priceManagement)) &&
               Write(kPriceError, priceError != 0);
    });
}

int CModBusManager::ReadMdbSellingMode(std::uint32_t* flag) {
    return Locked([&] {
        const bool ok = Read(kMdbFlags);
        // Flag is given only the masked bit 9, so the other bits of the register cannot change the
        // result.
        Put(flag, Flag(Value(kMdbFlags) & kMdbSellingModeBit));
        return ok;
    });
}

int CModBusManager::WriteMdbSellingMode(std::uint32_t flag) {
    return Locked([&] {
        if (!Read(kMdbFlags)) {
            return false;
        }
        // Clears bit 9 and sets it again only when flag is nonzero. For example, 0x0030 becomes
        // 0x0230 for a nonzero flag and stays 0x0030 for zero.
        std::uint16_t flags = Value(kMdbFlags) & ~kMdbSellingModeBit;
        if (flag != 0) {
            flags |= kMdbSellingModeBit;
        }
        return Write(kMdbFlags, flags);
    });
}

int CModBusManager::WriteDecimalsAndBaseValue(std::uint8_t decimals, double baseValue) {
    // decimals fills the high byte and the low byte of the truncated base value fills the low
    // byte, so decimals 2 with base 5.0 gives 0x0205.
    const auto word =
        static_cast<std::uint16_t>(decimals << 8 | (TruncateToWord(baseValue) & 0xFF));
    return WriteSingle(kDecimalsAndBase, word);
}

int CModBusManager::ReadBailSettings(std::uint32_t* enable, std::uint8_t* mode,
                                     std::uint16_t* value) {
    return Locked([&] {
        const bool ok = ReadEach({kBailMode0, kBailMode1, kBailValue});
        // If both mode registers are nonzero, mode 0 wins. The value output is filled in every
        // case.
        if (Value(kBailMode0) != 0) {
            Put(enable, 1);
            Put(mode, 0);
        } else if (Value(kBailMode1) != 0) {
            Put(enable, 1);
            Put(mode, 1);
        } else {
            Put(enable, 0); // the mode output is left as it was
        }
        Put(value, Value(kBailValue));
        return ok;
    });
}

int CModBusManager::WriteBailSettings(std::uint32_t enable, std::uint8_t mode,
                                      std::uint16_t value) {
    return Locked([&] {
        // Only an enable of exactly 1 turns bail on. Mode 0 sets kBailMode0 and any other mode
        // sets kBailMode1, while any other enable clears both. kBailMode1 is written first.
        return Write(kBailMode1, enable == 1 && mode != 0) &&
               Write(kBailMode0, enable == 1 && mode == 0) && Write(kBailValue, value);
    });
}

int CModBusManager::ReadChangeSettings(std::uint32_t* first, std::uint32_t* second,
                                       std::uint32_t* third, std::uint32_t* fourth) {
    // Unlike the Put-based readers, this dereferences its outputs directly, so a null pointer is
    // rejected before locking.
    if (first == nullptr || second == nullptr || third == nullptr || fourth == nullptr) {
        return 0;
    }
    return Locked([&] {
        const bool ok = ReadEach({kChangeLow, kChangeHigh, kChangeParameters, kChangeEnable});
        *first = Value(kChangeLow);
        *second = Value(kChangeHigh);
        *third = Value(kChangeParameters);
        *fourth = Value(kChangeEnable);
        return ok;
    });
}

int CModBusManager::WriteChangeSettings(const std::uint32_t* first, const std::uint32_t* second,
                                        const std::uint32_t* third, const std::uint32_t* fourth) {
    if (first == nullptr || second == nullptr || third == nullptr || fourth == nullptr) {
        return 0;
    }
    return Locked([&] {
        // Only the low byte of fourth decides the enable coil, so 0x100 clears it. The other three
        // values are cut to 16 bits.
        return Write(kChangeLow, static_cast<std::uint16_t>(*first)) &&
               Write(kChangeHigh, static_cast<std::uint16_t>(*second)) &&
               Write(kChangeParameters, static_cast<std::uint16_t>(*third)) &&
               Write(kChangeEnable, (*fourth & 0xFF) != 0);
    });
}

int CModBusManager::ReadGorlundCompatible(std::uint32_t* flag) {
    return ReadSingle(kGorlundCompatible, flag);
}

int CModBusManager::WriteGorlundCompatible(std::uint32_t flag) {
    return WriteSingle(kGorlundCompatible, flag != 0);
}

int CModBusManager::Ping(std::uint32_t* presence) {
    // Presence is whatever value the ping register holds after the read, returned with the read's
    // result.
    return ReadSingle(kPingFlag, presence);
}

} // namespace tolvane
