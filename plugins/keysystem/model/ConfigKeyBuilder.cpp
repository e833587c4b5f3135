/*
 * Turns the options ticked for a reader's configuration key into byte records and lays them into
 * key images. BuildConfigurationData runs a one-shot Builder. The Builder reads the page values in
 * ConfigKeySources and appends each selected record, in a fixed order, to CConfigKeyData.
 * CConfigKeyData packs whole records into the slots of each key's chunk and opens another key once
 * slot 5 is full. ConfigOptionEnabled and ApplyConfigCoupling decide which options the page offers
 * for the reader's mode and which ones change together. For writing, InspectFieldKey reads a
 * presented key's serial, type and non-zero value bytes, and PrepareConfigurationKey rewrites bank
 * 2's header and copies one chunk into banks 3 to 7, converting to and from device byte order on
 * legacy readers.
 */
#include "model/ConfigKeyBuilder.h"

#include <algorithm>

#include <pluginsupport/TransponderBanks.h>

#include "model/KeyPageModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderUnits.h"
#include "protocol/KeyImage.h"

namespace tolvane {
namespace {

using namespace config_key;
using Record = std::vector<std::uint8_t>;

// Record command bytes: the legacy readers' write commands.
namespace rec {
inline constexpr std::uint8_t kMachineSerial = 0x3B, kMdb = 0x4A, kCurrency = 0x16,
                              kBaseValue = 0x18, kMultiTime = 0x1E, kFlags = 0x1A, kPrice = 0x1C,
                              kExtendedPrice = 0x59, kMaxRecharge = 0x14, kRechargeUnit = 0x26,
                              kEnabledKeys = 0x48, kParallelWord = 0x20, kParallelTime = 0x22,
                              kMultiResetTime = 0x18, kLineTime = 0x52, kResetPartial = 0x2D,
                              kResetCoin = 0x39, kResetNotes = 0x36, kResetPrice = 0x33,
                              kResetHappyHours = 0x42, kValidatorWord = 0x20, kHappyHour = 0x3F,
                              kPeriods = 0x5E, kBonus = 0x44, kBonusKey = 0x5C, kDiscountKey = 0x46,
                              kCoinValue = 0x24, kNoteValue = 0x22, kBlackList = 0x3D,
                              kOperator = 0x0C, kLocation = 0x0E, kMachine = 0x10;
}

// Bytes of records one slot may take before the next record moves on to the next slot: 16 on a
// legacy reader, 15 on a ModBus reader.
constexpr int kLegacySlotFill = 16;
constexpr int kModBusSlotFill = 15;
constexpr int kFirstPriceExtended = 10; // price lines past this one use the extended command

// Appends the low 16 bits of v, high byte first; 0x1234 appends 0x12 then 0x34.
void Word(Record& r, std::uint32_t v) {
    r.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
    r.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
// Appends 32 bits, high byte first: 0x00012345 appends 00 01 23 45.
void Long(Record& r, std::uint32_t v) {
    Word(r, v >> 16);
    Word(r, v & 0xFFFF);
}
Record Cmd(std::uint8_t command) {
    return Record{command};
}
Record CmdWord(std::uint8_t command, std::uint32_t v) {
    Record r{command};
    Word(r, v);
    return r;
}
// Four bytes: the command, the low 8 bits of index, then the value as a word.
Record CmdIndexWord(std::uint8_t command, std::uint32_t index, std::uint32_t v) {
    Record r{command, static_cast<std::uint8_t>(index)};
    Word(r, v);
    return r;
}
// Moves only the lowest bit of v to position `at`, so a value of 2 gives 0 and a value of 3 gives
// the bit.
std::uint32_t Bit(std::uint32_t v, int at) {
    return (v & 1u) << at;
}
// A radio group with no choice (negative) counts as choice 0.
std::uint32_t Radio(std::int32_t v) {
    return v < 0 ? 0u : static_cast<std::uint32_t>(v);
}

// Holds references to the caller's reader, selection and sources, which must outlive it; Build
// moves data_ out, so one Builder yields one result.
class Builder {
public:
    // data_ starts in the packing layout of the reader's kind, ModBus or legacy.
    Builder(const ConfigKeyReader& reader, const ConfigKeySelection& selection,
            const ConfigKeySources& sources)
        : r_(reader), s_(selection), src_(sources), data_(reader.IsModBus()) {}

    // Records are appended in this fixed order, and none is split across slots, so the order
    // decides which slot and which key each record lands in.
    CConfigKeyData Build() {
        const CModeValues& m = *src_.mode;
        const bool legacy = !r_.IsModBus();
        if (s_.Has(kMachineSerial)) {
            Record rec{rec::kMachineSerial};
            Long(rec, m.machineSerial);
            Add(rec);
        }
        if (s_.Has(kMdbTimeout) || s_.Has(kMdbAddress)) {
            // MDB address 0x60 becomes 1 and 0x10 becomes 0; any other address keeps only its
            // lowest bit, so 0x61 gives 1.
            const std::uint32_t address =
                m.mdbAddress == 0x60 ? 1 : (m.mdbAddress == 0x10 ? 0 : m.mdbAddress & 1);
            // Three bytes: the command, the timeout, and a flag byte with the address at bit 4 and
            // the selling mode at bit 1.
            Add({rec::kMdb, m.mdbTimeout,
                 static_cast<std::uint8_t>(Bit(address, 4) | Bit(m.mdbSellingMode, 1))});
        }
        if (s_.Has(kCurrencyBase)) {
            // The currency record carries the reader's decimals, and KeyAmount converts every
            // amount to those decimals.
            Add({rec::kCurrency, static_cast<std::uint8_t>(m.currencyIndex & 0xFF), r_.decimals});
            Add(CmdWord(rec::kBaseValue, KeyAmount(m.baseValue)));
        }
        if (s_.Has(kVendingMode) || s_.Has(kVendingFailure) || s_.Has(kPriceMng)) {
            // The three options share one flags word, so ticking any one of them writes the whole
            // group.
            AddVendingGroup(m, legacy);
        }
        if (s_.Has(kMaxRecharge)) {
            Add(CmdWord(rec::kMaxRecharge, KeyAmount(m.maxRecharge)));
        }
        if (s_.Has(kRechargeUnit)) {
            Add(CmdWord(rec::kRechargeUnit, KeyAmount(m.rechargeUnit)));
        }
        if (s_.Has(kEnabledKeys)) {
            Add(CmdWord(rec::kEnabledKeys, m.enabledKeys));
        }
        if (s_.Has(kParallelMono)) {
            AddParallelMono(m);
        }
        if (s_.Has(kParallelMulti)) {
            // The reset time, then one 4-byte indexed record per output line, 0 to 7.
            Add(CmdWord(rec::kMultiResetTime, m.multiResetTime));
            for (int line = 0; line < 8; ++line) {
                Add(CmdIndexWord(rec::kLineTime, line, m.multiLineTimes[line]));
            }
        }
        const std::pair<int, std::uint8_t> resets[] = {{kResetPartial, rec::kResetPartial},
                                                       {kResetCoin, rec::kResetCoin},
                                                       {kResetNotes, rec::kResetNotes},
                                                       {kResetPrice, rec::kResetPrice},
                                                       {kResetHappyHours, rec::kResetHappyHours}};
        // Each ticked reset is a one-byte command with no data.
        for (const auto& [option, command] : resets) {
            if (s_.Has(option)) {
                Add(Cmd(command));
            }
        }
        if (s_.Has(kCoinValidatorCfg) || s_.Has(kNotesValidatorCfg)) {
            const CValidatorValues& v = *src_.validators;
            // Both validators share this word: bits 0-1 coin output, bit 2 coin enable, bits 3-4
            // note output, bit 5 note enable, bit 6 key required. Either option writes the
            // settings of both validators.
            Add(CmdWord(rec::kValidatorWord,
                        (Radio(v.coinOutput) & 3) | Bit(Radio(v.coinEnable), 2) |
                            (Radio(v.noteOutput) & 3) << 3 | Bit(Radio(v.noteEnable), 5) |
                            Bit(v.keyRequired, 6)));
        }
        for (int hour = 0; hour < 2; ++hour) {
            if (s_.Has(hour == 0 ? kHappyHour1 : kHappyHour2)) {
                AddHappyHour(hour);
            }
        }
        if (s_.Has(kBonusPolicy)) {
            const CPriceValues& p = *src_.price;
            Add(BonusRecord(rec::kBonus, p.bonus[kBonusAllKeys]));
            // The per-key bonus record is written only for an extended reader.
            if (r_.extendedReader) {
                Add(BonusRecord(rec::kBonusKey, p.bonus[kBonusKey]));
            }
        }
        if (s_.Has(kDiscountKeyPolicy)) {
            const PriceDeviceValues& d = src_.priceDevice;
            // Bits 0-13 hold the value, bit 14 the policy (legacy) or type (ModBus), and bit 15
            // whether the key discount is enabled; a value above 0x3FFF loses its high bits.
            const std::uint32_t policy = legacy ? d.discountKeyPolicy : d.discountKeyType;
            Add(CmdWord(rec::kDiscountKey,
                        (d.discountKeyValue & 0x3FFFu) | Bit(policy, 14) |
                            Bit(src_.price->discount[kDiscountKey].enabled, 15)));
        }
        // Selected rows count from 1, so the record index is row - 1, and a row beyond the list
        // stores 0.
        for (int row : s_.coinRows) {
            Add(CmdIndexWord(rec::kCoinValue, row - 1, At(src_.validators->coins, row - 1)));
        }
        for (int row : s_.noteRows) {
            Add(CmdIndexWord(rec::kNoteValue, row - 1, At(src_.validators->notes, row - 1)));
        }
        // Black-list entries are 32-bit longs, giving 7-byte records.
        for (int row : s_.blackListRows) {
            const std::vector<std::uint32_t>& list = *src_.blackList;
            Record rec{rec::kBlackList, static_cast<std::uint8_t>(row - 1)};
            Long(rec, std::size_t(row - 1) < list.size() ? list[std::size_t(row - 1)] : 0);
            Add(rec);
        }
        // Cash rows 1-10 use the price command with entries 0-9; later rows use the extended
        // command with the same index, so row 11 becomes extended entry 10.
        for (int row : s_.cashRows) {
            const std::uint32_t cash = At(src_.price->cash, row - 1);
            Add(row <= kFirstPriceExtended ? CmdIndexWord(rec::kPrice, row - 1, cash)
                                           : CmdIndexWord(rec::kExtendedPrice, row - 1, cash));
        }
        // Key prices follow the cash prices: rows 1-10 become price entries 10-19, and from row 11
        // the extended command starts at entry 130 (row + 119).
        for (int row : s_.keyRows) {
            const std::uint32_t key = At(src_.price->key, row - 1);
            Add(row <= kFirstPriceExtended ? CmdIndexWord(rec::kPrice, row + 9, key)
                                           : CmdIndexWord(rec::kExtendedPrice, row + 119, key));
        }
        if (s_.Has(kOperatorCode)) {
            Add(CmdWord(rec::kOperator, m.operatorCode));
        }
        if (s_.Has(kLocationCode)) {
            Add(CmdWord(rec::kLocation, m.locationCode));
        }
        if (s_.Has(kMachineCode)) {
            Add(CmdWord(rec::kMachine, m.machineCode));
        }
        return std::move(data_);
    }

private:
    // An index outside the array reads as 0 instead of failing.
    template <class Array> static std::uint32_t At(const Array& values, int index) {
        return index >= 0 && std::size_t(index) < values.size() ? values[std::size_t(index)] : 0;
    }

    void Add(const Record& record) { data_.AppendRecord(record); }

    // A mode page amount, held in units of the page's decimals (a loaded file's may differ from
    // the reader's until it is written), in units of the decimals the key's currency record
    // carries: the same amount, rounded half away from zero, at most what the record's 16 bits
    // hold.
    std::uint32_t KeyAmount(std::uint32_t units) const {
        // The cap keeps the value within one word: a rescaled amount of 70000 is stored as 65535.
        return std::min<std::uint32_t>(
            RescaleUnits(units, src_.mode->currencyDecimals, r_.decimals), 0xFFFF);
    }

    void AddVendingGroup(const CModeValues& m, bool legacy) {
        Add(CmdWord(rec::kMultiTime, m.multiTime));
        // In legacy parallel-multi mode, price management is forced to 3 and the multi bits 7-12
        // are added.
        const bool multiPrice = legacy && r_.mode == kLegacyModeParallelMulti;
        const int choice = src_.vendingChoice;
        // Choice 2 sets bit 0 just as choice 1 does; any other choice gives its lowest bit, with
        // no choice read as 0.
        std::uint32_t flags = choice == 2 ? 1u : Bit(choice < 0 ? 0 : choice, 0);
        flags |= (m.multiTime > 0 ? 1u : 0u) << 1;
        // Bits 2-3 hold price management, bit 1 whether a multi time is set.
        flags |= (multiPrice ? 3u : (m.priceManagement & 3u)) << 2;
        flags |= Bit(m.priceError, 4) | Bit(m.vendingFailure, 5) | Bit(m.signalEmptyKey, 6);
        if (multiPrice) {
            flags |= Bit(m.multiMode, 7) | Bit(m.multiResetMode, 8) | Bit(m.multiResetLevel, 9) |
                     Bit(m.multiButtonLevel, 10) | Bit(m.multiOutputLevel, 11) |
                     Bit(m.multiOutputTimer, 12);
        }
        Add(CmdWord(rec::kFlags, flags));
        // The all-keys discount: policy 1 a fixed amount (first value), 0 a percentage.
        const PriceDeviceValues& d = src_.priceDevice;
        // With policy 1 and value 50, entry 0 gets 50 and the second value is 0; with policy 0 and
        // value 10, entry 0 gets 0 and the second value is 10.
        const std::uint32_t first = d.allPolicy == 1 ? d.allValue : 0;
        const std::uint32_t second = d.allPolicy == 1 ? 0 : d.allValue;
        // Both values belong to a legacy reader that keeps one price for all lines: where it
        // keeps a price per line, entry 10 is the key price of line 1.
        if (!legacy || src_.pricePriceManagement != 0) {
            return;
        }
        Add(CmdIndexWord(rec::kPrice, 0, first));
        // The second value goes to extended entry 120 when the price page has extended lines, and
        // to price entry 10 otherwise.
        if (src_.pricePageLines == kExtendedPriceLines) {
            Add(CmdIndexWord(rec::kExtendedPrice, 120, second));
        } else {
            Add(CmdIndexWord(rec::kPrice, 10, second));
        }
    }

    void AddParallelMono(const CModeValues& m) {
        const CValidatorValues& v = *src_.validators;
        // Bit 11 carries no page value and stays 0.
        const std::uint32_t word =
            (Radio(v.coinOutput) & 3) | Bit(Radio(v.coinEnable), 2) | (Radio(m.monoMode) & 3) << 3 |
            Bit(Radio(m.monoMode == 0 ? m.monoResetType : m.monoEnabling), 5) |
            Bit(Radio(m.monoEnableButton), 6) | Bit(Radio(m.monoResetLevel), 7) |
            Bit(Radio(m.monoCountDownType), 8) | Bit(m.monoOptions[0], 9) |
            Bit(m.monoOptions[1], 10);
        Add(CmdWord(rec::kParallelWord, word));
        // Price entry 1 holds the largest cash amount allowed without a key, in the reader's
        // decimals.
        Add(CmdIndexWord(rec::kPrice, 1, KeyAmount(m.monoMaxCashWithoutKey)));
        // Impulse duration, reset delay and timer go to parallel times 0, 1 and 2.
        Add(CmdIndexWord(rec::kParallelTime, 0, m.monoImpulseDuration));
        Add(CmdIndexWord(rec::kParallelTime, 1, m.monoResetDelay));
        Add(CmdIndexWord(rec::kParallelTime, 2, m.monoTimer));
    }

    // Whether period `hour` applies to price line `line` (from 1); lines past the price page's
    // last line carry no page value and are 0.
    bool LineFlag(int hour, int line) const {
        if (line < 1 || line > src_.pricePageLines || line > kMaxPriceLines) {
            return false;
        }
        return src_.price->lineFlags[std::size_t(2 * (line - 1) + hour)] != 0;
    }

    void AddHappyHour(int hour) {
        const HappyHour& h = src_.price->happyHour[std::size_t(hour)];
        // Bit 0 enabled, bit 1 key only, bit 2 set when the discount is fixed.
        std::uint32_t flags =
            Bit(h.enabled, 0) | Bit(h.keyOnly, 1) | (h.type == kDiscountFixed ? 1u : 0u) << 2;
        for (int line = 1; line <= 10; ++line) {
            flags |= (LineFlag(hour, line) ? 1u : 0u) << (line + 2);
        }
        // Bits 0-7 value, 8-12 start hour, 13-18 start minute, 19-23 end hour, 24-29 end minute;
        // value 20 from 8:30 to 17:00 gives 0x8BC814.
        const std::uint32_t time = (src_.priceDevice.happyHourValue[std::size_t(hour)] & 0xFFu) |
                                   (h.startHour & 0x1Fu) << 8 | (h.startMinute & 0x3Fu) << 13 |
                                   (h.endHour & 0x1Fu) << 19 | (h.endMinute & 0x3Fu) << 24;
        Record rec{rec::kHappyHour, static_cast<std::uint8_t>(hour)};
        Word(rec, flags);
        Long(rec, time);
        Add(rec);
        // Lines past 10 are written only for an extended reader.
        if (!r_.extendedReader) {
            return;
        }
        for (int half = 0; half < 2; ++half) {
            const int index = 2 * hour + half;
            Record periods{rec::kPeriods, static_cast<std::uint8_t>(index)};
            for (int j = 1; j <= 8; ++j) {
                std::uint8_t byte = 0;
                for (int b = 0; b < 8; ++b) {
                    // For index 1, byte j = 2 and bit b = 3, the line is 11 + 64 + 8 + 3 = 86.
                    const int line = 11 + 64 * (index % 2) + 8 * (j - 1) + b;
                    byte = static_cast<std::uint8_t>(byte | (LineFlag(hour, line) ? 1 : 0) << b);
                }
                periods.push_back(byte);
            }
            Add(periods);
        }
    }

    static Record BonusRecord(std::uint8_t command, const BonusClass& b) {
        Record rec{command};
        // Seven bytes: the command, then a word with enabling in bits 0-1, frequency in bits 2-3
        // and cumulate in bit 4, then the value and the maximum as words.
        Word(rec, (b.enabling & 3u) | (b.frequency & 3u) << 2 | Bit(b.cumulate, 4));
        Word(rec, b.value);
        Word(rec, b.maximum);
        return rec;
    }

    const ConfigKeyReader& r_;
    const ConfigKeySelection& s_;
    const ConfigKeySources& src_;
    CConfigKeyData data_;
};

// The MDB-type modes, in which the vending, reset, price, happy-hour, bonus and discount options
// are turned off.
bool Restricted(const ConfigKeyReader& r) {
    return r.IsModBus() ? (r.mode == kModBusModeMdb || r.mode == kModBusModeOrvanta)
                        : r.mode == kLegacyModeMdb;
}

} // namespace

bool ConfigKeyReader::IsModBus() const {
    return tolvane::IsModBus(deviceKind);
}

// A set, so ticking twice or clearing an unticked option changes nothing.
void ConfigKeySelection::Set(int option, bool on) {
    if (on) {
        checked.insert(option);
    } else {
        checked.erase(option);
    }
}

// Starts as if slot 5 were full (legacy) or slot 2 of key 1 were full (ModBus). The first record
// therefore opens slot 1 of the first key on a legacy reader and slot 3 on a ModBus reader, whose
// banks 3 and 4 are written blank.
CConfigKeyData::CConfigKeyData(bool modBus)
    : modBus_(modBus), slot_(modBus ? 2 : 5), used_(modBus ? kModBusSlotFill : kLegacySlotFill),
      keys_(modBus ? 1 : 0) {}

void CConfigKeyData::AppendRecord(std::span<const std::uint8_t> record) {
    const int n = static_cast<int>(record.size());
    const int fill = modBus_ ? kModBusSlotFill : kLegacySlotFill;
    // A record that would overrun the slot starts the next one: on a legacy reader with 12 bytes
    // used, a 7-byte record opens a new slot with 7 used.
    if (used_ + n > fill) {
        ++slot_;
        ++slotChanges_;
        used_ = n;
        // Passing slot 5 starts another key.
        if (slot_ > 5) {
            ++keys_;
            slot_ = modBus_ ? 3 : 1;
        }
    } else {
        used_ += n;
    }
    total_ += n;
    // The buffer grows by whole chunks filled with 0xFF, so every byte no record covers stays
    // 0xFF.
    const std::size_t needed = std::size_t(keys_) * kChunkBytes;
    if (bytes_.size() < needed) {
        bytes_.resize(needed, 0xFF);
    }
    // end is one past the record's last byte in slot slot_ of key keys_; the copy places the
    // record just before it.
    const std::size_t end = std::size_t(keys_ - 1) * kChunkBytes +
                            std::size_t(slot_ - 1) * kSlotBytes + std::size_t(used_);
    std::copy(record.begin(), record.end(), bytes_.begin() + long(end) - n);
}

// k counts keys from 0; a k beyond the built data yields a chunk of 0xFF bytes.
std::span<const std::uint8_t, CConfigKeyData::kChunkBytes> CConfigKeyData::Chunk(int k) const {
    static const std::vector<std::uint8_t> kEmpty(kChunkBytes, 0xFF);
    if (k < 0 || std::size_t(k + 1) * kChunkBytes > bytes_.size()) {
        return std::span<const std::uint8_t, kChunkBytes>(kEmpty.data(), kChunkBytes);
    }
    return std::span<const std::uint8_t, kChunkBytes>(bytes_.data() + std::size_t(k) * kChunkBytes,
                                                      kChunkBytes);
}

CConfigKeyData BuildConfigurationData(const ConfigKeyReader& reader,
                                      const ConfigKeySelection& selection,
                                      const ConfigKeySources& sources) {
    return Builder(reader, selection, sources).Build();
}

// Offers each option only in the reader modes that have it; an unknown id is never offered.
bool ConfigOptionEnabled(int id, const ConfigKeyReader& r) {
    const bool modBus = r.IsModBus();
    const bool modBusMdbOrOrvanta =
        modBus && (r.mode == kModBusModeMdb || r.mode == kModBusModeOrvanta);
    const bool restricted = Restricted(r);
    const bool legacyMdb = !modBus && r.mode == kLegacyModeMdb;
    // Note-validator settings exist on ModBus outside the MDB and Orvanta modes, and on legacy
    // readers outside the parallel-mono and MDB modes.
    const bool notesValidator =
        modBus ? !modBusMdbOrOrvanta : r.mode != kLegacyModeParallelMono && !legacyMdb;
    switch (id) {
    case kModeGroup:
    case kOperatorCode:
    case kLocationCode:
    case kMachineCode:
        return true;
    case kMachineSerial:
    case kEnabledKeys:
    case kAuditGroup:
    case kResetPartial:
    case kBlackListGroup:
    case kBlackListGrid:
        return !modBusMdbOrOrvanta;
    case kCurrencyBase:
    case kMaxRecharge:
        return !(modBus && r.mode == kModBusModeOrvanta);
    case kMdbAddress:
    case kMdbTimeout:
        return legacyMdb;
    case kVendingMode:
    case kRechargeUnit:
        return !restricted;
    case kVendingFailure:
        return !restricted && !(!modBus && r.mode == kLegacyModeParallelMono);
    case kPriceMng:
        return !restricted && !(!modBus && (r.mode == kLegacyModeParallelMono ||
                                            r.mode == kLegacyModeParallelMulti));
    case kParallelMono:
        return !modBus && r.mode == kLegacyModeParallelMono;
    case kParallelMulti:
        return !modBus && r.mode == kLegacyModeParallelMulti;
    case kResetCoin:
    case kResetNotes:
    case kResetPrice:
    case kResetHappyHours:
    case kHappyHourGroup:
    case kHappyHour1:
    case kHappyHour2:
    case kCashGroup:
    case kCashGrid:
    case kKeysGroup:
    case kKeysGrid:
    case kBonusGroup:
    case kBonusPolicy:
    case kDiscountGroup:
    case kDiscountKeyPolicy:
        return !restricted;
    case kNotesGroup:
    case kNotesValidatorCfg:
    case kNotesGrid:
    case kCoinValidatorCfg:
        return notesValidator;
    case kCoinGroup:
    case kCoinGrid:
        // Unlike note settings, coin settings are also offered in legacy parallel-mono mode.
        return modBus ? !modBusMdbOrOrvanta : !legacyMdb;
    default:
        return false;
    }
}

void ApplyConfigCoupling(ConfigKeySelection& s, int clicked, bool state, const ConfigKeyReader& r) {
    s.Set(clicked, state);
    // Any click on a member of a group sets every member of that group to the clicked state.
    const auto together = [&](std::initializer_list<int> group) {
        if (std::find(group.begin(), group.end(), clicked) != group.end()) {
            for (int id : group) {
                s.Set(id, state);
            }
        }
    };
    together({kVendingMode, kVendingFailure, kPriceMng});
    together({kMdbAddress, kMdbTimeout});
    together({kCoinValidatorCfg, kNotesValidatorCfg});
    // On a legacy parallel-multi reader, unticking vending mode, vending failure or currency also
    // unticks the parallel-multi option.
    if (!r.IsModBus() && r.mode == kLegacyModeParallelMulti && !state &&
        (clicked == kVendingMode || clicked == kVendingFailure || clicked == kCurrencyBase)) {
        s.Set(kParallelMulti, false);
    }
}

// ---- the writer ----

namespace {

// Bank 2 of a key as read for configuration, in device order.
TransponderBank DeviceOrder(const TransponderBank& bank, bool modBus) {
    // Legacy readers keep the bank with its byte pairs exchanged; ModBus banks are used as read.
    return modBus ? bank : SwapBankPairs(bank);
}

} // namespace

// Decodes banks 2 to 4 into an image before reading serial, type and value bytes from it.
FieldKey InspectFieldKey(const CTransponderBanks& key, bool modBus) {
    CTransponderBanks image;
    DecodeKeyBank(image, 2, DeviceOrder(key.bank2, modBus));
    DecodeKeyBank(image, 3, DeviceOrder(key.bank3, modBus));
    DecodeKeyBank(image, 4, DeviceOrder(key.bank4, modBus));
    FieldKey f;
    f.serial = CKeyPageModel::Serial(image);
    f.type = CKeyPageModel::Type(image);
    f.configuration = IsConfigurationKeyType(f.type);
    bool money = false;
    // Which bytes count as value depends on the type: the first 12 of the alternative bank 3, or
    // else the first 6 of bank 3 and bytes 5-10 of bank 4.
    if (f.type == kAltBank3KeyType) {
        money = std::any_of(image.bank3Alt.begin(), image.bank3Alt.begin() + 12,
                            [](std::uint8_t b) { return b != 0; });
    } else {
        money = std::any_of(image.bank3.begin(), image.bank3.begin() + 6,
                            [](std::uint8_t b) { return b != 0; }) ||
                std::any_of(image.bank4.begin() + 5, image.bank4.begin() + 11,
                            [](std::uint8_t b) { return b != 0; });
    }
    // A configuration key is never reported as holding money, whatever its bytes.
    f.holdsMoney = !f.configuration && money;
    return f;
}

void PrepareConfigurationKey(CTransponderBanks& key, const CConfigKeyData& data, int k,
                             const ConfigKeyHeader& header, bool modBus) {
    TransponderBank image{};
    // Starts from the key's current bank 2, so bytes the header does not set keep their values.
    DecodeBank(image, kLayoutBank2, DeviceOrder(key.bank2, modBus));
    image[kKeyTypeByte] = header.keyType;
    // The header codes are stored low byte first, unlike the records' high-byte-first words.
    image[8] = static_cast<std::uint8_t>(header.operatorCode & 0xFF);
    image[9] = static_cast<std::uint8_t>(header.operatorCode >> 8);
    image[10] = static_cast<std::uint8_t>(header.locationCode & 0xFF);
    image[11] = static_cast<std::uint8_t>(header.locationCode >> 8);
    image[12] = header.machineCode;
    image[13] = image[14] = image[15] = 0;
    TransponderBank device{};
    EncodeBank(image, kLayoutBank2, device);
    key.bank2 = DeviceOrder(device, modBus); // exchanging the pairs is its own inverse

    const auto chunk = data.Chunk(k);
    const auto slot = [&](int s) {
        TransponderBank b{};
        std::copy_n(chunk.begin() + (s - 1) * CConfigKeyData::kSlotBytes, 16, b.begin());
        return b;
    };
    // On ModBus, banks 3 and 4 carry no records: both are zeroed except bytes 8-11 of bank 3,
    // which are set to 0xFF.
    if (modBus) {
        key.bank3.fill(0);
        std::fill(key.bank3.begin() + 8, key.bank3.begin() + 12, 0xFF);
        key.bank4.fill(0);
    } else {
        key.bank3 = slot(1);
        key.bank4 = slot(2);
    }
    key.bank5 = slot(3);
    key.bank6 = slot(4);
    key.bank7 = slot(5);
}

} // namespace tolvane
