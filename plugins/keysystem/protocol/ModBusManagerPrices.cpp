// Prices, discounts, happy hours, bonus, validators and the Orvanta (cash-box) mode.
#include "protocol/ModBusManagerCore.h"

namespace tolvane {

using namespace reader_map;
using modbus_manager::Flag;
using modbus_manager::Put;

namespace {

// The happy-hour period's index into the per-period address tables, or -1.
int PeriodIndex(std::uint32_t period) {
    return period == 1 || period == 2 ? int(period) - 1 : -1;
}

constexpr int kCoinBlock = 10;

} // namespace

// Shared by the key and VIP discounts. ReadEach fetches all three addresses, then every output is
// filled from the values now held whether or not the reads succeeded, so a caller must check the
// returned result before trusting them.
int CModBusManager::ReadDiscount(std::uint16_t policyCoil, std::uint16_t enabledCoil,
                                 std::uint16_t valueRegister, std::uint32_t* policy,
                                 std::uint32_t* enabled, std::uint16_t* value) {
    return Locked([&] {
        const bool ok = ReadEach({policyCoil, enabledCoil, valueRegister});
        Put(policy, Value(policyCoil));
        Put(enabled, Value(enabledCoil));
        Put(value, Value(valueRegister));
        return ok;
    });
}

// Any nonzero policy or enabled value is sent as a set coil. The && chain stops at the first
// failed write, so a failure on the policy coil leaves the enabled coil and the value register
// unchanged.
int CModBusManager::WriteDiscount(std::uint16_t policyCoil, std::uint16_t enabledCoil,
                                  std::uint16_t valueRegister, std::uint32_t policy,
                                  std::uint32_t enabled, std::uint16_t value) {
    return Locked([&] {
        return Write(policyCoil, policy != 0) && Write(enabledCoil, enabled != 0) &&
               Write(valueRegister, value);
    });
}

// Binds the generic discount reader to the discount-key addresses; the VIP pair below does the
// same with the VIP addresses.
int CModBusManager::ReadDiscountKeyDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                            std::uint16_t* value) {
    return ReadDiscount(kDiscountKeyPolicy, kDiscountKeyEnabled, kDiscountKeyValue, policy, enabled,
                        value);
}

int CModBusManager::WriteDiscountKeyDiscount(std::uint32_t policy, std::uint32_t enabled,
                                             std::uint16_t value) {
    return WriteDiscount(kDiscountKeyPolicy, kDiscountKeyEnabled, kDiscountKeyValue, policy,
                         enabled, value);
}

int CModBusManager::ReadVipDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                    std::uint16_t* value) {
    return ReadDiscount(kVipDiscountPolicy, kVipDiscountEnabled, kVipDiscountValue, policy, enabled,
                        value);
}

int CModBusManager::WriteVipDiscount(std::uint32_t policy, std::uint32_t enabled,
                                     std::uint16_t value) {
    return WriteDiscount(kVipDiscountPolicy, kVipDiscountEnabled, kVipDiscountValue, policy,
                         enabled, value);
}

// Reads kPriceLines lines from the cash and key price tables. ReadCashBoxPrices uses the same two
// tables with a kCashBoxPriceLines count instead.
int CModBusManager::ReadPrices(PriceLine* lines) {
    return Locked([&] { return ReadPriceLines(kCashPrices, kKeyPrices, kPriceLines, lines); });
}

int CModBusManager::WritePrices(const PriceLine* lines) {
    return Locked([&] { return WritePriceLines(kCashPrices, kKeyPrices, kPriceLines, lines); });
}

int CModBusManager::ReadHappyHour(std::uint32_t period, std::uint32_t* enabled,
                                  std::uint32_t* keyOnly, std::uint32_t* discountPolicy,
                                  std::uint16_t* discountValue, std::uint8_t* startHour,
                                  std::uint8_t* startMinute, std::uint8_t* endHour,
                                  std::uint8_t* endMinute, std::uint32_t* lineFlags) {
    // Only periods 1 and 2 are accepted; any other value returns 0 before the lock is taken or the
    // bus is touched.
    const int p = PeriodIndex(period);
    if (p < 0) {
        return 0;
    }
    return Locked([&] {
        const std::uint16_t lines = kHappyHourLines[p];
        // The four holding registers of per-line flags are read first. If that block read fails,
        // the && skips ReadEach entirely and the outputs come from whatever values are already
        // held.
        const bool ok = modbus_->ReadHoldingRegisters(lines, 4) &&
                        ReadEach({kHappyHourEnabled[p], kHappyHourKeyOnly[p], kHappyHourPolicy[p],
                                  kHappyHourValue[p], kHappyHourStart[p], kHappyHourEnd[p]});
        // Only a stored 1 counts as on; 0, 2 or any other value is reported as 0.
        Put(enabled, Value(kHappyHourEnabled[p]) == 1 ? 1 : 0);
        Put(keyOnly, Value(kHappyHourKeyOnly[p]) == 1 ? 1 : 0);
        Put(discountPolicy, Flag(Value(kHappyHourPolicy[p])));
        Put(discountValue, Value(kHappyHourValue[p]));
        // Hour is in the low byte and minute in the high byte, so a stored 0x1E08 gives hour 8 and
        // minute 30.
        Put(startHour, Value(kHappyHourStart[p]) & 0xFF);
        Put(startMinute, Value(kHappyHourStart[p]) >> 8);
        Put(endHour, Value(kHappyHourEnd[p]) & 0xFF);
        Put(endMinute, Value(kHappyHourEnd[p]) >> 8);
        // lineFlags interleaves both periods: line k of period p sits at index 2*k+p, so the array
        // needs at least 2*kHappyHourLineCount entries. Line k's bit is in register lines + k/16
        // at bit 15 - k%16; for example k = 17 is register lines+1, bit 14.
        for (int k = 0; lineFlags != nullptr && k < kHappyHourLineCount; ++k) {
            const std::uint16_t word = Value(static_cast<std::uint16_t>(lines + k / 16));
            lineFlags[2 * k + p] = (word >> (15 - k % 16)) & 1u;
        }
        return ok;
    });
}

int CModBusManager::WriteHappyHour(std::uint32_t period, std::uint32_t enabled,
                                   std::uint32_t keyOnly, std::uint32_t discountPolicy,
                                   std::uint16_t discountValue, std::uint8_t startHour,
                                   std::uint8_t startMinute, std::uint8_t endHour,
                                   std::uint8_t endMinute, const std::uint32_t* lineFlags) {
    const int p = PeriodIndex(period);
    // A null lineFlags is rejected because all 64 line bits are rebuilt from it, not merged with
    // the values on the device.
    if (p < 0 || lineFlags == nullptr) {
        return 0;
    }
    return Locked([&] {
        const std::uint16_t lines = kHappyHourLines[p];
        // Builds four words from 64 line flags, indexing entry 2*(16*r+bit)+p, so the array is
        // read up to entry 127. Each word is staged with SetValue and all four are then sent by
        // one WriteMultipleRegisters.
        for (int r = 0; r < 4; ++r) {
            std::uint16_t word = 0;
            for (int bit = 0; bit < 16; ++bit) {
                if (lineFlags[2 * (16 * r + bit) + p] != 0) {
                    word |= static_cast<std::uint16_t>(0x8000u >> bit); // first line in bit 15
                }
            }
            modbus_->SetValue(static_cast<std::uint16_t>(lines + r), word);
        }
        // The line registers go first. If they fail, none of the period's other settings are
        // written. The start and end words use the same minute<<8 | hour packing that
        // ReadHappyHour unpacks.
        return modbus_->WriteMultipleRegisters(lines, 4) &&
               Write(kHappyHourEnabled[p], enabled != 0) &&
               Write(kHappyHourKeyOnly[p], keyOnly != 0) &&
               Write(kHappyHourPolicy[p], discountPolicy != 0) &&
               Write(kHappyHourValue[p], discountValue) &&
               Write(kHappyHourStart[p],
                     static_cast<std::uint16_t>(startMinute << 8 | startHour)) &&
               Write(kHappyHourEnd[p], static_cast<std::uint16_t>(endMinute << 8 | endHour));
    });
}

int CModBusManager::ReadBonusPolicy(std::uint32_t* cumulate, std::uint32_t* frequencyAll,
                                    std::uint32_t* enableAll, float* valueAll, float* maximumAll,
                                    std::uint32_t* frequencyBonus, std::uint32_t* enableBonus,
                                    float* valueBonus, float* maximumBonus) {
    return Locked([&] {
        // Each group takes four consecutive addresses from its enable address: enable, frequency,
        // value and maximum. The parameter list puts frequency before enable, so the Put calls
        // below map them explicitly.
        const bool ok = ReadEach({kBonusCumulate, kBonusAllEnable, kBonusAllEnable + 1,
                                  kBonusAllEnable + 2, kBonusAllEnable + 3, kBonusKeyEnable,
                                  kBonusKeyEnable + 1, kBonusKeyEnable + 2, kBonusKeyEnable + 3});
        // The outputs are filled even if a read failed, so they are meaningful only when the
        // result is nonzero.
        Put(cumulate, Value(kBonusCumulate));
        Put(enableAll, Value(kBonusAllEnable));
        Put(frequencyAll, Value(kBonusAllEnable + 1));
        Put(valueAll, Value(kBonusAllEnable + 2));
        Put(maximumAll, Value(kBonusAllEnable + 3));
        Put(enableBonus, Value(kBonusKeyEnable));
        Put(frequencyBonus, Value(kBonusKeyEnable + 1));
        Put(valueBonus, Value(kBonusKeyEnable + 2));
        Put(maximumBonus, Value(kBonusKeyEnable + 3));
        return ok;
    });
}

int CModBusManager::WriteBonusPolicy(std::uint32_t cumulate, std::uint32_t frequencyAll,
                                     std::uint32_t enableAll, float valueAll, float maximumAll,
                                     std::uint32_t frequencyBonus, std::uint32_t enableBonus,
                                     float valueBonus, float maximumBonus) {
    // Built before locking, in register order from kBonusAllEnable. The float values are reduced
    // to 16-bit words through TruncateToWord, and the counts are narrowed by a plain cast that
    // drops their upper bits.
    const std::uint16_t values[8] = {static_cast<std::uint16_t>(enableAll),
                                     static_cast<std::uint16_t>(frequencyAll),
                                     TruncateToWord(valueAll),
                                     TruncateToWord(maximumAll),
                                     static_cast<std::uint16_t>(enableBonus),
                                     static_cast<std::uint16_t>(frequencyBonus),
                                     TruncateToWord(valueBonus),
                                     TruncateToWord(maximumBonus)};
    return Locked([&] {
        // The cumulate coil is written first. A failure there, or at any later word, returns at
        // once and leaves the remaining addresses unwritten.
        if (!Write(kBonusCumulate, cumulate != 0)) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (!Write(static_cast<std::uint16_t>(kBonusAllEnable + i), values[i])) {
                return false;
            }
        }
        return true;
    });
}

int CModBusManager::ReadValidatorSettings(std::uint32_t* coinOutput, std::uint32_t* coinEnable,
                                          std::uint32_t* noteOutput, std::uint32_t* noteEnable,
                                          std::uint32_t* notesRequireKey) {
    return Locked([&] {
        const bool ok = ReadEach({kCoinValidator, kNoteValidator, kNotesRequireKey});
        // Each validator word holds the output setting in the high byte and the enable setting in
        // the low byte, so 0x0201 reads as output 2 and enable 1.
        Put(coinOutput, Value(kCoinValidator) >> 8);
        Put(coinEnable, Value(kCoinValidator) & 0xFF);
        Put(noteOutput, Value(kNoteValidator) >> 8);
        Put(noteEnable, Value(kNoteValidator) & 0xFF);
        Put(notesRequireKey, Value(kNotesRequireKey));
        return ok;
    });
}

int CModBusManager::WriteValidatorSettings(std::uint32_t coinOutput, std::uint32_t coinEnable,
                                           std::uint32_t noteOutput, std::uint32_t noteEnable,
                                           std::uint32_t notesRequireKey) {
    // Only the low 8 bits of each input are kept. For example, coinOutput 0x102 with coinEnable 1
    // packs to 0x0201, and the 0x100 bit of coinOutput is lost.
    const auto coin = static_cast<std::uint16_t>((coinOutput & 0xFF) << 8 | (coinEnable & 0xFF));
    const auto note = static_cast<std::uint16_t>((noteOutput & 0xFF) << 8 | (noteEnable & 0xFF));
    return Locked([&] {
        // The notes-require-key coil is written first. If it fails, neither validator word is
        // sent.
        return Write(kNotesRequireKey, notesRequireKey != 0) && Write(kCoinValidator, coin) &&
               Write(kNoteValidator, note);
    });
}

int CModBusManager::ReadCoinValues(std::uint16_t* values) {
    // Coin values are moved in blocks of kCoinBlock words, so ten values per request.
    return Locked([&] { return ReadBlocks(kCoinValues, kCoinCount, kCoinBlock, values); });
}

int CModBusManager::WriteCoinValues(const std::uint16_t* values) {
    // A null table is rejected before locking, so no partial write is started.
    if (values == nullptr) {
        return 0;
    }
    return Locked([&] { return WriteBlocks(kCoinValues, kCoinCount, kCoinBlock, values); });
}

int CModBusManager::ReadNoteValues(std::uint16_t* values) {
    // Passing kNoteCount as the block size moves the whole note table in one block.
    return Locked([&] { return ReadBlocks(kNoteValues, kNoteCount, kNoteCount, values); });
}

int CModBusManager::WriteNoteValues(const std::uint16_t* values) {
    if (values == nullptr) {
        return 0;
    }
    return Locked([&] { return WriteBlocks(kNoteValues, kNoteCount, kNoteCount, values); });
}

int CModBusManager::WriteCashBoxPrices(const PriceLine* lines) {
    return Locked(
        [&] { return WritePriceLines(kCashPrices, kKeyPrices, kCashBoxPriceLines, lines); });
}

int CModBusManager::ReadCashBoxPrices(PriceLine* lines) {
    return Locked(
        [&] { return ReadPriceLines(kCashPrices, kKeyPrices, kCashBoxPriceLines, lines); });
}

int CModBusManager::WriteCashBoxInputLevels(std::uint8_t levels) {
    return Locked([&] {
        // Bit i of levels is staged on coil kCashBoxInputs + i, so levels 0x05 stages coils 0 and
        // 2 as set and the other six as clear. All eight coils are then sent together by
        // WriteMultipleCoils.
        for (int i = 0; i < 8; ++i) {
            modbus_->SetValue(static_cast<std::uint16_t>(kCashBoxInputs + i), (levels >> i) & 1);
        }
        return modbus_->WriteMultipleCoils();
    });
}

int CModBusManager::ReadCashBoxInputLevels(std::uint8_t* levels) {
    return Locked([&] {
        // Reverses the packing: a nonzero coil i sets bit i. The byte is built and stored even if
        // ReadCoils failed.
        const bool ok = modbus_->ReadCoils(kCashBoxInputs, 8);
        std::uint8_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            if (Value(static_cast<std::uint16_t>(kCashBoxInputs + i)) != 0) {
                bits |= static_cast<std::uint8_t>(1u << i);
            }
        }
        Put(levels, bits);
        return ok;
    });
}

int CModBusManager::WriteCashBoxSettings(std::uint16_t multiplier, std::uint32_t binaryMode,
                                         std::uint16_t displayLanguage) {
    return Locked([&] {
        // Every request is made, whatever the one before it gave.
        const bool a = Write(kCashBoxMultiplier, multiplier);
        const bool b = Write(kCashBoxBinaryMode, binaryMode != 0);
        const bool c = Write(kCashBoxLanguage, displayLanguage);
        return a && b && c;
    });
}

int CModBusManager::ReadCashBoxSettings(std::uint16_t* multiplier, std::uint32_t* binaryMode,
                                        std::uint16_t* displayLanguage) {
    return Locked([&] {
        // All three reads are attempted before any result is checked, so one failure does not stop
        // the others. The outputs are filled either way.
        const bool a = Read(kCashBoxMultiplier);
        const bool b = Read(kCashBoxBinaryMode);
        const bool c = Read(kCashBoxLanguage);
        Put(multiplier, Value(kCashBoxMultiplier));
        Put(binaryMode, Value(kCashBoxBinaryMode));
        Put(displayLanguage, Value(kCashBoxLanguage));
        return a && b && c;
    });
}

int CModBusManager::ResetCashBoxData() {
    return Locked([&] {
        // Both data words are cleared, and the second write is attempted even when the first
        // fails.
        const bool a = Write(kCashBoxData[0], 0);
        const bool b = Write(kCashBoxData[1], 0);
        return a && b;
    });
}

} // namespace tolvane
