/*
 * Holds the mode page's settings for one card reader and moves them between the reader, the page's
 * controls and a mode settings file; ModBus and legacy readers use different reads, writes and
 * value layouts. ReadFromDevice and LoadSettingsFile each fill a copy of the page's values and put
 * it in place at the end, so a refused file leaves the page untouched. WriteToDevice sends the
 * held values through WriteModBus or WriteLegacy in a fixed order. Typed amounts pass through
 * SetAmountTexts, which turns decimal text into reader units in the base value's decimals, and
 * DeriveAfterLoad applies the same rules to a file's amounts. Several members carry state from one
 * call to the next: the currency and decimals from the last read, whether that read set the
 * Orvanta codes aside for the next write, the mono-price cash as last given, and the report of the
 * last load.
 */
#include "model/ModeModel.h"

#include <algorithm>

#include "files/ModeFile.h"
#include "files/SettingsFile.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "model/ReaderOperations.h"
#include "model/ReaderUnits.h"
#include "platform/decimal_text.h"
#include "platform/file_replace.h"

#include "protocol/ProtocolManager.h"
#include <cstring>

namespace tolvane {
namespace {

// The base value's text may show at most three decimals; DecimalsForBase passes this limit to
// DecimalsOfText, so it bounds the currency decimals a typed base value can set.
constexpr unsigned kMaxBaseDecimals = 3;
// A ModBus exchange factor keeps up to six decimals as its exponent, and ExchangeDialogValues
// shows every ModBus factor at exactly six decimals.
constexpr unsigned kMaxFactorDecimals = 6;
// A legacy exchange factor's own decimals are counted only up to three before ApplyExchangeDialog
// searches for a multiplier.
constexpr unsigned kMaxLegacyFactorDecimals = 3;
// Largest maximum recharge in reader units: larger typed or loaded amounts are lowered to it and
// reported as changed, not refused.
constexpr std::uint32_t kMaxRechargeCap = 65000;
// Largest 16-bit reader word: the ceiling for base value, recharge unit, ModBus bail and the
// mono-price cash without a key.
constexpr std::uint32_t kModeWord = 0xFFFF;
constexpr std::uint32_t kLegacyBailMax = 0x3FFF; // 14 bits
// The bail ceiling is also limited to 32767 times ten to the decimals, so at 0 decimals a ModBus
// bail stops at 32767 rather than 65535.
constexpr std::uint32_t kBailAmountMax = 32767;  // the field's range as an amount
// Largest legacy change value, 20 bits; a factor whose scaled value exceeds it clears the legacy
// exchange settings.
constexpr std::uint32_t kLegacyFactorMax = 0xFFFFF;
// Applied to enabled keys read in ModBus Orvanta mode: it keeps bit 0 and bits 7 to 15 and clears
// bits 1 to 6. Writes then mask with 0x7F, so only bit 0 (Configuration) can reach the reader,
// matching Enabling, which offers only the Configuration key there.
constexpr std::uint16_t kOrvantaKeyMask = 0xFF81;

// Bit of each key class in the enabled-keys map; -1: the reader kind has none.
int KeyBit(bool modbus, KeyClass key) {
    // The two reader kinds place keys differently from Free onwards: Free is bit 4 on ModBus but
    // bit 3 on legacy, and Maintenance is 6 against 4. DiscountVip has no bit on legacy readers,
    // so KeyEnabled reports it off and SetKeyEnabled ignores it.
    switch (key) {
    case KeyClass::Configuration:
        return 0;
    case KeyClass::Recharge:
        return 1;
    case KeyClass::Discount:
        return 2;
    case KeyClass::DiscountVip:
        return modbus ? 3 : -1;
    case KeyClass::Free:
        return modbus ? 4 : 3;
    case KeyClass::Maintenance:
        return modbus ? 6 : 4;
    case KeyClass::Bonus:
        return 5;
    }
    // Reached only for a KeyClass value outside the listed cases, which then counts as having no
    // bit.
    return -1;
}

std::string FixedText(std::int64_t scaled, unsigned decimals) {
    // Formats a scaled integer with the given decimals; the rest of the file treats it as the
    // inverse of ParseScaledDecimal at the same decimals, for example base->text rebuilt from
    // base->units.
    return platform::FormatScaledDecimal(scaled, decimals);
}

// Reads shared by both reader kinds, each into its fields only when it succeeded.
bool ReadOldCodes(CProtocolManager& m, CModeValues& v) {
    // The operator code goes through a 32-bit temporary because the call fills a 32-bit value
    // while the page holds 16 bits. The temporary starts from the page's value and is copied back,
    // narrowed to its low 16 bits, only on success, so a failed read leaves the operator code as
    // it was.
    std::uint32_t oldOperator = v.oldOperatorCode;
    if (m.ReadChangeCodes(&v.oldLocationCode, &v.oldMachineCode, &oldOperator, &v.changeCodes) ==
        0) {
        return false;
    }
    v.oldOperatorCode = static_cast<std::uint16_t>(oldOperator);
    return true;
}

void ReadBail(CProtocolManager& m, CModeValues& v) {
    // Only the bail value is guarded by a local; the function returns nothing, so both reader
    // kinds ignore a failed bail read in their result.
    std::uint16_t bail = 0;
    if (m.ReadBailSettings(&v.bailEnable, &v.bailMode, &bail) != 0) {
        v.bailValue = bail;
    }
}

bool ReadRechargeUnitInto(CProtocolManager& m, CModeValues& v) {
    double unit = 0;
    if (m.ReadRechargeUnit(&unit) == 0) {
        return false;
    }
    // The reader gives a double; the conversion drops any fraction, so 12.9 becomes 12 reader
    // units.
    v.rechargeUnit = static_cast<std::uint32_t>(unit);
    return true;
}

// The currency word, the mode of operation, the maximum recharge and base value, the enabled
// keys.
bool ReadCurrencyModeAmountsAndKeys(CProtocolManager& m, CModeValues& v) {
    // All four reads are attempted even after an earlier one fails; ok only records failures. The
    // enabled-keys read is the left operand of the final &&, so it also runs regardless.
    bool ok = true;
    std::uint16_t word = 0;
    if (m.ReadCurrency(&word) != 0) {
        // Low byte is the currency number, high byte its decimals: the word 0x0203 gives index 3
        // with 2 decimals. CurrencyWord packs the same layout for writing.
        v.currencyIndex = word & 0xFF;
        v.currencyDecimals = static_cast<std::uint8_t>(word >> 8);
    } else {
        ok = false;
    }
    std::uint16_t mode = 0;
    if (m.ReadOperatingMode(&mode) != 0) {
        v.operatingMode = mode;
    } else {
        ok = false;
    }
    double maxRecharge = 0, baseValue = 0;
    if (m.ReadMaxRechargeAndBaseValue(&maxRecharge, &baseValue) != 0) {
        v.maxRecharge = static_cast<std::uint32_t>(maxRecharge);
        v.baseValue = static_cast<std::uint32_t>(baseValue);
    } else {
        ok = false;
    }
    return m.ReadEnabledKeys(&v.enabledKeys) != 0 && ok;
}

} // namespace

void CModeDialogModel::SetCurrencyNames(std::optional<std::vector<std::string>> names) {
    // No names gives an empty list. That turns off the index clamp in ReadFromDevice, makes
    // SaveSettingsFile store position 0xFFFF, and makes SetCurrencySelection ignore every
    // position.
    currencyNames_ = names ? std::move(*names) : std::vector<std::string>{};
}

void CModeDialogModel::SetReader(const ReaderContext& reader) {
    CPageModel::SetReader(reader);
    // The page takes the mode the reader context reports, so Enabling and the write paths see it
    // before any read.
    Values().operatingMode = reader.operatingMode;
}

bool CModeDialogModel::IsModBusReader() const {
    return IsModBus(Reader().deviceKind);
}

bool CModeDialogModel::IsMdbMode(std::uint8_t deviceKind, std::uint16_t mode) {
    return IsModBus(deviceKind) ? mode == kModBusModeMdb : mode == kLegacyModeMdb;
}

unsigned CModeDialogModel::FirmwareNumber() const {
    // ModBus readers report firmware in BCD, converted by BcdNumber; legacy readers give a plain
    // number. Every firmware test in this file (15, 201, the bail threshold) uses the converted
    // value.
    return IsModBusReader() ? BcdNumber(Reader().firmware) : Reader().firmware;
}

unsigned CModeDialogModel::BugfixNumber() const {
    return IsModBusReader() ? BcdNumber(Reader().bugfix) : Reader().bugfix;
}

// ---- Reading ----

bool CModeDialogModel::ReadFromDevice(CProtocolManager& m) {
    // Read into a copy: a failed read leaves what the page holds alone where it must, and the
    // page's values change all at once.
    CModeValues v = Values();
    // The mode is reset to the reader context's, and ReadModBus branches on it. A failed
    // identification counts in the result but does not stop the other reads.
    v.operatingMode = Reader().operatingMode;
    const bool identified = m.ReadIdentification(&v.readerSerial, &v.locationCode, &v.machineCode,
                                                 &v.operatorCode, &v.machineSerial) != 0;
    if (identified) {
        SetSerialRead(v.readerSerial);
    }
    // The reader-kind reads are the left operand, so they run even when identification failed; the
    // result is true only if both succeeded.
    bool ok = (IsModBusReader() ? ReadModBus(m, v) : ReadLegacy(m, v)) && identified;
    // Recorded before the clamp below: CurrencyWord falls back to readerCurrency_ when no entry is
    // selected, and PendingDecimalsChange compares the page's decimals with readerDecimals_.
    readerCurrency_ = v.currencyIndex;
    readerDecimals_ = v.currencyDecimals;
    // With 10 currency names and a reader index of 12, the page shows and later writes index 0;
    // with no names loaded, the index is kept as read.
    if (!currencyNames_.empty() && v.currencyIndex >= currencyNames_.size()) {
        v.currencyIndex = 0;
    }
    v.baseValueText = FixedText(v.baseValue, v.currencyDecimals);
    Values() = std::move(v);
    // Forgetting the remembered mono cash makes MonoCashGiven start again from the freshly read
    // amount and decimals.
    monoCashGiven_.reset();
    return ok;
}

bool CModeDialogModel::ReadModBus(CProtocolManager& m, CModeValues& v) {
    bool ok = true;
    const std::uint16_t mode = v.operatingMode;
    // Records at read time whether the codes were set aside; WriteModBus restores them only when
    // this is true.
    codesKeptAside_ = mode == kModBusModeOrvanta;
    if (mode == kModBusModeOrvanta) {
        // In Orvanta mode the identification codes are moved aside and shown as zero. WriteModBus
        // writes the saved codes back, so the zeros never reach the reader.
        v.savedLocationCode = v.locationCode;
        v.savedMachineCode = v.machineCode;
        v.savedOperatorCode = v.operatorCode;
        v.locationCode = v.machineCode = v.operatorCode = 0;
        // Each step has the form `call != 0 && ok` with the call on the left, so every setting is
        // read even after a failure, and ok only collects the outcome.
        ok = m.ReadCashBoxInputLevels(&v.cashBoxInputLevels) != 0 && ok;
        ok = m.ReadCashBoxSettings(&v.cashBoxMultiplier, &v.cashBoxBinaryMode,
                                   &v.cashBoxLanguage) != 0 &&
             ok;
    } else {
        ok = ReadOldCodes(m, v) && ok;
        ReadBail(m, v); // does not count
        ok = m.ReadVendingMode(&v.exeSellingMode, &v.multiTime) != 0 && ok;
        // The timeout goes through a 32-bit temporary seeded with the page's value and narrowed to
        // 8 bits; a failed read therefore writes back the old value.
        std::uint32_t timeout = v.mdbTimeout;
        ok = m.ReadMdbAddressAndTimeout(&v.mdbAddress, &timeout) != 0 && ok;
        v.mdbTimeout = static_cast<std::uint8_t>(timeout);
        ok = m.ReadVendingFailure(&v.vendingFailure) != 0 && ok;
        ok = m.ReadPriceManagement(&v.priceManagement, &v.priceError) != 0 && ok;
        ok = m.ReadMdbSellingMode(&v.mdbSellingMode) != 0 && ok;
        std::uint32_t low = 0, high = 0, parameters = 0, enable = 0;
        // The parameters word packs four fields: bits 0-6 old currency, bit 7 convert-all, bits
        // 8-11 old decimals, bits 12-15 factor exponent. For 0x3285 that gives old currency 5,
        // convert-all 1, 2 decimals and exponent 3. WriteModBus packs it the same way.
        if (m.ReadChangeSettings(&low, &high, &parameters, &enable) != 0) {
            v.factorLow = static_cast<std::uint16_t>(low);
            v.factorHigh = static_cast<std::uint16_t>(high);
            // Only the low byte of the enable value is kept.
            v.conversionEnabled = enable & 0xFF;
            v.oldCurrency = parameters & 0x7F;
            v.convertAllCurrencies = (parameters >> 7) & 1;
            v.oldCurrencyDecimals = (parameters >> 8) & 0xF;
            v.factorExponent = (parameters >> 12) & 0xF;
        } else {
            ok = false;
        }
        ok = m.ReadSignalEmptyKey(&v.signalEmptyKey) != 0 && ok;
        // The Gorlund flag exists only in MDB mode on firmware 15 or later; Enabling offers its
        // control under the same condition.
        if (FirmwareNumber() >= 15 && mode == kModBusModeMdb) {
            ok = m.ReadGorlundCompatible(&v.gorlundCompatible) != 0 && ok;
        }
        if (mode == kModBusModeMdb) {
            ok = m.ReadIsoCurrencyCode(&v.isoCurrencyCode) != 0 && ok;
        }
    }
    // Currency, mode, amounts and keys are read for every ModBus mode, after the mode-specific
    // settings.
    ok = ReadCurrencyModeAmountsAndKeys(m, v) && ok;
    if (mode == kModBusModeOrvanta) {
        // Applied after the keys are read, so the mask also covers keys that were enabled before
        // Orvanta mode was chosen.
        v.enabledKeys &= kOrvantaKeyMask;
    }
    // The recharge unit is read last for every ModBus mode, and its result counts.
    return ReadRechargeUnitInto(m, v) && ok;
}

bool CModeDialogModel::ReadLegacy(CProtocolManager& m, CModeValues& v) {
    // Old codes and the common amounts are read for every legacy mode. The mode-specific reads
    // below are chosen by the reader context's mode, not by the mode value just read into v.
    bool ok = ReadOldCodes(m, v);
    ok = ReadCurrencyModeAmountsAndKeys(m, v) && ok;
    ReadBail(m, v); // does not count
    // Shares the recharge-unit read between three cases; in legacy MDB mode the recharge unit is
    // not read, and Enabling hides it there.
    auto readUnit = [&] { return ReadRechargeUnitInto(m, v); };
    switch (Reader().operatingMode) {
    case kModeExecutive:
        ok = m.ReadVendingMode(&v.exeSellingMode, &v.multiTime) != 0 && ok;
        ok = readUnit() && ok;
        ok = m.ReadVendingFailure(&v.vendingFailure) != 0 && ok;
        ok = m.ReadPriceManagement(&v.priceManagement, &v.priceError) != 0 && ok;
        ok = m.ReadSignalEmptyKey(&v.signalEmptyKey) != 0 && ok;
        break;
    case kLegacyModeParallelMono: {
        ok = m.ReadVendingMode(&v.exeSellingMode, &v.multiTime) != 0 && ok;
        ok = readUnit() && ok;
        // The six choice settings come as 32-bit values and are stored as signed ints. They are
        // copied only on success, so a failed read leaves the page's fields as they were.
        std::uint32_t s[6] = {};
        if (m.ReadParallelMonoSettings(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &v.monoResetDelay,
                                       &v.monoImpulseDuration, &v.monoTimer) != 0) {
            v.monoMode = static_cast<std::int32_t>(s[0]);
            v.monoResetType = static_cast<std::int32_t>(s[1]);
            v.monoEnabling = static_cast<std::int32_t>(s[2]);
            v.monoResetLevel = static_cast<std::int32_t>(s[3]);
            v.monoEnableButton = static_cast<std::int32_t>(s[4]);
            v.monoCountDownType = static_cast<std::int32_t>(s[5]);
        } else {
            ok = false;
        }
        ok = m.ReadParallelMonoMaxCash(&v.monoMaxCashWithoutKey) != 0 && ok;
        ok = m.ReadParallelMonoOptions(&v.monoOptions[0], &v.monoOptions[1], &v.monoOptions[2]) !=
                 0 &&
             ok;
        break;
    }
    case kLegacyModeMdb: {
        ok = m.ReadMdbSellingMode(&v.mdbSellingMode) != 0 && ok;
        std::uint32_t timeout = v.mdbTimeout;
        ok = m.ReadMdbAddressAndTimeout(&v.mdbAddress, &timeout) != 0 && ok;
        v.mdbTimeout = static_cast<std::uint8_t>(timeout);
        ok = m.ReadIsoCurrencyCode(&v.isoCurrencyCode) != 0 && ok;
        break;
    }
    case kLegacyModeParallelMulti: {
        ok = m.ReadVendingMode(&v.exeSellingMode, &v.multiTime) != 0 && ok;
        ok = readUnit() && ok;
        ok = m.ReadVendingFailure(&v.vendingFailure) != 0 && ok;
        std::uint32_t s[6] = {};
        // Reset time and line times are filled directly by the call; the other six settings go
        // through the temporaries and are copied only on success.
        if (m.ReadParallelMultiSettings(&s[0], &v.multiResetTime, &s[1], &s[2], &s[3], &s[4], &s[5],
                                        v.multiLineTimes) != 0) {
            v.multiMode = static_cast<std::int32_t>(s[0]);
            v.multiResetMode = static_cast<std::int32_t>(s[1]);
            v.multiResetLevel = static_cast<std::int32_t>(s[2]);
            v.multiOutputLevel = static_cast<std::int32_t>(s[3]);
            v.multiButtonLevel = static_cast<std::int32_t>(s[4]);
            v.multiOutputTimer = static_cast<std::int32_t>(s[5]);
        } else {
            ok = false;
        }
        break;
    }
    // A mode this code does not know counts as a failed read, but the change settings below are
    // still read.
    default:
        ok = false;
        break;
    }
    std::uint32_t type = 0, multiplier = 0, change = 0;
    // Legacy readers use the same call with three outputs, meaning type, multiplier and change
    // value, and no enable output. ApplyExchangeDialog computes these three from the dialog.
    if (m.ReadChangeSettings(&type, &multiplier, &change, nullptr) != 0) {
        v.oldChangeType = static_cast<std::uint8_t>(type);
        v.oldChangeMultiplier = static_cast<std::uint8_t>(multiplier);
        v.oldChange = change;
    } else {
        ok = false;
    }
    if (Reader().operatingMode == kLegacyModeParallelMulti) {
        // Derived from the decimals just read: 2 decimals give 1 and anything else gives 0.
        // DecimalsForBase turns it back into 2 or 0 decimals.
        v.multiUse2Decimals = v.currencyDecimals == 2 ? 1 : 0;
    }
    return ok;
}

// ---- Writing ----

bool CModeDialogModel::WriteToDevice(CProtocolManager& m) {
    // Cleared first so that a write that fails before identification reports no serial as given;
    // WriteIdentification sets it again.
    SetSerialGiven(std::nullopt);
    const CModeValues& v = Values();
    // The currency word is built once, from the selected index or the reader's own number plus the
    // page's decimals, and both write paths send it unchanged.
    const std::uint16_t word = CurrencyWord();
    return IsModBusReader() ? WriteModBus(m, v, word) : WriteLegacy(m, v, word);
}

bool CModeDialogModel::WriteIdentification(CProtocolManager& m, std::uint16_t location,
                                           std::uint16_t machine, std::uint16_t op) {
    // The serial is chosen by SerialToWrite, not taken from the page's values; the machine serial
    // always comes from the page.
    const std::uint32_t serial = SerialToWrite();
    const bool ok =
        m.WriteIdentification(serial, location, machine, op, Values().machineSerial) != 0;
    std::optional<std::uint32_t> given;
    if (ok) {
        given = serial;
    } else if (serial != SerialOnLine()) {
        // The serial goes first: a later part of the identification that was not taken leaves
        // it given all the same, which the reader tells.
        std::uint32_t now = 0;
        // Only the serial is read back; the other outputs are passed as null. A failed read or a
        // different serial leaves no serial given.
        if (m.ReadIdentification(&now, nullptr, nullptr, nullptr, nullptr) != 0 && now == serial) {
            given = serial;
        }
    }
    // Called on every path, with an empty value when the serial was not taken, so no earlier value
    // survives; SerialTaken runs only for a given serial.
    SetSerialGiven(given);
    if (given) {
        SerialTaken(*given);
    }
    return ok;
}

bool CModeDialogModel::WriteModBus(CProtocolManager& m, const CModeValues& v,
                                   std::uint16_t currencyWord) {
    bool ok = true;
    const std::uint16_t mode = v.operatingMode;
    std::uint16_t location = v.locationCode, machine = v.machineCode, op = v.operatorCode;
    // The saved codes are used only when the last read itself saw Orvanta mode. A page switched to
    // Orvanta without such a read writes its own displayed codes.
    if (mode == kModBusModeOrvanta && codesKeptAside_) {
        location = v.savedLocationCode;
        machine = v.savedMachineCode;
        op = v.savedOperatorCode;
    }
    if (mode == kModBusModeOrvanta) {
        // The Orvanta cash-box settings are written before identification; other ModBus modes skip
        // them.
        ok = m.WriteCashBoxInputLevels(v.cashBoxInputLevels) != 0 && ok;
        ok = m.WriteCashBoxSettings(v.cashBoxMultiplier, v.cashBoxBinaryMode, v.cashBoxLanguage) !=
                 0 &&
             ok;
    }
    ok = WriteIdentification(m, location, machine, op) && ok;
    if (mode != kModBusModeOrvanta) {
        // The change-codes write goes out only when at least one old code differs from its current
        // value.
        if (v.oldLocationCode != v.locationCode || v.oldMachineCode != v.machineCode ||
            v.oldOperatorCode != v.operatorCode) {
            ok = m.WriteChangeCodes(v.oldLocationCode, v.oldMachineCode, v.oldOperatorCode,
                                    v.changeCodes) != 0 &&
                 ok;
        }
        // Written for every ModBus mode except Orvanta, narrowed to 16 bits; SetAmountTexts keeps
        // a ModBus bail at or below 65535.
        ok = m.WriteBailSettings(v.bailEnable, v.bailMode,
                                 static_cast<std::uint16_t>(v.bailValue)) != 0 &&
             ok;
        // The vending-mode write carries the Executive selling mode; in MDB mode the page's
        // choice is the MDB one, which has its own write below.
        ok = m.WriteVendingMode(v.exeSellingMode, v.multiTime) != 0 && ok;
        ok = m.WriteMdbAddressAndTimeout(v.mdbAddress, v.mdbTimeout) != 0 && ok;
        ok = m.WriteVendingFailure(v.vendingFailure) != 0 && ok;
        ok = m.WritePriceManagement(v.priceManagement, v.priceError) != 0 && ok;
        ok = m.WriteMdbSellingMode(v.mdbSellingMode) != 0 && ok;
        const std::uint32_t low = v.factorLow, high = v.factorHigh;
        // Same layout as the read, each field masked so an out-of-range value cannot spill into
        // its neighbour: old currency 5, convert-all 1, 2 decimals and exponent 3 pack to 0x3285.
        const std::uint32_t parameters =
            (v.oldCurrency & 0x7Fu) | (v.convertAllCurrencies & 1u) << 7 |
            (v.oldCurrencyDecimals & 0xFu) << 8 | (v.factorExponent & 0xFu) << 12;
        const std::uint32_t enable = v.conversionEnabled;
        ok = m.WriteChangeSettings(&low, &high, &parameters, &enable) != 0 && ok;
        ok = m.WriteSignalEmptyKey(v.signalEmptyKey) != 0 && ok;
        if (FirmwareNumber() >= 15 && mode == kModBusModeMdb) {
            ok = m.WriteGorlundCompatible(v.gorlundCompatible) != 0 && ok;
        }
        if (mode == kModBusModeMdb) {
            ok = m.WriteIsoCurrencyCode(v.isoCurrencyCode) != 0 && ok;
        }
        // Outside Orvanta mode the decimals go with the base value in a write of their own,
        // besides the currency word sent below.
        ok = m.WriteDecimalsAndBaseValue(v.currencyDecimals, v.baseValue) != 0 && ok;
    }
    // Every ModBus mode ends with currency, mode, amounts, keys and recharge unit in this order.
    ok = m.WriteCurrency(currencyWord) != 0 && ok;
    ok = m.WriteOperatingMode(mode) != 0 && ok;
    // Both amounts are narrowed to 16 bits; SetAmountTexts and DeriveAfterLoad keep the maximum at
    // or below 65000 and the base at or below 65535.
    ok = m.WriteMaxRechargeAndBaseValue(static_cast<std::uint16_t>(v.maxRecharge),
                                        static_cast<std::uint16_t>(v.baseValue)) != 0 &&
         ok;
    // Only bits 0-6 are written, the seven bits KeyBit can return.
    ok = m.WriteEnabledKeys(v.enabledKeys & 0x7F) != 0 && ok;
    ok = m.WriteRechargeUnit(v.rechargeUnit) != 0 && ok;
    return ok;
}

bool CModeDialogModel::WriteLegacy(CProtocolManager& m, const CModeValues& v,
                                   std::uint16_t currencyWord) {
    // Legacy order: identification, changed codes, common amounts and keys, decimals with base
    // value, then the mode's own settings and finally the change settings.
    bool ok = WriteIdentification(m, v.locationCode, v.machineCode, v.operatorCode);
    if (v.oldLocationCode != v.locationCode || v.oldMachineCode != v.machineCode ||
        v.oldOperatorCode != v.operatorCode) {
        ok = m.WriteChangeCodes(v.oldLocationCode, v.oldMachineCode, v.oldOperatorCode,
                                v.changeCodes) != 0 &&
             ok;
    }
    ok = m.WriteCurrency(currencyWord) != 0 && ok;
    ok = m.WriteOperatingMode(v.operatingMode) != 0 && ok;
    ok = m.WriteMaxRechargeAndBaseValue(static_cast<std::uint16_t>(v.maxRecharge),
                                        static_cast<std::uint16_t>(v.baseValue)) != 0 &&
         ok;
    ok = m.WriteEnabledKeys(v.enabledKeys & 0x7F) != 0 && ok;
    ok = m.WriteDecimalsAndBaseValue(v.currencyDecimals, v.baseValue) != 0 && ok;
    // Narrowed once here. Although bail is read in every legacy mode, it is written only in
    // Executive and MDB modes.
    const auto bail = static_cast<std::uint16_t>(v.bailValue);
    switch (v.operatingMode) {
    case kModeExecutive:
        ok = m.WriteVendingMode(v.exeSellingMode, v.multiTime) != 0 && ok;
        ok = m.WriteBailSettings(v.bailEnable, v.bailMode, bail) != 0 && ok;
        ok = m.WriteRechargeUnit(v.rechargeUnit) != 0 && ok;
        ok = m.WriteVendingFailure(v.vendingFailure) != 0 && ok;
        ok = m.WritePriceManagement(v.priceManagement, v.priceError) != 0 && ok;
        ok = m.WriteSignalEmptyKey(v.signalEmptyKey) != 0 && ok;
        break;
    case kLegacyModeParallelMono:
        ok = m.WriteVendingMode(v.exeSellingMode, v.multiTime) != 0 && ok;
        ok = m.WriteRechargeUnit(v.rechargeUnit) != 0 && ok;
        ok = m.WriteParallelMonoSettings(static_cast<std::uint32_t>(v.monoMode),
                                         static_cast<std::uint32_t>(v.monoResetType),
                                         static_cast<std::uint32_t>(v.monoEnabling),
                                         static_cast<std::uint32_t>(v.monoResetLevel),
                                         static_cast<std::uint32_t>(v.monoEnableButton),
                                         static_cast<std::uint32_t>(v.monoCountDownType),
                                         v.monoResetDelay, v.monoImpulseDuration,
                                         v.monoTimer) != 0 &&
             ok;
        ok = m.WriteParallelMonoMaxCash(v.monoMaxCashWithoutKey) != 0 && ok;
        ok =
            m.WriteParallelMonoOptions(v.monoOptions[0], v.monoOptions[1], v.monoOptions[2]) != 0 &&
            ok;
        break;
    case kLegacyModeMdb:
        ok = m.WriteMdbSellingMode(v.mdbSellingMode) != 0 && ok;
        ok = m.WriteBailSettings(v.bailEnable, v.bailMode, bail) != 0 && ok;
        ok = m.WriteMdbAddressAndTimeout(v.mdbAddress, v.mdbTimeout) != 0 && ok;
        ok = m.WriteIsoCurrencyCode(v.isoCurrencyCode) != 0 && ok;
        break;
    case kLegacyModeParallelMulti:
        ok = m.WriteVendingMode(v.exeSellingMode, v.multiTime) != 0 && ok;
        ok = m.WriteRechargeUnit(v.rechargeUnit) != 0 && ok;
        ok = m.WriteVendingFailure(v.vendingFailure) != 0 && ok;
        ok = m.WriteParallelMultiSettings(static_cast<std::uint32_t>(v.multiMode), v.multiResetTime,
                                          static_cast<std::uint32_t>(v.multiResetMode),
                                          static_cast<std::uint32_t>(v.multiResetLevel),
                                          static_cast<std::uint32_t>(v.multiOutputLevel),
                                          static_cast<std::uint32_t>(v.multiButtonLevel),
                                          static_cast<std::uint32_t>(v.multiOutputTimer),
                                          v.multiLineTimes) != 0 &&
             ok;
        break;
    // An unknown mode writes nothing mode-specific and does not affect the result.
    default:
        break;
    }
    const std::uint32_t type = v.oldChangeType, multiplier = v.oldChangeMultiplier,
                        change = v.oldChange;
    // The change settings are written in every legacy mode, matching the read, with no enable
    // value.
    ok = m.WriteChangeSettings(&type, &multiplier, &change, nullptr) != 0 && ok;
    return ok;
}

// ---- The mode settings file ----

bool CModeDialogModel::SaveSettingsFile(const std::string& path, std::string* error) const {
    const CModeValues& v = Values();
    // 0xFFFF marks an index that has no name in the list, which covers every index when the list
    // is empty.
    const std::uint16_t position =
        v.currencyIndex < currencyNames_.size() ? v.currencyIndex : std::uint16_t{0xFFFF};
    return SaveSettingsText(path, FormatModeFile(v, Reader().deviceKind, position), error);
}

bool CModeDialogModel::LoadSettingsFile(const std::string& path) {
    // Reset before opening, so a file that cannot be read leaves an empty report with opened false
    // and nothing pending for TakeUnshownLoad.
    lastLoad_ = {};
    loadUnshown_ = false;
    const auto bytes = ReadSettingsFileBytes(path);
    if (!bytes) {
        return false;
    }
    lastLoad_.opened = true;
    // Set as soon as the file opens, even if its values are refused or incomplete, so the report
    // is handed out once by TakeUnshownLoad.
    loadUnshown_ = true;
    // Into a copy: a file with a value the reader cannot take is refused whole.
    CModeValues v = Values();
    // Cleared so that a non-empty text after ApplyModeFile shows that the file held a base value;
    // DeriveAfterLoad branches on that.
    v.baseValueText.clear();
    const ModeFileResult result = ApplyModeFile(*bytes, Reader().deviceKind, v);
    lastLoad_.incompatibleKind = result.incompatibleKind;
    lastLoad_.otherMode = result.otherMode;
    lastLoad_.missing = result.missing;
    // On refusal the copy is dropped: every page value stays as it was, and the report names the
    // refused value with its allowed range.
    if (auto refused = DeriveAfterLoad(v, !v.baseValueText.empty(), result, &lastLoad_.changed)) {
        lastLoad_.refused = std::move(refused);
        return false;
    }
    // Decimals the file names for its amounts but that the page could not take (fewer than its
    // base value shows, or a base value they do not fit) leave the amounts in other decimals
    // than the file meant: said as an element that could not be taken.
    const bool ownSetting = !IsModBusReader() && v.operatingMode == kLegacyModeParallelMulti;
    // For example, a file naming 2 decimals whose derivation ended at 3 is reported as missing
    // "CurrencyDecimals". Legacy parallel multi-price is skipped because its decimals follow
    // multiUse2Decimals.
    if (result.savedDecimals && !ownSetting && v.currencyDecimals != *result.savedDecimals) {
        lastLoad_.missing.emplace_back("CurrencyDecimals");
    }
    Values() = std::move(v);
    monoCashGiven_.reset();
    // The loaded values are kept even when this is false; false only means some element was
    // missing or not taken.
    return lastLoad_.missing.empty();
}

std::string CModeDialogModel::UnshownValues() const {
    const CModeValues& v = Values();
    std::string out;
    // Each value is followed by one space, including the last. The fixed order of the lists below
    // is the text's only structure, so reordering them changes the result.
    const auto add = [&out](auto value) {
        out += std::to_string(value);
        out += ' ';
    };
    for (auto value :
         {v.monoMode, v.monoResetType, v.monoEnabling, v.monoResetLevel, v.monoEnableButton,
          v.monoCountDownType, v.multiMode, v.multiResetMode, v.multiResetLevel, v.multiOutputLevel,
          v.multiButtonLevel, v.multiOutputTimer}) {
        add(value);
    }
    for (auto value :
         {v.monoResetDelay, v.monoImpulseDuration, v.monoTimer, v.monoMaxCashWithoutKey,
          v.multiResetTime, v.cashBoxMultiplier, v.cashBoxLanguage, v.factorLow, v.factorHigh,
          v.oldLocationCode, v.oldMachineCode, v.oldOperatorCode}) {
        add(value);
    }
    for (auto value : v.monoOptions) {
        add(value);
    }
    for (auto value : v.multiLineTimes) {
        add(value);
    }
    for (auto value : {v.multiUse2Decimals, v.cashBoxBinaryMode, v.convertAllCurrencies,
                       v.conversionEnabled, v.oldChange}) {
        add(value);
    }
    for (auto value : {v.cashBoxInputLevels, v.oldCurrency, v.oldCurrencyDecimals, v.factorExponent,
                       v.oldChangeType, v.oldChangeMultiplier}) {
        // These fields are converted to unsigned so they print as numbers.
        add(unsigned{value});
    }
    return out;
}

std::optional<ModeLoadReport> CModeDialogModel::TakeUnshownLoad() {
    // One-shot: after a load the report is returned once, then nothing until the next opened file.
    if (!loadUnshown_) {
        return std::nullopt;
    }
    loadUnshown_ = false;
    return lastLoad_;
}

std::optional<FileValueRefusal>
CModeDialogModel::DeriveAfterLoad(CModeValues& v, bool baseLoaded, const ModeFileResult& file,
                                  std::vector<AmountChange>* changed) const {
    if (!baseLoaded) {
        // A file without a base value leaves the page's own.
        v.baseValueText = FixedText(v.baseValue, v.currencyDecimals);
    } else {
        AmountRefusal refusal{AmountRefusal::BaseValue, {}, {}};
        // The file's base text goes through the same range and 16-bit checks as a typed one.
        auto base = DeriveBase(v.baseValueText, v, &refusal);
        if (!base) {
            return FileValueRefusal{"BaseValue", refusal.minimum, refusal.maximum};
        }
        // The file's amounts in reader units are in the decimals it names, where its base
        // value's text shows fewer (0.50 saved at 2 decimals); without that, in the decimals of
        // the base value, as every older file means them. A parallel multi-price reader's
        // decimals follow its own setting.
        const bool ownSetting = !IsModBusReader() && v.operatingMode == kLegacyModeParallelMulti;
        if (file.savedDecimals && !ownSetting && *file.savedDecimals > base->decimals) {
            const auto units = platform::ParseScaledDecimal(
                base->text, *file.savedDecimals, platform::DecimalRounding::HalfAwayFromZero);
            // Example: base text "0.5" with 2 saved decimals parses to 50 units, within 16 bits,
            // so the decimals become 2 and the units 50. A result outside 0 to 65535 keeps the
            // base value's own decimals.
            if (units && *units >= 0 && *units <= kModeWord) {
                base->decimals = *file.savedDecimals;
                base->units = static_cast<std::uint32_t>(*units);
                base->text = FixedText(base->units, base->decimals);
            }
        }
        // The mono-price cash without a key is in the file's decimals as the other amounts;
        // one the file lacks is the page's own, in the page's decimals.
        const unsigned cashDecimals = file.monoMaxCashLoaded ? base->decimals : v.currencyDecimals;
        const std::uint32_t cashUnits =
            RescaleUnits(v.monoMaxCashWithoutKey, cashDecimals, base->decimals);
        // Capped to the reader's 16 bits; the cap is reported through the last field below.
        const auto cash = static_cast<std::uint16_t>(std::min(cashUnits, kModeWord));
        // Shown in the base value's decimals; an amount they do not keep is said where the
        // reader takes it.
        const bool monoWritten = !IsModBusReader() && v.operatingMode == kLegacyModeParallelMono;
        // Reported only for legacy parallel mono-price, where the cash is written. Converting back
        // to the original decimals exposes digits lost by rescaling, and the last field marks a
        // change caused by the 16-bit cap.
        if (monoWritten &&
            RescaleUnits(cash, base->decimals, cashDecimals) != v.monoMaxCashWithoutKey) {
            changed->push_back({{PageSlot::Mode, mono_dialog::kMaxCash, 0, 0},
                                FixedText(v.monoMaxCashWithoutKey, cashDecimals),
                                FixedText(cash, base->decimals),
                                cashUnits > kModeWord});
        }
        v.monoMaxCashWithoutKey = cash;
        v.baseValueText = base->text;
        v.currencyDecimals = base->decimals;
        v.baseValue = base->units;
    }
    // The file holds the maximum recharge in reader units: capped as a typed one is, and said.
    if (v.maxRecharge > kMaxRechargeCap) {
        changed->push_back({{PageSlot::Mode, mode_page::kMaxRecharge, 0, 0},
                            FixedText(v.maxRecharge, v.currencyDecimals),
                            FixedText(kMaxRechargeCap, v.currencyDecimals),
                            true});
        v.maxRecharge = kMaxRechargeCap;
    }
    return std::nullopt;
}

std::optional<DecimalsChange> CModeDialogModel::PendingDecimalsChange() const {
    // Compares with the decimals of the last read, so loading or typing a base value that shows
    // other decimals is reported before a write.
    if (Values().currencyDecimals == readerDecimals_) {
        return std::nullopt;
    }
    return DecimalsChange{readerDecimals_, Values().currencyDecimals};
}

// ---- Values and the page ----

std::uint8_t CModeDialogModel::DecimalsForBase(const std::string& baseText,
                                               const CModeValues& v) const {
    // A legacy parallel multi-price reader ignores the text: its decimals are 2 when
    // multiUse2Decimals is 1, otherwise 0.
    if (!IsModBusReader() && v.operatingMode == kLegacyModeParallelMulti) {
        return v.multiUse2Decimals == 1 ? 2 : 0;
    }
    // Otherwise the decimals are those shown in the text, counted up to three.
    return static_cast<std::uint8_t>(DecimalsOfText(baseText, kMaxBaseDecimals));
}

ModeAmountTexts CModeDialogModel::AmountTexts() const {
    const CModeValues& v = Values();
    return {
        FixedText(v.maxRecharge, v.currencyDecimals), FixedText(v.baseValue, v.currencyDecimals),
        FixedText(v.rechargeUnit, v.currencyDecimals), FixedText(v.bailValue, v.currencyDecimals)};
}

std::optional<CModeDialogModel::BaseValue>
CModeDialogModel::DeriveBase(const std::string& text, const CModeValues& v,
                             AmountRefusal* refusal) const {
    using platform::DecimalRounding;
    using platform::ParseScaledDecimal;
    // 0 to 100 as given, then at least 0.001, kept exactly as its decimal text.
    constexpr std::int64_t kMilli = 1000;
    const auto micro = ParseScaledDecimal(text, 6, DecimalRounding::TowardZero);
    // The text is parsed at six decimals, truncating, so 100 is 100000000 and "100.0000009" still
    // passes; negative or unreadable text is refused with the range 0 to 100.
    if (!micro || *micro < 0 || *micro > 100 * 1000000) {
        *refusal = AmountRefusal{AmountRefusal::BaseValue, "0", "100"};
        return std::nullopt;
    }
    BaseValue base;
    // Values below 0.001, zero included, become "0.001": "0.0004" is 400 at six decimals, so it is
    // replaced, gets 3 decimals and 1 unit.
    base.text = *micro < kMilli ? std::string("0.001") : text;
    base.decimals = DecimalsForBase(base.text, v);
    const auto units =
        ParseScaledDecimal(base.text, base.decimals, DecimalRounding::HalfAwayFromZero);
    // The reader takes the base value in reader units as 16 bits.
    if (!units || *units > kModeWord) {
        *refusal =
            AmountRefusal{AmountRefusal::BaseValue, "0", FixedText(kModeWord, base.decimals)};
        // A text showing three decimals can overflow: "70.000" gives 70000 units, above 65535, and
        // is refused with the maximum "65.535".
        return std::nullopt;
    }
    base.units = static_cast<std::uint32_t>(*units);
    return base;
}

std::optional<AmountRefusal> CModeDialogModel::SetAmountTexts(const ModeAmountTexts& texts) {
    using platform::DecimalRounding;
    using platform::ParseScaledDecimal;
    const CModeValues& held = Values();
    BaseValue base;
    // Compared with the text the held values would show, so an untouched base keeps its exact
    // units and decimals instead of being derived again from rounded text.
    if (texts.baseValue == FixedText(held.baseValue, held.currencyDecimals)) {
        // Shown unchanged: the base value and decimals stay the reader's own (a parallel
        // multi-price reader's decimals follow its own two-decimals setting).
        const bool ownSetting = !IsModBusReader() && held.operatingMode == kLegacyModeParallelMulti;
        // For legacy parallel multi-price, DecimalsForBase with empty text gives 2 or 0 from
        // multiUse2Decimals; the held base is rescaled into those decimals and capped at 16 bits.
        base.decimals = ownSetting ? DecimalsForBase({}, held) : held.currencyDecimals;
        base.units =
            std::min(RescaleUnits(held.baseValue, held.currencyDecimals, base.decimals), kModeWord);
        base.text = FixedText(base.units, base.decimals);
    } else {
        AmountRefusal refusal{AmountRefusal::BaseValue, {}, {}};
        auto derived = DeriveBase(texts.baseValue, held, &refusal);
        if (!derived) {
            return refusal;
        }
        base = std::move(*derived);
    }
    // Every other amount is parsed in the base value's decimals, rounding half away from zero.
    const std::uint8_t d = base.decimals;
    const std::int64_t scale = platform::PowerOfTen(d);
    auto units = [&](const std::string& text) {
        return ParseScaledDecimal(text, d, DecimalRounding::HalfAwayFromZero);
    };
    const auto maxRecharge = units(texts.maxRecharge);
    // No upper refusal here: a maximum above 65000 units is capped below and reported.
    if (!maxRecharge || *maxRecharge < 0) {
        return AmountRefusal{AmountRefusal::MaxRecharge, "0", FixedText(kMaxRechargeCap, d)};
    }
    const auto rechargeUnit = units(texts.rechargeUnit);
    if (!rechargeUnit || *rechargeUnit < 0 || *rechargeUnit > kModeWord) {
        return AmountRefusal{AmountRefusal::RechargeUnit, "0", FixedText(kModeWord, d)};
    }
    // Legacy 14-bit field at 0 decimals: min(16383, 32767) = 16383. ModBus at 0 decimals:
    // min(65535, 32767) = 32767. ModBus at 2 decimals: min(65535, 3276700) = 65535.
    const std::int64_t bailMax = std::min<std::int64_t>(
        IsModBusReader() ? kModeWord : kLegacyBailMax, kBailAmountMax * scale);
    const auto bail = units(texts.bailValue);
    if (!bail || *bail < 0 || *bail > bailMax) {
        return AmountRefusal{AmountRefusal::BailValue, "0", FixedText(bailMax, d)};
    }
    // Amounts typed with more digits than the decimals keep are rounded: said before a write
    // that changes the decimals.
    std::vector<AmountChange> rounded;
    // A truncating parse at nine decimals is compared with the kept units scaled up to nine
    // decimals. At d = 2, "1.234" gives 1234000000 against 123 times ten to the seventh,
    // 1230000000, so it is reported as becoming 1.23.
    auto note = [&](const std::string& text, std::int64_t units, int control) {
        constexpr unsigned kExact = 9;
        const auto exact = ParseScaledDecimal(text, kExact, DecimalRounding::TowardZero);
        if (exact && *exact != units * platform::PowerOfTen(kExact - d)) {
            rounded.push_back({{PageSlot::Mode, control, 0, 0}, text, FixedText(units, d)});
        }
    };
    // The reader holds at most 65000 units of maximum recharge: a larger amount is written as
    // that, and named before the write like any amount the write changes.
    if (*maxRecharge > kMaxRechargeCap) {
        rounded.push_back({{PageSlot::Mode, mode_page::kMaxRecharge, 0, 0},
                           texts.maxRecharge,
                           FixedText(kMaxRechargeCap, d),
                           true});
    } else {
        note(texts.maxRecharge, *maxRecharge, mode_page::kMaxRecharge);
    }
    note(texts.rechargeUnit, *rechargeUnit, mode_page::kRechargeUnit);
    note(texts.bailValue, *bail, mode_page::kBailValue);
    // The largest mono-price cash without a key is held in reader units: when the decimals
    // change it keeps its amount, not its digits, as far as the reader's 16 bits hold it.
    const GivenCash cash = MonoCashGiven();
    // Rescaled from the cash as last given, not from the page's current units, so a change of
    // decimals and back does not pile up losses.
    const std::uint32_t cashUnits = RescaleUnits(cash.units, cash.decimals, d);
    const auto monoCash = static_cast<std::uint16_t>(std::min(cashUnits, kModeWord));
    const bool monoWritten = !IsModBusReader() && held.operatingMode == kLegacyModeParallelMono;
    if (monoWritten && RescaleUnits(monoCash, d, cash.decimals) != cash.units) {
        rounded.push_back({{PageSlot::Mode, mono_dialog::kMaxCash, 0, 0},
                           FixedText(cash.units, cash.decimals),
                           FixedText(monoCash, d),
                           cashUnits > kModeWord});
    }
    // The list and the page values change only after every amount is accepted; any refusal returns
    // earlier and leaves both as they were.
    roundedAmounts_ = std::move(rounded);
    CModeValues& v = Values();
    v.monoMaxCashWithoutKey = monoCash;
    v.currencyDecimals = d;
    v.baseValueText = base.text;
    v.baseValue = base.units;
    // Stored capped at 65000 units, matching the change reported above.
    v.maxRecharge =
        static_cast<std::uint32_t>(std::min<std::int64_t>(*maxRecharge, kMaxRechargeCap));
    v.rechargeUnit = static_cast<std::uint32_t>(*rechargeUnit);
    v.bailValue = static_cast<std::uint32_t>(*bail);
    return std::nullopt;
}

CModeDialogModel::GivenCash CModeDialogModel::MonoCashGiven() {
    const CModeValues& v = Values();
    // A value that is not the given one in the page's decimals was given since (its dialog).
    if (!monoCashGiven_ ||
        std::min(RescaleUnits(monoCashGiven_->units, monoCashGiven_->decimals, v.currencyDecimals),
                 kModeWord) != v.monoMaxCashWithoutKey) {
        monoCashGiven_ = GivenCash{v.monoMaxCashWithoutKey, v.currencyDecimals};
    }
    return *monoCashGiven_;
}

int CModeDialogModel::VendingChoice() const {
    const CModeValues& v = Values();
    const bool mdbSide = IsMdbMode(Reader().deviceKind, v.operatingMode) ||
                         (IsModBusReader() && v.operatingMode == kModBusModeOrvanta);
    const std::uint32_t selling = mdbSide ? v.mdbSellingMode : v.exeSellingMode;
    // Selling mode 1 with a nonzero time is choice 2, Multiple-Time.
    if (selling == 1 && v.multiTime != 0) {
        return 2;
    }
    // 0 and 1 map to themselves; any other selling mode gives -1, meaning none of the three
    // choices.
    return selling <= 1 ? static_cast<int>(selling) : -1;
}

void CModeDialogModel::SetVendingChoice(int choice, std::uint16_t time) {
    CModeValues& v = Values();
    // A negative choice means nothing is selected and changes nothing.
    if (choice < 0) {
        return;
    }
    // The reader knows Single and Multiple; a time other than 0 makes it "Multiple -Time".
    const std::uint32_t selling = choice >= 1 ? 1 : 0;
    if (IsMdbMode(Reader().deviceKind, v.operatingMode)) {
        v.mdbSellingMode = selling;
    } else {
        v.exeSellingMode = selling;
    }
    // The time is kept only for choice 2; Single and Multiple clear it.
    v.multiTime = choice == 2 ? time : 0;
}

bool CModeDialogModel::KeyEnabled(KeyClass key) const {
    const int bit = KeyBit(IsModBusReader(), key);
    // Bonus is reported off on a legacy reader that is not extended, whatever its bit holds.
    if (bit < 0 || (key == KeyClass::Bonus && !IsModBusReader() && !Reader().extendedReader)) {
        return false;
    }
    return (Values().enabledKeys >> bit) & 1;
}

void CModeDialogModel::SetKeyEnabled(KeyClass key, bool on) {
    const int bit = KeyBit(IsModBusReader(), key);
    if (bit < 0) {
        return;
    }
    if (key == KeyClass::Bonus && !IsModBusReader() && !Reader().extendedReader) {
        on = false;
    }
    std::uint16_t& map = Values().enabledKeys;
    map = static_cast<std::uint16_t>(on ? map | (1u << bit) : map & ~(1u << bit));
    // Clears bits 7 and above, including any left set by the Orvanta mask.
    map &= 0x7F;
}

bool CModeDialogModel::MdbAddressHigh() const {
    // Encodings differ by reader kind: ModBus high is address 0x60 and low 0x10, legacy high is 1
    // and low 0; any other ModBus value reads as low.
    return IsModBusReader() ? Values().mdbAddress == 0x60 : Values().mdbAddress == 1;
}

void CModeDialogModel::SetMdbAddressHigh(bool high) {
    Values().mdbAddress = IsModBusReader() ? (high ? 0x60 : 0x10) : (high ? 1 : 0);
}

void CModeDialogModel::SetCurrencySelection(int position) {
    // Positions outside the name list are ignored, so with an empty list nothing is selected.
    if (position >= 0 && static_cast<std::size_t>(position) < currencyNames_.size()) {
        Values().currencyIndex = static_cast<std::uint16_t>(position);
    }
}

std::uint16_t CModeDialogModel::CurrencyWord() const {
    // With no entry selected the reader keeps its own currency number.
    const std::uint16_t number =
        Values().currencyIndex == kNoCurrency ? readerCurrency_ : Values().currencyIndex;
    // Index 5 with 2 decimals gives 0x0205; only the number's low byte is sent.
    return static_cast<std::uint16_t>((number & 0xFF) | Values().currencyDecimals << 8);
}

ModeEnabling CModeDialogModel::Enabling(bool e) const {
    const CModeValues& v = Values();
    const bool modbus = IsModBusReader();
    const std::uint16_t mode = v.operatingMode;
    const bool mdb = IsMdbMode(Reader().deviceKind, mode);
    const bool orvanta = modbus && mode == kModBusModeOrvanta;
    const bool parallel =
        !modbus && (mode == kLegacyModeParallelMono || mode == kLegacyModeParallelMulti);
    ModeEnabling r;
    r.identification = e;
    r.codesChange = modbus && !orvanta && e;
    r.backupRestoreCodes = modbus && v.changeCodes == 1 && e;
    if (modbus) {
        // ModBus modes 0, 1 and 3 map to choices 0, 1 and 2; mode 2 has no radio choice.
        r.modeChoice = mode == 0 ? 0 : mode == 1 ? 1 : mode == 3 ? 2 : -1;
    } else {
        // Legacy modes 0, 4, 3 and 5 map to choices 0, 1, 3 and 4; any other mode gives -1 and
        // disables the radios.
        r.modeChoice = mode == 0 ? 0 : mode == 4 ? 1 : mode == 3 ? 3 : mode == 5 ? 4 : -1;
    }
    r.modeRadio = r.modeChoice >= 0 && e;
    r.currency = e && !orvanta;
    r.maxRecharge = e;
    // A legacy parallel multi-price reader takes its decimals from its own setting, so its base
    // value is not offered for editing.
    r.baseValue = e && !(!modbus && mode == kLegacyModeParallelMulti);
    r.rechargeUnit = !modbus && e && !mdb;
    r.isoCode = e && mdb;
    r.mdb = e && mdb;
    r.vendingChoice = VendingChoice();
    r.vendingMode = e && !(mdb || orvanta);
    r.vendingTime = r.vendingMode && r.vendingChoice == 2;
    r.vendingFailure = e && !mdb && mode != 3;
    r.keysBox = e;
    auto set = [&](KeyClass k, bool on) { r.keys[static_cast<int>(k)] = on; };
    if (orvanta) {
        set(KeyClass::Configuration, e);
    } else if (modbus && mode == kModBusModeMdb) {
        // ModBus MDB mode offers every key, except that Configuration needs firmware 201 or later
        // and Recharge and Bonus are never offered.
        for (int k = 0; k < kKeyClassCount; ++k) {
            r.keys[k] = e;
        }
        set(KeyClass::Configuration, e && FirmwareNumber() >= 201);
        set(KeyClass::Recharge, false);
        set(KeyClass::Bonus, false);
    } else if (modbus) {
        for (int k = 0; k < kKeyClassCount; ++k) {
            r.keys[k] = e;
        }
    } else {
        set(KeyClass::Configuration, e && mode != 4);
        set(KeyClass::Recharge, e && mode != 4);
        set(KeyClass::Discount, e && mode != 3 && mode != 5);
        set(KeyClass::DiscountVip, false);
        set(KeyClass::Free, e);
        set(KeyClass::Maintenance, e);
        set(KeyClass::Bonus, e && mode == 0 && Reader().extendedReader);
    }
    r.priceManagement = e && mode == 0;
    r.priceError = r.priceManagement && v.priceManagement == 1;
    // The settings button appears for ModBus modes 2 and 3 and for the two legacy parallel modes;
    // settingsButtonIsOrvanta tells which dialog it opens.
    r.settingsButtonShown = e && ((modbus && (mode == 2 || mode == 3)) || parallel);
    r.settingsButtonIsOrvanta = orvanta;
    const bool bailAllowed =
        !parallel && !orvanta && FirmwareNumber() * 100 + BugfixNumber() >= 223;
    r.bail = e && bailAllowed;
    r.bailDetails = r.bail && v.bailEnable != 0;
    r.gorlund = e && modbus && mode == kModBusModeMdb && FirmwareNumber() >= 15;
    r.changeCurrency = e && !parallel && !orvanta;
    r.signalEmptyKey = e && mode == 0;
    r.saveLoad = e;
    return r;
}

// ---- Currency exchange ----

CurrencyExchangeDialogValues CModeDialogModel::ExchangeDialogValues() const {
    const CModeValues& v = Values();
    CurrencyExchangeDialogValues d;
    d.deviceKind = Reader().deviceKind;
    d.newDecimalsText = std::to_string(v.currencyDecimals);
    if (IsModBusReader()) {
        // The ModBus factor is a 32-bit integer whose exponent counts its decimals, shown at six
        // decimals: factor 12345 with exponent 3 is 12345000 at six decimals, that is 12.345000.
        const std::int64_t factor = std::int64_t(v.factorHigh) << 16 | v.factorLow;
        const unsigned exponent = std::min<unsigned>(v.factorExponent, kMaxFactorDecimals);
        d.factorText = FixedText(factor * platform::PowerOfTen(kMaxFactorDecimals - exponent),
                                 kMaxFactorDecimals);
        d.convertAll = v.convertAllCurrencies != 0;
        d.conversionEnabled = v.conversionEnabled != 0;
        d.oldCurrencyIndex = v.oldCurrency;
        d.oldDecimalsText = std::to_string(v.oldCurrencyDecimals);
    } else {
        d.oldCurrencyIndex = v.oldChangeType;
        // The legacy change value is shown as a whole number at six decimals, with zero shown as
        // empty, which the dialog then treats as conversion off.
        d.factorText = v.oldChange != 0 ? FixedText(std::int64_t(v.oldChange) * 1000000, 6) : "";
        d.conversionEnabled = d.convertAll = !d.factorText.empty();
    }
    return d;
}

bool CModeDialogModel::ApplyExchangeDialog(const CurrencyExchangeDialogValues& shown,
                                           const CurrencyExchangeDialogValues& result) {
    using platform::DecimalRounding;
    using platform::ParseScaledDecimal;
    CModeValues& v = Values();
    // Used only on the legacy path below; ModBus results are always recomputed from the dialog.
    const bool unchanged = shown.factorText == result.factorText &&
                           shown.oldDecimalsText == result.oldDecimalsText &&
                           shown.oldCurrencyIndex == result.oldCurrencyIndex &&
                           shown.conversionEnabled == result.conversionEnabled &&
                           shown.convertAll == result.convertAll;
    // Empty text counts as 0. Text with a point is refused even when whole, so "2.0" fails, as
    // does anything negative or above the maximum.
    auto smallNumber = [](const std::string& text, unsigned maximum) -> std::optional<unsigned> {
        if (text.empty()) {
            return 0u;
        }
        const auto n = ParseScaledDecimal(text, 0, DecimalRounding::TowardZero);
        if (!n || *n < 0 || *n > maximum || text.find('.') != std::string::npos) {
            return std::nullopt;
        }
        return static_cast<unsigned>(*n);
    };
    if (IsModBusReader()) {
        const auto oldDecimals = smallNumber(result.oldDecimalsText, 15);
        if (!oldDecimals || result.oldCurrencyIndex > 0x7F) {
            return false;
        }
        const std::string factorText = result.factorText.empty() ? "0" : result.factorText;
        // The factor's shown decimals, up to six, become the exponent: "1.5" gives exponent 1 and
        // factor 15, stored as low 15 and high 0.
        const unsigned n = DecimalsOfText(factorText, kMaxFactorDecimals);
        const auto factor = ParseScaledDecimal(factorText, n, DecimalRounding::TowardZero);
        // The factor must fit 32 bits, because it is split into two 16-bit halves.
        if (!factor || *factor < 0 || *factor > 0xFFFFFFFFLL) {
            return false;
        }
        v.factorLow = static_cast<std::uint16_t>(*factor & 0xFFFF);
        v.factorHigh = static_cast<std::uint16_t>(*factor >> 16);
        v.factorExponent = static_cast<std::uint8_t>(n);
        v.convertAllCurrencies = result.convertAll ? 1 : 0;
        v.conversionEnabled = result.conversionEnabled ? 1 : 0;
        v.oldCurrency = static_cast<std::uint8_t>(result.oldCurrencyIndex);
        v.oldCurrencyDecimals = static_cast<std::uint8_t>(*oldDecimals);
        return true;
    }
    // Legacy. Confirmed without a change: the stored settings stay as they are (recomputing
    // them from the shown factor would lose the multiplier).
    if (unchanged) {
        return true;
    }
    if (!result.conversionEnabled) {
        v.oldChange = 0;
        v.oldChangeType = 0;
        v.oldChangeMultiplier = 0;
        return true;
    }
    const auto oldDecimals = smallNumber(result.oldDecimalsText, 15);
    if (!oldDecimals || result.oldCurrencyIndex > 0xFF) {
        return false;
    }
    const std::string factorText = result.factorText.empty() ? "0" : result.factorText;
    if (!ParseScaledDecimal(factorText, kMaxFactorDecimals, DecimalRounding::TowardZero)) {
        return false;
    }
    // The stored value is the factor at k decimals, with multiplier g = k + 2N - O - 3, where N is
    // the new decimals and O the old ones.
    const int N = v.currencyDecimals;
    const int O = static_cast<int>(*oldDecimals);
    const int k = static_cast<int>(DecimalsOfText(factorText, kMaxLegacyFactorDecimals));
    auto scaled = [&](int decimals) {
        return *ParseScaledDecimal(factorText, static_cast<unsigned>(decimals),
                                   DecimalRounding::TowardZero);
    };
    auto clear = [&] {
        v.oldChange = 0;
        v.oldChangeType = 0;
        v.oldChangeMultiplier = 0;
    };
    std::int64_t change = scaled(k);
    int g = k + 2 * N - O - 3;
    v.oldChangeType = static_cast<std::uint8_t>(result.oldCurrencyIndex);
    // The dialog is still accepted, but conversion ends up off: clear() also zeroes the type set
    // just above.
    if (change > kLegacyFactorMax || change < 0 || g > N + 1) {
        clear();
        return true;
    }
    if (g < 1) {
        if (k >= 2) {
            clear();
            return true;
        }
        // Decimals are added one at a time until three are used or g reaches 1. With N = 2, O = 2
        // and "1.5": k = 1 and g = 0, so u = 1 gives change 150 and g = 1, which is stored.
        for (int u = 1;; ++u) {
            change = scaled(k + u);
            g = k + u + 2 * N - O - 3;
            if (k + u > 2 || g >= 1) {
                break;
            }
        }
        // A g of 0 is kept. With N = 0, O = 2 and "3", g only climbs from -5 to -2 before three
        // decimals are used, so the settings are cleared.
        if (g < 0 || change > kLegacyFactorMax) {
            clear();
            return true;
        }
    }
    v.oldChange = static_cast<std::uint32_t>(change);
    v.oldChangeMultiplier = static_cast<std::uint8_t>(g);
    return true;
}

// Mode numbers mean different modes per reader kind: ModBus 2 is parallel and 3 Orvanta, while on
// legacy readers 3 is parallel mono-price, 4 MDB and 5 parallel multi-price.
std::uint32_t CModeDialogModel::ModeNameId(std::uint8_t deviceKind, std::uint16_t mode) {
    if (IsModBus(deviceKind)) {
        switch (mode) {
        case 0:
            return kIdsModeNameExecutive;
        case 1:
            return kIdsModeNameMdb;
        case 2:
            return kIdsModeNameParallel;
        case 3:
            return kIdsModeNameOrvanta;
        default:
            return kIdsModeNameUnknown;
        }
    }
    switch (mode) {
    case 0:
        return kIdsModeNameExecutive;
    case 3:
        return kIdsModeNameParallelMono;
    case 4:
        return kIdsModeNameMdb;
    case 5:
        return kIdsModeNameParallelMulti;
    default:
        return kIdsModeNameUnknown;
    }
}

} // namespace tolvane
