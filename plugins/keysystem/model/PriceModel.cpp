/*
 * Holds the price page of the key-system window for one reader. A read fills values_, which the
 * page shows and edits, and device_, which keeps the reader's own encodings: discount policies,
 * raw happy-hour values and the discount-key type. The read takes the ModBus path or the legacy
 * path by device kind, and within each path it branches on the operating mode. Before a write or a
 * save, CheckValues turns the page values into device_ and checks them; WriteToDevice reuses that
 * check only while values and reader are unchanged. Enabling derives from the same values which
 * controls the page shows enabled, and the settings-file calls read and write values_ directly.
 */
#include "model/PriceModel.h"

#include <algorithm>
#include <cmath>

#include <platform/decimal_text.h>
#include <pluginsupport/TimeText.h>

#include "files/PriceFile.h"
#include "files/SettingsFile.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "model/ReaderUnits.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
namespace {

// The largest amount a 16-bit reader field holds. It limits prices, happy-hour and ModBus fixed
// amounts and bonuses, and it also caps a percentage before encoding.
constexpr std::uint32_t kPriceWord = 0xFFFF;
// A legacy reader keeps a fixed discount in 14 bits.
constexpr std::uint32_t kLegacyDiscount = 0x3FFF;

// A reader amount exchanged as a floating-point number, back to its whole reader units.
std::uint32_t WholeUnits(double value) {
    // NaN, the infinities, zero and negative values all become 0 units.
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    // Large values saturate here, so llround never receives a value outside the target range.
    if (value >= static_cast<double>(UINT32_MAX)) {
        return UINT32_MAX;
    }
    // Rounds half away from zero, so a float such as 199.99998 comes back as 200 units and 12.5 as
    // 13.
    return static_cast<std::uint32_t>(std::llround(value));
}

// The protocol manager's calls report success as a nonzero return.
bool Ok(int rc) {
    return rc != 0;
}

// Hours above 23 or minutes above 59 refuse the period outright.
bool ValidPeriod(const HappyHour& h) {
    if (h.startHour > 23 || h.startMinute > 59 || h.endHour > 23 || h.endMinute > 59) {
        return false;
    }
    // Compares minutes since midnight, and an end equal to the start is accepted. For 22:00 to
    // 01:00 the end is 60 and the start 1320, so it is refused: a period cannot cross midnight.
    return h.endHour * 60 + h.endMinute >= h.startHour * 60 + h.startMinute;
}

} // namespace

// ---- Reader, decimals and sizes ----

bool CPriceDialogModel::IsModBusReader() const {
    // The device kind alone chooses between the ModBus and the legacy read, write and enabling
    // rules.
    return IsModBus(Reader().deviceKind);
}

void CPriceDialogModel::SetReader(const ReaderContext& reader) {
    ReaderContext r = reader;
    if (IsModBus(r.deviceKind)) {
        // A ModBus reader's line count comes from its mode rather than from the context: Orvanta
        // mode has kCashBoxPriceLines lines, every other mode 50. A legacy reader keeps the count
        // it reported.
        r.priceLines = r.operatingMode == kModBusModeOrvanta ? kCashBoxPriceLines : 50;
    }
    CPriceModel::SetReader(r);
}

void CPriceDialogModel::SetOperatingMode(std::uint16_t mode) {
    // Goes through SetReader so that a ModBus reader's line count follows the new mode.
    ReaderContext r = Reader();
    r.operatingMode = mode;
    SetReader(r);
}

void CPriceDialogModel::SetPriceManagement(std::uint32_t priceManagement) {
    priceManagement_ = priceManagement;
}

void CPriceDialogModel::SetCurrencyDecimals(std::uint8_t decimals) {
    // Every stored amount is rescaled from the old count to the new one before the base class
    // records it, because Decimals() returns the new count from then on. Percentages and line
    // flags are not amounts and stay as they are.
    const unsigned from = Decimals();
    if (decimals != from) {
        CPriceValues& v = values_;
        for (DiscountClass& d : v.discount) {
            d.fixed = RescaleUnits(d.fixed, from, decimals);
        }
        for (HappyHour& h : v.happyHour) {
            h.fixed = RescaleUnits(h.fixed, from, decimals);
        }
        for (BonusClass& b : v.bonus) {
            b.value = RescaleUnits(b.value, from, decimals);
            b.maximum = RescaleUnits(b.maximum, from, decimals);
        }
        // All kMaxPriceLines lines are rescaled, not only the PriceLineCount lines the page shows.
        for (int i = 0; i < kMaxPriceLines; ++i) {
            v.cash[i] = RescaleUnits(v.cash[i], from, decimals);
            v.key[i] = RescaleUnits(v.key[i], from, decimals);
        }
    }
    CPriceModel::SetCurrencyDecimals(decimals);
}

int CPriceDialogModel::PriceLineCount() const {
    const auto n = static_cast<int>(Reader().priceLines);
    // Clamped so that every loop bounded by PriceLineCount stays inside the kMaxPriceLines arrays,
    // even when a reader reports more lines or a negative count.
    return std::clamp(n, 0, kMaxPriceLines);
}

unsigned CPriceDialogModel::BugfixNumber() const {
    // The reader gives its bugfix in BCD. Enabling compares the converted number with 200.
    return BcdNumber(Reader().bugfix);
}

int CPriceDialogModel::EffectiveDiscountClass(int chosen) const {
    if (IsModBusReader()) {
        // Orvanta mode knows only the all-keys class. Other ModBus modes have no all-keys class,
        // so that choice maps to the discount key. A legacy reader keeps the class chosen.
        if (Reader().operatingMode == kModBusModeOrvanta) {
            return kAllKeys;
        }
        if (chosen == kAllKeys) {
            return kDiscountKey;
        }
    }
    return chosen;
}

// ---- Reading ----

void CPriceDialogModel::ResetLines(std::uint32_t flags) {
    for (int i = 0; i < kMaxPriceLines; ++i) {
        values_.cash[i] = values_.key[i] = 0;
        // Each line has two period flags: index 2i belongs to happy hour 1 and 2i+1 to happy hour
        // 2. Both get flags.
        values_.lineFlags[2 * i] = values_.lineFlags[2 * i + 1] = flags;
    }
}

namespace {

std::array<PriceLine, kMaxPriceLines> ToLines(const CPriceValues& v) {
    // The buffer handed to a read starts with the current prices, so a read that does not touch it
    // leaves them as they were.
    std::array<PriceLine, kMaxPriceLines> lines{};
    for (int i = 0; i < kMaxPriceLines; ++i) {
        lines[i].cashPrice = v.cash[i];
        lines[i].keyPrice = v.key[i];
    }
    return lines;
}

void FromLines(const std::array<PriceLine, kMaxPriceLines>& lines, CPriceValues& v) {
    for (int i = 0; i < kMaxPriceLines; ++i) {
        // Prices come back through WholeUnits, so a negative, NaN or oversized float becomes 0 or
        // UINT32_MAX instead of an undefined conversion.
        v.cash[i] = WholeUnits(lines[i].cashPrice);
        v.key[i] = WholeUnits(lines[i].keyPrice);
    }
}

} // namespace

bool CPriceDialogModel::ReadHappyHours(CProtocolManager& m) {
    bool ok = true;
    // Reads both periods, numbered 1 and 2 on the reader. The raw value stays in device_ until
    // ShowDeviceValues splits it by type.
    for (std::uint32_t p = 0; p < 2; ++p) {
        HappyHour& h = values_.happyHour[p];
        std::uint16_t value = 0;
        // The call comes before "&& ok", so a failure of period 1 never keeps period 2 from being
        // read. Every read chain in this file keeps the same order.
        ok = Ok(m.ReadHappyHour(p + 1, &h.enabled, &h.keyOnly, &h.type, &value, &h.startHour,
                                &h.startMinute, &h.endHour, &h.endMinute,
                                values_.lineFlags.data())) &&
             ok;
        device_.happyHourValue[p] = value;
    }
    return ok;
}

bool CPriceDialogModel::ReadBonus(CProtocolManager& m) {
    BonusClass& all = values_.bonus[kBonusAllKeys];
    BonusClass& key = values_.bonus[kBonusKey];
    float allValue = 0, allMax = 0, keyValue = 0, keyMax = 0;
    // One call fills both classes. Only the all-keys class has its cumulate flag read here. The
    // floats start at 0, and they are converted to whole units even when the call fails.
    const bool ok =
        Ok(m.ReadBonusPolicy(&all.cumulate, &all.frequency, &all.enabling, &allValue, &allMax,
                             &key.frequency, &key.enabling, &keyValue, &keyMax));
    all.value = WholeUnits(allValue);
    all.maximum = WholeUnits(allMax);
    key.value = WholeUnits(keyValue);
    key.maximum = WholeUnits(keyMax);
    return ok;
}

bool CPriceDialogModel::ReadModBus(CProtocolManager& m) {
    CPriceValues& v = values_;
    DiscountClass& dk = v.discount[kDiscountKey];
    DiscountClass& vip = v.discount[kVipKey];
    const std::uint16_t mode = Reader().operatingMode;
    std::array<PriceLine, kMaxPriceLines> lines = ToLines(v);
    bool ok = true;
    // Orvanta mode reads only the cash-box prices and clears both bonus classes.
    if (mode == kModBusModeOrvanta) {
        ok = Ok(m.ReadCashBoxPrices(lines.data()));
        FromLines(lines, v);
        for (BonusClass& b : v.bonus) {
            b.value = b.maximum = 0;
        }
        return ok;
    }
    // Any mode numerically above Orvanta is unknown: nothing is read, and false is returned.
    if (mode > kModBusModeOrvanta) {
        return false;
    }
    ok = Ok(m.ReadVipDiscount(&device_.vipType, &vip.enabled, &device_.vipValue)) && ok;
    ok = Ok(m.ReadDiscountKeyDiscount(&device_.discountKeyType, &dk.enabled,
                                      &device_.discountKeyValue)) &&
         ok;
    // MDB mode keeps no bonus or prices here. Prices and happy hours are read in parallel mode, or
    // in another mode with price management on. Otherwise the lines are cleared with both period
    // flags at 0.
    if (mode == kModBusModeMdb) {
        for (BonusClass& b : v.bonus) {
            b.value = b.maximum = 0;
        }
    } else if (mode == kModBusModeParallel || priceManagement_ != 0) {
        ok = Ok(m.ReadPrices(lines.data())) && ok;
        FromLines(lines, v);
        ok = ReadHappyHours(m) && ok;
    } else {
        ResetLines(0);
    }
    // Bonus classes exist only in mode 0.
    if (mode == 0) {
        ok = ReadBonus(m) && ok;
    }
    // A ModBus reader keeps a percentage only; type 0 shows as "%" with 0.
    auto show = [](DiscountClass& d, std::uint32_t type, std::uint16_t value) {
        d.type = type;
        d.fixed = 0;
        d.percentage = type == kDiscountPercent ? value : 0;
    };
    show(dk, device_.discountKeyType, device_.discountKeyValue);
    show(vip, device_.vipType, device_.vipValue);
    return ok;
}

namespace {

// A legacy discount as the page shows it: policy 0 is a percentage, 1 a fixed amount; anything
// else shows a fixed 0.
void ShowPolicy(DiscountClass& d, std::uint32_t policy, std::uint16_t value) {
    d.percentage = policy == 0 ? value : 0;
    d.type = policy == 0 ? kDiscountPercent : kDiscountFixed;
    d.fixed = policy == 1 ? value : 0;
}

} // namespace

// Legacy MDB mode reads only the discount key and reports success whatever that read did. Modes
// other than 0, mono-parallel and multi-parallel are refused without any read. Mode 0 reads bonus,
// prices or the all-keys discount, happy hours and, with extended lines, the period flags. The
// parallel modes read prices, happy hours and bonus.
bool CPriceDialogModel::ReadLegacy(CProtocolManager& m) {
    CPriceValues& v = values_;
    DiscountClass& dk = v.discount[kDiscountKey];
    const std::uint16_t mode = Reader().operatingMode;
    const int n = PriceLineCount();
    std::array<PriceLine, kMaxPriceLines> lines = ToLines(v);
    if (mode == kLegacyModeMdb) {
        // Not shown in this mode, but written: read so that the write gives the reader its own
        // back. A reader that does not answer leaves the page as it was read, and the write
        // then sends nothing.
        discountKeyKnown_ = Ok(m.ReadDiscountKeyDiscount(&device_.discountKeyPolicy, &dk.enabled,
                                                         &device_.discountKeyValue));
        if (discountKeyKnown_) {
            ShowPolicy(dk, device_.discountKeyPolicy, device_.discountKeyValue);
        }
        return true;
    }
    if (mode != 0 && mode != kLegacyModeParallelMono && mode != kLegacyModeParallelMulti) {
        return false;
    }
    bool ok = Ok(m.ReadDiscountKeyDiscount(&device_.discountKeyPolicy, &dk.enabled,
                                           &device_.discountKeyValue));
    // Records only the discount-key read, before later failures are folded into ok. WriteLegacy
    // and SendsToReader depend on it.
    discountKeyKnown_ = ok;
    if (mode == 0) {
        ok = ReadBonus(m) && ok;
        // An extended reader keeps the key class's bonus separately, including its cumulate flag,
        // and this overwrites what ReadBonus put there.
        if (Reader().extendedReader) {
            BonusClass& key = v.bonus[kBonusKey];
            float value = 0, maximum = 0;
            ok = Ok(m.ReadBonusKeyPolicy(&key.cumulate, &key.frequency, &key.enabling, &value,
                                         &maximum)) &&
                 ok;
            key.value = WholeUnits(value);
            key.maximum = WholeUnits(maximum);
        }
        // With price management each line has its own prices, and the all-keys discount is zeroed
        // (policy 0, value 0, shown as 0 %). Without it the lines are cleared with flags 1, and
        // the reader's single all-keys discount is read in its extended variant when there are
        // kExtendedPriceLines lines.
        if (priceManagement_ != 0) {
            ok = Ok(n == kExtendedPriceLines ? m.ReadExtendedPrices(lines.data())
                                             : m.ReadPrices(lines.data())) &&
                 ok;
            FromLines(lines, v);
            device_.allPolicy = 0;
            device_.allValue = 0;
        } else {
            ResetLines(1);
            ok = Ok(m.ReadDiscountAll(&device_.allPolicy, &device_.allValue,
                                      n == kExtendedPriceLines ? 1 : 0)) &&
                 ok;
        }
        ok = ReadHappyHours(m) && ok;
        // Only the extended line count reads the per-line period flags on their own. For other
        // counts only the happy-hour reads fill lineFlags.
        if (n == kExtendedPriceLines) {
            ok = Ok(m.ReadPricePeriods(v.lineFlags.data())) && ok;
        }
    } else {
        if (mode == kLegacyModeParallelMono) {
            ok = Ok(m.ReadParallelMonoPrice(lines.data())) && ok;
        } else {
            ok = Ok(m.ReadPrices(lines.data())) && ok;
        }
        FromLines(lines, v);
        ok = ReadHappyHours(m) && ok;
        ok = ReadBonus(m) && ok;
    }
    // In the parallel modes this branch does not read device_.allPolicy and allValue, so the
    // all-keys discount shows whatever device_ held last.
    ShowPolicy(v.discount[kAllKeys], device_.allPolicy, device_.allValue);
    ShowPolicy(dk, device_.discountKeyPolicy, device_.discountKeyValue);
    return ok;
}

void CPriceDialogModel::ShowDeviceValues() {
    // Each raw happy-hour value goes into the fixed field or the percentage field according to its
    // type, and any other type leaves both at 0. The time texts are what the page edits and what
    // CheckValues parses back.
    for (int p = 0; p < 2; ++p) {
        HappyHour& h = values_.happyHour[p];
        const std::uint16_t value = device_.happyHourValue[p];
        h.fixed = h.type == kDiscountFixed ? value : 0;
        h.percentage = h.type == kDiscountPercent ? value : 0;
        h.startText = FormatTime(h.startHour, h.startMinute);
        h.endText = FormatTime(h.endHour, h.endMinute);
    }
}

bool CPriceDialogModel::ReadFromDevice(CProtocolManager& m) {
    // Clearing the snapshot makes the next write run the checks again on the values just read.
    checked_.reset(); // what the reader sends replaces what was checked
    const bool ok = IsModBusReader() ? ReadModBus(m) : ReadLegacy(m);
    // Runs even after a failed read, so the page shows whatever was read.
    ShowDeviceValues();
    return ok;
}

// ---- Checks before a write or a save ----

std::uint32_t CPriceDialogModel::AmountLimit(PriceAmount kind) const {
    if (kind == PriceAmount::DiscountFixed && !IsModBusReader()) {
        // The legacy fixed discount must fit 14 bits, so its limit is 16383 units whatever the
        // decimals are.
        return kLegacyDiscount;
    }
    return kPriceWord;
}

PriceAmountRefusal CPriceDialogModel::RangeOf(PriceAmount kind) const {
    // kNames is indexed by the PriceAmount value, so its order must follow that enum's
    // declaration.
    static const char* const kNames[] = {"Price", "DiscountFixed", "HappyHourFixed", "Bonus"};
    // The range runs from 0 to the kind's limit and is formatted with the current decimals.
    return {kNames[static_cast<int>(kind)], AmountText(0), AmountText(AmountLimit(kind))};
}

std::string CPriceDialogModel::AmountText(std::uint32_t units) const {
    return platform::FormatScaledDecimal(units, Decimals());
}

std::optional<std::uint32_t> CPriceDialogModel::ParseAmount(PriceAmount kind,
                                                            const std::string& text) const {
    // The kind's limit bounds the parse, so a typed legacy fixed discount cannot exceed 14 bits.
    return ParseUnits(text, Decimals(), AmountLimit(kind));
}

// Lists every amount a write would send, with its page slot and limit, so that an amount out of
// range can be pointed at. Grid rows are 1-based (line + 1). Discounts and happy hours appear only
// when their type is fixed, because a percentage is no amount.
std::vector<WrittenAmount> CPriceDialogModel::WrittenAmounts() const {
    namespace ids = price_page;
    const CPriceValues& v = values_;
    std::vector<WrittenAmount> amounts;
    auto add = [&](std::uint32_t units, PriceAmount kind, int control, int line, int column) {
        amounts.push_back({{PageSlot::Price, control, line, column}, units, AmountLimit(kind)});
    };
    for (int i = 0; i < PriceLineCount(); ++i) {
        add(v.cash[i], PriceAmount::Price, ids::kGrid, i + 1, ids::kPriceCashColumn);
        add(v.key[i], PriceAmount::Price, ids::kGrid, i + 1, ids::kPriceKeyColumn);
    }
    for (int c = 0; c < 3; ++c) {
        if (v.discount[c].type == kDiscountFixed) {
            add(v.discount[c].fixed, PriceAmount::DiscountFixed, ids::kFixedValue, c, 0);
        }
    }
    for (int p = 0; p < 2; ++p) {
        if (v.happyHour[p].type == kDiscountFixed) {
            add(v.happyHour[p].fixed, PriceAmount::HappyHourFixed, ids::kHappyFixedValue[p], 0, 0);
        }
    }
    for (int c = 0; c < 2; ++c) {
        const BonusClass& b = v.bonus[c];
        // Without cumulate the maximum becomes the value before a write.
        add(b.cumulate != 0 ? std::min(b.value, b.maximum) : b.value, PriceAmount::Bonus,
            ids::kBonusValue, c, 0);
        if (b.cumulate != 0) {
            add(b.maximum, PriceAmount::Bonus, ids::kBonusMax, c, 0);
        }
    }
    return amounts;
}

// Encodes the page values into device and checks them. Only the first out-of-range kind becomes
// the refusal, while every later one still clears ok. It changes v: the time fields are parsed
// from their texts, and the bonus values are capped or copied.
PriceValidation CPriceDialogModel::CheckValues(CPriceValues& v, PriceDeviceValues& device) const {
    PriceValidation result;
    auto fits = [&](std::uint32_t units, PriceAmount kind) {
        if (units > AmountLimit(kind)) {
            // Only the first refusal is kept, but ok still falls for every later amount out of
            // range.
            if (!result.refusal) {
                result.refusal = RangeOf(kind);
            }
            result.ok = false;
            return false;
        }
        return true;
    };
    // A percentage goes into the same field as the fixed amount.
    auto percentage = [&](std::uint32_t p) { return std::min<std::uint32_t>(p, kPriceWord); };

    // 1, 2: the discounts.
    auto value = [&](const DiscountClass& d) -> std::uint16_t {
        // A fixed amount over its limit encodes as 0; ok is then false, so it is never written. A
        // percentage is capped at kPriceWord. Any other type, such as manual, encodes 0.
        if (d.type == kDiscountFixed) {
            return fits(d.fixed, PriceAmount::DiscountFixed) ? static_cast<std::uint16_t>(d.fixed)
                                                             : 0;
        }
        return d.type == kDiscountPercent ? static_cast<std::uint16_t>(percentage(d.percentage))
                                          : 0;
    };
    const DiscountClass& all = v.discount[kAllKeys];
    const DiscountClass& dk = v.discount[kDiscountKey];
    if (IsModBusReader()) {
        device.discountKeyType = dk.type;
        device.discountKeyValue = value(dk);
        device.vipType = v.discount[kVipKey].type;
        device.vipValue = value(v.discount[kVipKey]);
    } else {
        // For the legacy all-keys discount, percent becomes policy 0 and any other type becomes 1.
        // The discount key changes its policy only for fixed or percent; otherwise it keeps the
        // policy the reader gave.
        device.allPolicy = all.type == kDiscountPercent ? 0 : 1;
        device.allValue = value(all);
        if (dk.type == kDiscountFixed || dk.type == kDiscountPercent) {
            device.discountKeyPolicy = dk.type == kDiscountFixed ? 1 : 0;
        }
        device.discountKeyValue = value(dk);
    }
    // Prices that no longer fit (after a change of decimals) are not sent as low bits.
    for (int i = 0; i < PriceLineCount(); ++i) {
        fits(v.cash[i], PriceAmount::Price);
        fits(v.key[i], PriceAmount::Price);
    }

    // 4 to 6: the periods.
    for (HappyHour& h : v.happyHour) {
        // The hour and minute fields are taken from the page's texts before the periods are
        // judged.
        ParseTime(h.startHour, h.startMinute, h.startText);
        ParseTime(h.endHour, h.endMinute, h.endText);
    }
    const HappyHour& h1 = v.happyHour[0];
    const HappyHour& h2 = v.happyHour[1];
    if (h1.enabled != 0 && !ValidPeriod(h1)) {
        result.messages.push_back(kIdsPeriodNotValid);
        result.ok = false;
    }
    if (h2.enabled != 0) {
        if (!ValidPeriod(h2)) {
            result.messages.push_back(kIdsPeriodNotValid);
            result.ok = false;
        }
        // Overlap only matters when both periods are on.
        if (h1.enabled != 0 &&
            h1.endHour * 60 + h1.endMinute >= h2.startHour * 60 + h2.startMinute) {
            result.messages.push_back(kIdsPeriodsOverlapping);
            result.ok = false;
        }
    }

    // 7: the happy-hour values.
    for (int p = 0; p < 2; ++p) {
        const HappyHour& h = v.happyHour[p];
        std::uint16_t hv = 0;
        if (h.type == kDiscountFixed) {
            hv = fits(h.fixed, PriceAmount::HappyHourFixed) ? static_cast<std::uint16_t>(h.fixed)
                                                            : 0;
        } else if (h.type == kDiscountPercent) {
            hv = static_cast<std::uint16_t>(percentage(h.percentage));
        }
        device.happyHourValue[p] = hv;
    }

    // 8: the bonus caps.
    const std::uint32_t capMessages[2] = {kIdsBonusAllExceedsMax, kIdsBonusKeyExceedsMax};
    for (int c = 0; c < 2; ++c) {
        BonusClass& b = v.bonus[c];
        // With cumulate, a value above the maximum is lowered to it and a message is added, but ok
        // stays as it was. Without cumulate the maximum simply follows the value.
        if (b.cumulate != 0) {
            if (b.maximum < b.value) {
                result.messages.push_back(capMessages[c]);
                b.value = b.maximum;
            }
        } else {
            b.maximum = b.value;
        }
        fits(b.value, PriceAmount::Bonus);
        fits(b.maximum, PriceAmount::Bonus);
    }
    return result;
}

PriceValidation CPriceDialogModel::ValidatePeriods() {
    // The result and a snapshot of the values and the reader are kept together. WriteToDevice
    // compares that snapshot before it trusts the result.
    lastValidation_ = CheckValues(values_, device_);
    checked_ = Checked{values_, Reader()};
    return lastValidation_;
}

// ---- Writing ----

bool CPriceDialogModel::WriteHappyHours(CProtocolManager& m) {
    bool ok = true;
    for (std::uint32_t p = 0; p < 2; ++p) {
        const HappyHour& h = values_.happyHour[p];
        // The values come from device_.happyHourValue as CheckValues encoded them, so this must
        // run after a check; WriteToDevice makes sure of that.
        ok = Ok(m.WriteHappyHour(p + 1, h.enabled, h.keyOnly, h.type, device_.happyHourValue[p],
                                 h.startHour, h.startMinute, h.endHour, h.endMinute,
                                 values_.lineFlags.data())) &&
             ok;
    }
    return ok;
}

bool CPriceDialogModel::WriteBonus(CProtocolManager& m) {
    // Whole reader units, exactly: the manager takes them as they are.
    const BonusClass& all = values_.bonus[kBonusAllKeys];
    const BonusClass& key = values_.bonus[kBonusKey];
    // The float casts are exact for any whole number below 2^24, so every value up to kPriceWord
    // (65535) arrives unchanged.
    return Ok(m.WriteBonusPolicy(all.cumulate, all.frequency, all.enabling,
                                 static_cast<float>(all.value), static_cast<float>(all.maximum),
                                 key.frequency, key.enabling, static_cast<float>(key.value),
                                 static_cast<float>(key.maximum)));
}

bool CPriceDialogModel::WriteModBus(CProtocolManager& m) {
    const std::uint16_t mode = Reader().operatingMode;
    const auto lines = ToLines(values_);
    // Mirrors ReadModBus: Orvanta mode writes only the cash-box prices, and unknown higher modes
    // write nothing and report false.
    if (mode == kModBusModeOrvanta) {
        return Ok(m.WriteCashBoxPrices(lines.data()));
    }
    if (mode > kModBusModeOrvanta) {
        return false;
    }
    bool ok = Ok(m.WriteDiscountKeyDiscount(
        device_.discountKeyType, values_.discount[kDiscountKey].enabled, device_.discountKeyValue));
    ok = Ok(m.WriteVipDiscount(device_.vipType, values_.discount[kVipKey].enabled,
                               device_.vipValue)) &&
         ok;
    // Prices and happy hours are written in parallel mode, or in mode 0 with price management.
    if (mode == kModBusModeParallel || (mode == 0 && priceManagement_ != 0)) {
        ok = Ok(m.WritePrices(lines.data())) && ok;
        ok = WriteHappyHours(m) && ok;
    }
    if (mode == 0) {
        ok = WriteBonus(m) && ok;
    }
    return ok;
}

bool CPriceDialogModel::SendsToReader() const {
    // False only for a legacy reader in MDB mode whose discount key is unknown, the one case in
    // which WriteLegacy sends nothing.
    return IsModBusReader() || Reader().operatingMode != kLegacyModeMdb || discountKeyKnown_;
}

bool CPriceDialogModel::WriteLegacy(CProtocolManager& m) {
    const std::uint16_t mode = Reader().operatingMode;
    if (mode == kLegacyModeMdb && !discountKeyKnown_) {
        return true; // nothing of the reader's to give back
    }
    const int n = PriceLineCount();
    const auto lines = ToLines(values_);
    // In every mode this switch accepts, the discount key is written first, with the policy
    // CheckValues kept or set.
    bool ok = Ok(m.WriteDiscountKeyDiscount(device_.discountKeyPolicy,
                                            values_.discount[kDiscountKey].enabled,
                                            device_.discountKeyValue));
    switch (mode) {
    case 0:
        // Without price management mode 0 writes the single all-keys discount; with it the
        // per-line prices go out, through the extended command for kExtendedPriceLines lines.
        if (priceManagement_ == 0) {
            ok = Ok(m.WriteDiscountAll(device_.allPolicy, device_.allValue,
                                       n == kExtendedPriceLines ? 1 : 0)) &&
                 ok;
        } else {
            ok = Ok(n == kExtendedPriceLines ? m.WriteExtendedPrices(lines.data())
                                             : m.WritePrices(lines.data())) &&
                 ok;
        }
        ok = WriteHappyHours(m) && ok;
        if (n == kExtendedPriceLines) {
            ok = Ok(m.WritePricePeriods(values_.lineFlags.data())) && ok;
        }
        ok = WriteBonus(m) && ok;
        // An extended reader gets the key class's bonus again on its own, including its cumulate
        // flag.
        if (Reader().extendedReader) {
            const BonusClass& key = values_.bonus[kBonusKey];
            ok = Ok(m.WriteBonusKeyPolicy(key.cumulate, key.frequency, key.enabling,
                                          static_cast<float>(key.value),
                                          static_cast<float>(key.maximum))) &&
                 ok;
        }
        return ok;
    case kLegacyModeParallelMono:
        ok = Ok(m.WriteParallelMonoPrice(lines.data())) && ok;
        ok = WriteHappyHours(m) && ok;
        return WriteBonus(m) && ok;
    case kLegacyModeMdb:
        return ok;
    case kLegacyModeParallelMulti:
        ok = Ok(m.WritePrices(lines.data())) && ok;
        ok = WriteHappyHours(m) && ok;
        return WriteBonus(m) && ok;
    default:
        return false;
    }
}

bool CPriceDialogModel::WriteToDevice(CProtocolManager& m) {
    // Amounts converted to new decimals since the page's checks are checked again.
    const bool checked = checked_ && checked_->values == values_ && checked_->reader == Reader();
    if (!(checked ? lastValidation_ : ValidatePeriods()).ok) {
        return false;
    }
    return IsModBusReader() ? WriteModBus(m) : WriteLegacy(m);
}

// ---- Enabling ----

PriceEnabling CPriceDialogModel::Enabling(bool e, int discountClass, int bonusClass) const {
    PriceEnabling x;
    const bool modbus = IsModBusReader();
    const std::uint16_t mode = Reader().operatingMode;
    const bool executive = mode == 0;
    const bool orvanta = modbus && mode == kModBusModeOrvanta;
    const bool mdb = modbus ? mode == kModBusModeMdb : mode == kLegacyModeMdb;
    const CPriceValues& v = values_;

    // Discount: G, C, F, P, A.
    bool g = e, c = e, f = e, p = e, a = e;
    // The five flags start at e and are cleared by reader and mode. A ModBus reader in mode 0
    // without price management, and a legacy reader in MDB mode, get none. Orvanta loses only the
    // combo.
    if ((modbus && executive && priceManagement_ == 0) || (!modbus && mdb)) {
        g = c = f = p = a = false;
    } else if (orvanta) {
        c = false;
    } else if (modbus) {
        // Other ModBus modes need a bugfix number above 200 for the discount controls, and even
        // then the fixed radio stays disabled.
        if (BugfixNumber() > 200) {
            f = false;
        } else {
            g = c = f = p = a = false;
        }
    } else if (executive && priceManagement_ == 0) {
        a = false;
    }
    const int cls = EffectiveDiscountClass(discountClass);
    // Clamped so that an out-of-range class cannot index past the three discount classes.
    const DiscountClass& d = v.discount[std::clamp(cls, 0, 2)];
    x.discountBox = g;
    x.discountCombo = c;
    x.fixedRadio = f;
    x.percentRadio = p;
    // The discount key's switch follows the combo and the VIP switch follows a. The all-keys class
    // has no such switch; its manual radio follows a instead.
    x.discountEnabled = cls == kDiscountKey ? c : cls == kVipKey ? a : false;
    x.manualRadio = cls == kAllKeys ? a : false;
    x.fixedEdit = g && d.type == kDiscountFixed;
    x.percentEdit = g && d.type == kDiscountPercent;
    x.apply = cls == kAllKeys && a && (d.type == kDiscountFixed || d.type == kDiscountPercent);

    // Price grid.
    const bool withPrices = priceManagement_ != 0;
    // A ModBus reader shows the grid in parallel mode, or in mode 0 or Orvanta with price
    // management. A legacy reader shows it in mode 0 with price management or in either parallel
    // mode.
    x.grid = e && (modbus ? (mode == kModBusModeParallel || ((executive || orvanta) && withPrices))
                          : ((executive && withPrices) || mode == kLegacyModeParallelMono ||
                             mode == kLegacyModeParallelMulti));
    x.cashColumn = x.grid;
    // Key prices are typed only when the all-keys discount is manual; otherwise
    // ApplyAllKeysDiscount derives them.
    x.keyColumn = x.grid && v.discount[kAllKeys].type == kDiscountManual;

    // Happy hours.
    const bool noHappy = mdb || orvanta;
    const bool h1 = v.happyHour[0].enabled != 0;
    const bool h2 = v.happyHour[1].enabled != 0;
    if (!noHappy) {
        x.happyBox[0] = e;
        x.happyControls[0] = e && h1;
        x.happyFixed[0] = x.happyControls[0] && v.happyHour[0].type == kDiscountFixed;
        x.happyPercent[0] = x.happyControls[0] && v.happyHour[0].type == kDiscountPercent;
        // Period 2's box opens only once period 1 is on, and its controls need both periods on.
        x.happyBox[1] = e && h1;
        x.happyControls[1] = e && h1 && h2;
        x.happyFixed[1] = x.happyControls[1] && v.happyHour[1].type == kDiscountFixed;
        x.happyPercent[1] = x.happyControls[1] && v.happyHour[1].type == kDiscountPercent;
        // In mode 0 the per-line period switches need price management; other modes always have
        // per-line prices.
        x.all1 = x.all2 = e && h1 && (!executive || withPrices);
    }
    x.period1Column = e && h1;
    x.period2Column = e && h2;

    // Bonus.
    if (!noHappy) {
        x.bonus = e;
        x.bonusModBusOnly = e && modbus;
        // Clamped so that the bonus class indexes one of the two bonus entries.
        x.bonusMax = e && v.bonus[std::clamp(bonusClass, 0, 1)].cumulate != 0;
    }
    // MDB mode, ModBus or legacy, offers no settings-file load or save.
    x.saveLoad = !mdb;
    return x;
}

// ---- The page's actions ----

void CPriceDialogModel::ApplyAllKeysDiscount() {
    const DiscountClass& all = values_.discount[kAllKeys];
    for (int i = 0; i < PriceLineCount(); ++i) {
        // The sums run in 64 bits: cash can reach UINT32_MAX, and multiplied by 100 it would
        // overflow 32 bits.
        const std::int64_t cash = values_.cash[i];
        std::int64_t key = values_.key[i];
        if (all.type == kDiscountFixed) {
            // A fixed discount larger than the cash price makes the key price negative, and the
            // clamp below turns it to 0. Cash 100 and fixed 150 give -50, stored as 0.
            key = cash - static_cast<std::int64_t>(all.fixed);
        } else if (all.type == kDiscountPercent) {
            // Half away from zero: 10 % of 0.05 is 0.045, shown as 0.05.
            const std::int64_t num = cash * (100 - static_cast<std::int64_t>(all.percentage));
            // Cash 199 units at 10 % gives 199 * 90 = 17910; adding 50 and dividing by 100 gives
            // 179.
            key = num <= 0 ? 0 : (num + 50) / 100;
        }
        // A manual discount leaves the key price as typed, apart from this clamp.
        values_.key[i] = static_cast<std::uint32_t>(std::max<std::int64_t>(key, 0));
    }
}

void CPriceDialogModel::ToggleAllLines(int period) {
    if (period < 0 || period > 1) {
        return;
    }
    // The toggle flips its own remembered state without reading the current flags, and then sets
    // one value on every shown line.
    allToggle_[period] = !allToggle_[period];
    for (int i = 0; i < PriceLineCount(); ++i) {
        values_.lineFlags[2 * i + period] = allToggle_[period] ? 1 : 0;
    }
}

std::uint32_t CPriceDialogModel::ClampDiscountPercentage(long long typed) {
    // A discount percentage is held to 0 to 99.
    return static_cast<std::uint32_t>(std::clamp<long long>(typed, 0, 99));
}

std::uint32_t CPriceDialogModel::ClampHappyHourPercentage(long long typed) {
    // A happy-hour percentage may reach 100.
    return static_cast<std::uint32_t>(std::clamp<long long>(typed, 0, 100));
}

// ---- The price settings file ----

bool CPriceDialogModel::LoadSettingsFile(const std::string& path) {
    // Cleared first, so that a caller never sees the outcome of an earlier load. opened becomes
    // true only once the bytes are in.
    lastLoad_ = {};
    const auto bytes = ReadSettingsFileBytes(path);
    if (!bytes) {
        return false;
    }
    lastLoad_.opened = true;
    const PriceFileResult result =
        ApplyPriceFile(*bytes, Reader().deviceKind, Decimals(), PriceLineCount(), values_);
    lastLoad_.incompatibleKind = result.incompatibleKind;
    lastLoad_.missing = result.missing;
    // A complete file sets the discount key as known, so a later legacy MDB write sends it.
    if (lastLoad_.missing.empty()) {
        discountKeyKnown_ = true;
    }
    return lastLoad_.missing.empty();
}

bool CPriceDialogModel::SaveSettingsFile(const std::string& path, std::string* error) {
    if (!ValidatePeriods().ok) {
        // A refused check returns false with error empty, unlike a failed file write.
        if (error != nullptr) {
            error->clear();
        }
        return false;
    }
    return SaveSettingsText(
        path, FormatPriceFile(values_, Reader().deviceKind, Decimals(), PriceLineCount()), error);
}

} // namespace tolvane
