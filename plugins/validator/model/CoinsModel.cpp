/*
 * Reads and writes the Coins page values: coin identifiers, the inhibit mask and the virtual DIP
 * switches. In operating mode 2 it also handles base values, either the T parameters or the
 * totalizer, the coin values and the credit counter. The change-giver class also uses the country
 * scaling factor. Typed money amounts become device units through a scaling of factor /
 * 10^decimals. ApplyMoneyTexts takes either every amount or none, and WriteToDevice sends no money
 * values while `moneyRefused` is set. Only coin identifiers that differ between edited and read
 * are uploaded, and a successful upload copies the edited value into read.
 */
#include "model/CoinsModel.h"

#include <cstring>

#include "model/ModelClass.h"
#include "platform/decimal_text.h"
#include "serilon/Serilon.h"

namespace qv4hd {
namespace {

// Index to output code. Code 4 has no index of its own, and OutputIndexOfCode maps both 4 and 5 to
// index 4.
constexpr std::uint8_t kOutputCodes[kOutputCount] = {0, 1, 2, 3, 5, 6};
// Amounts are parsed with this many decimals before they are divided by the scaling.
constexpr unsigned kAmountDecimals = 9;

// Called here with n of at most 9, well within 64 bits.
std::uint64_t Pow10(unsigned n) {
    std::uint64_t p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// Like Get32, Put16 and Put32, this is big-endian: the high byte comes first.
std::uint16_t Get16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}
std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}
void Put16(std::uint16_t v, std::uint8_t* p) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
void Put32(std::uint32_t v, std::uint8_t* p) {
    Put16(std::uint16_t(v >> 16), p);
    Put16(std::uint16_t(v), p + 2);
}

struct Reply {
    std::uint8_t data[255] = {};
    std::uint32_t length = 0;
};

// Reads a block of exactly `size` bytes; a shorter or longer reply fails and `out` is not set.
bool ReadBlock(int (*read)(std::uint8_t, std::uint8_t*, std::uint32_t*), std::uint8_t session,
               std::size_t size, Reply& r) {
    // Any reply of at least `size` bytes is accepted, and callers read only the first `size`
    // bytes.
    return read(session, r.data, &r.length) != 0 && r.length >= size;
}

} // namespace

std::uint8_t OutputCodeOfIndex(int index) {
    return index >= 0 && index < kOutputCount ? kOutputCodes[index] : 0;
}

// Only the low three bits count. For example, 12 & 7 = 4 gives index 4, which maps back to code 5,
// and 7 gives index 0.
int OutputIndexOfCode(unsigned code) {
    switch (code & 7u) {
    case 0:
    case 1:
    case 2:
    case 3:
        return int(code & 7u);
    case 4:
    case 5:
        return 4;
    case 6:
        return 5;
    default:
        return 0;
    }
}

// Layout: price1 at 0, time1 at 2..5, price2 at 6, time2 at 8..11, minimumAdd at 12, warningTime
// at 14 and flags at 16. DecodeTParameters reads the same offsets.
std::array<std::uint8_t, kTParameterSize> EncodeTParameters(const TParameters& t) {
    std::array<std::uint8_t, kTParameterSize> b{};
    Put16(t.price1, &b[0]);
    Put32(t.time1, &b[2]);
    Put16(t.price2, &b[6]);
    Put32(t.time2, &b[8]);
    Put16(t.minimumAdd, &b[12]);
    Put16(t.warningTime, &b[14]);
    b[16] = t.flags;
    return b;
}

TParameters DecodeTParameters(const std::uint8_t* b) {
    TParameters t;
    t.price1 = Get16(&b[0]);
    t.time1 = Get32(&b[2]);
    t.price2 = Get16(&b[6]);
    t.time2 = Get32(&b[8]);
    t.minimumAdd = Get16(&b[12]);
    t.warningTime = Get16(&b[14]);
    t.flags = b[16];
    return t;
}

// The value is units times factor, shown with `decimals` places.
std::string Scaling::Format(std::uint64_t units) const {
    return platform::FormatScaledDecimal(std::int64_t(units * factor), decimals);
}

// The allowed range runs from 0 units to the 16-bit maximum, and no step is given.
AmountRange AmountRangeOf(const Scaling& scaling) {
    return {scaling.Format(0), scaling.Format(65535), {}};
}

AmountRange BaseValueRange() {
    return {"0.001", "65535", {}};
}

// p12 equals p4 × 10^8 only when no nonzero digit follows the fourth decimal. Then d is the fewest
// decimals, at most 3, that divide p4. For example, "0.05" gives p4 = 500, d = 2 and factor 5.
// "300" gives factor 300 with d = 0. "0.0005" reaches d = 4 and is refused, and so is "70000"
// because its factor exceeds 65535.
std::optional<Scaling> ParseBaseValue(std::string_view text) {
    // Exactly, with at most 3 decimals: digits beyond the fourth show in the 12-decimal form.
    using platform::DecimalRounding;
    const auto p4 = platform::ParseScaledDecimal(text, 4, DecimalRounding::TowardZero);
    const auto p12 = platform::ParseScaledDecimal(text, 12, DecimalRounding::TowardZero);
    if (!p4 || !p12 || *p4 <= 0 || *p12 != *p4 * std::int64_t(Pow10(8))) {
        return std::nullopt;
    }
    unsigned d = 0;
    while (d <= 3 && *p4 % std::int64_t(Pow10(4 - d)) != 0) {
        ++d;
    }
    if (d > 3) {
        return std::nullopt;
    }
    const std::int64_t factor = *p4 / std::int64_t(Pow10(4 - d));
    if (factor <= 0 || factor > 65535) {
        return std::nullopt;
    }
    return Scaling{std::uint16_t(factor), std::uint8_t(d)};
}

namespace {

struct TypedUnits {
    std::uint64_t units = 0;
    bool whole = false;
};

// An amount as units of `s`, truncated, and whether it was a whole number of them.
std::optional<TypedUnits> UnitsOf(std::string_view text, const Scaling& s) {
    const auto scaled =
        platform::ParseScaledDecimal(text, kAmountDecimals, platform::DecimalRounding::TowardZero);
    // A scaling read from the device may have more decimals than an amount is parsed with.
    if (!scaled || *scaled < 0 || s.factor == 0 || s.decimals > kAmountDecimals) {
        return std::nullopt;
    }
    // amount / (factor / 10^d) = amount x 10^d / factor, with the amount in 10^-9.
    const std::uint64_t divisor = std::uint64_t(s.factor) * Pow10(kAmountDecimals - s.decimals);
    const std::uint64_t units = std::uint64_t(*scaled) / divisor;
    return TypedUnits{units, units * divisor == std::uint64_t(*scaled)};
}

} // namespace

std::optional<std::uint16_t> AmountToUnits(std::string_view text, const Scaling& s) {
    const auto typed = UnitsOf(text, s);
    // A refusal is returned both above 65535 and for any amount that is not a whole number of
    // units.
    if (!typed || typed->units > 65535 || !typed->whole) {
        return std::nullopt;
    }
    return std::uint16_t(typed->units);
}

// The step, which is the base value itself, is added only when the amount was in range but not a
// multiple of it.
AmountRange AmountRefusalRange(std::string_view text, const Scaling& s) {
    AmountRange range = AmountRangeOf(s);
    const auto typed = UnitsOf(text, s);
    if (typed && typed->units <= 65535 && !typed->whole) {
        range.step = s.Format(1);
    }
    return range;
}

// Price, bonus low, bonus high, then coin values 1..kValuedCoins; the first refused field found in
// this order is the one reported.
std::array<MoneyFieldRef, 3 + kValuedCoins> MoneyAmountFields() {
    std::array<MoneyFieldRef, 3 + kValuedCoins> fields{
        {{MoneyField::Price, 0}, {MoneyField::BonusLow, 0}, {MoneyField::BonusHigh, 0}}};
    for (std::size_t i = 0; i < kValuedCoins; ++i) {
        fields[3 + i] = {MoneyField::CoinValue, i + 1};
    }
    return fields;
}

std::string& MoneyText(MoneyTexts& t, MoneyFieldRef f) {
    switch (f.field) {
    case MoneyField::Price:
        return t.price;
    case MoneyField::BonusLow:
        return t.bonusLow;
    case MoneyField::BonusHigh:
        return t.bonusHigh;
    case MoneyField::CoinValue:
        // Coin numbers are 1-based; `at` throws std::out_of_range for a number outside the array.
        return t.coinValues.at(f.coin - 1);
    case MoneyField::BaseValue:
    case MoneyField::None:
        break;
    }
    return t.baseValue;
}

std::uint16_t& MoneyUnits(CoinsValues& v, MoneyFieldRef f) {
    switch (f.field) {
    case MoneyField::BonusLow:
        return v.totalizer.bonusLowUnits;
    case MoneyField::BonusHigh:
        return v.totalizer.bonusHighUnits;
    case MoneyField::CoinValue:
        return v.coinUnits.at(f.coin - 1);
    default:
        // Price, BaseValue and None all land here.
        return v.totalizer.priceUnits;
    }
}

namespace {

// The values are compared by cross-multiplying: 300/10^3 against 3/10^1 gives 300×10 = 3×1000, so
// they are equal. Beyond 18 decimals the fields are compared exactly.
bool SameValue(const Scaling& a, const Scaling& b) {
    if (a.decimals > 18 || b.decimals > 18) {
        return a.factor == b.factor && a.decimals == b.decimals;
    }
    // factor_a / 10^da == factor_b / 10^db, in 128 bits.
    return static_cast<unsigned __int128>(a.factor) * platform::PowerOfTen(b.decimals) ==
           static_cast<unsigned __int128>(b.factor) * platform::PowerOfTen(a.decimals);
}

} // namespace

MoneyResult ApplyMoneyTexts(CoinsValues& v, const MoneyTexts& t) {
    MoneyResult result;
    // The base value the device holds, left as shown or typed as the same value, keeps the
    // device's own factor and decimals (300 with 3 decimals stays so, not 3 with 1; 4 decimals
    // read stay 4).
    const Scaling held = v.CurrentScaling();
    std::optional<Scaling> scaling;
    // The shown text is compared with Format(1) of the held scaling, which is that scaling's base
    // value.
    if (held.factor != 0 && held.decimals <= kAmountDecimals && t.baseValue == held.Format(1)) {
        scaling = held;
    } else {
        scaling = ParseBaseValue(t.baseValue);
        if (scaling && SameValue(*scaling, held)) {
            scaling = held;
        }
    }
    if (!scaling) {
        result.refused = MoneyField::BaseValue;
        result.range = BaseValueRange();
        return result;
    }
    // Every amount is taken, or none: a refused one leaves the values as they were.
    CoinsValues taken = v;
    // A copy is needed because MoneyText takes the texts by non-const reference.
    MoneyTexts texts = t;
    for (const MoneyFieldRef field : MoneyAmountFields()) {
        const std::string& text = MoneyText(texts, field);
        const auto units = AmountToUnits(text, *scaling);
        if (!units) {
            result.refused = field.field;
            result.refusedCoin = field.coin;
            result.range = AmountRefusalRange(text, *scaling);
            return result;
        }
        MoneyUnits(taken, field) = *units;
    }
    // The typed scaling fills the first entry; the other two entries are always set to the same
    // fixed values.
    v.base.factor = {scaling->factor, 1, 1};
    v.base.decimals = {scaling->decimals, 2, 0};
    Totalizer& tot = v.totalizer;
    tot.priceUnits = taken.totalizer.priceUnits;
    tot.bonusLowUnits = taken.totalizer.bonusLowUnits;
    tot.bonusHighUnits = taken.totalizer.bonusHighUnits;
    v.coinUnits = taken.coinUnits;
    // A nonzero high bonus below the low one swaps both the units and the credits; for example,
    // low 50 and high 20 become low 20 and high 50.
    if (tot.bonusHighUnits != 0 && tot.bonusHighUnits < tot.bonusLowUnits) {
        std::swap(tot.bonusHighUnits, tot.bonusLowUnits);
        std::swap(tot.bonusHighCredits, tot.bonusLowCredits);
        result.bonusesSwapped = true;
    }
    const auto lowU = tot.bonusLowUnits;
    const auto highU = tot.bonusHighUnits;
    // Raised when the price reaches a nonzero bonus, or when both bonuses are equal and nonzero.
    result.priceNotBelowBonuses = (lowU != 0 && tot.priceUnits >= lowU) ||
                                  (highU != 0 && tot.priceUnits >= highU) ||
                                  (lowU != 0 && highU != 0 && lowU == highU);
    return result;
}

// Identifiers start as all spaces in both sets, so a coin never read compares equal and is not
// uploaded.
CoinsValues::CoinsValues() {
    CoinId blank;
    blank.fill(' ');
    idsRead.fill(blank);
    idsEdited.fill(blank);
}

// Coin c is bit (c−1)%8 of byte (c−1)/8; for example, coin 10 is bit 1 of byte 1. A coin out of
// range reads as disabled.
bool CoinsValues::Enabled(const std::array<std::uint8_t, 8>& mask, std::size_t coin) {
    return coin >= 1 && coin <= kCoinCount && ((mask[(coin - 1) / 8] >> ((coin - 1) % 8)) & 1u);
}

void CoinsValues::SetEnabled(std::array<std::uint8_t, 8>& mask, std::size_t coin, bool on) {
    if (coin < 1 || coin > kCoinCount) {
        return;
    }
    const std::uint8_t bit = std::uint8_t(1u << ((coin - 1) % 8));
    mask[(coin - 1) / 8] =
        std::uint8_t(on ? mask[(coin - 1) / 8] | bit : mask[(coin - 1) / 8] & ~bit);
}

// 64 coins for the professional class or when the sixty-four-coin flag is 1, otherwise 16.
std::size_t CoinCountFor(const PageContext& c) {
    return c.modelClass == kClassProfessional || c.sixtyFourCoins == 1 ? 64 : 16;
}

// Every request is attempted even after a failure, and a failed item keeps its previous value. The
// identifiers' edited set is always reset to read, which discards pending identifier edits.
bool CQV7CoinsModel::ReadFromDevice(const PageContext& c) {
    const std::uint8_t s = c.session;
    CoinsValues& v = values;
    bool ok = true;
    const std::size_t n = CoinCountFor(c);
    for (std::size_t coin = 1; coin <= n; ++coin) {
        Reply r;
        if (CCT_RequestCoinId(s, std::uint8_t(coin), r.data, &r.length) != 0 &&
            r.length >= kCoinIdSize) {
            std::memcpy(v.idsRead[coin - 1].data(), r.data, kCoinIdSize);
        } else {
            ok = false;
        }
    }
    v.idsEdited = v.idsRead;

    {
        // A 16-coin device sends two bytes: the rest of the mask stays.
        Reply r;
        if (CCT_RequestInhibitStatus(s, r.data, &r.length) != 0 && r.length >= 2) {
            std::memcpy(v.inhibit.data(), r.data, std::min<std::size_t>(r.length, 8));
        } else {
            ok = false;
        }
    }
    // The change-giver class gets all-ones switches without sending a request.
    if (c.modelClass == kClassChangeGiver) {
        v.dip.fill(0xFF);
    } else {
        Reply r;
        if (CCT_CustomReadVirtualDipSwitch(s, r.data, &r.length) != 0 && r.length >= 2) {
            std::memcpy(v.dip.data(), r.data, std::min<std::size_t>(r.length, 8));
        } else {
            ok = false;
        }
    }

    if (c.operatingMode == 2) {
        Reply r;
        if (ReadBlock(CCT_CustomReadBaseValues, s, kBaseValuesSize, r)) {
            // Three entries of three bytes each: a big-endian factor followed by its decimals.
            for (std::size_t i = 0; i < 3; ++i) {
                v.base.factor[i] = Get16(&r.data[3 * i]);
                v.base.decimals[i] = r.data[3 * i + 2];
            }
        } else {
            ok = false;
        }
        if (c.tVariant && !c.tot2xMode) {
            Reply t;
            if (ReadBlock(CCT_CustomReadQV7TParameters, s, kTParameterSize, t)) {
                v.tParameters = DecodeTParameters(t.data);
            } else {
                ok = false;
            }
        } else {
            Reply t;
            if (ReadBlock(CCT_CustomReadK52Parameters, s, kTotalizerSize, t)) {
                Totalizer& tot = v.totalizer;
                tot.bonusLowUnits = Get16(&t.data[0]);
                tot.bonusLowCredits = Get16(&t.data[2]);
                tot.bonusHighUnits = Get16(&t.data[4]);
                tot.bonusHighCredits = Get16(&t.data[6]);
                tot.priceUnits = Get16(&t.data[8]);
                tot.pulseTime = t.data[10];
                tot.bonusTime = t.data[11];
                tot.flags = t.data[12];
            } else {
                ok = false;
            }
        }
        Reply cv;
        if (ReadBlock(CCT_CustomReadCoinValues, s, 2 * kValuedCoins, cv)) {
            for (std::size_t i = 0; i < kValuedCoins; ++i) {
                v.coinUnits[i] = Get16(&cv.data[2 * i]);
            }
        } else {
            ok = false;
        }
        ok &= ReadCreditCounter(s, false);
    } else {
        v.base = BaseValues{};
        v.totalizer = Totalizer{};
        v.coinUnits.fill(0);
        v.creditCounter = 0;
    }

    // In mode 2 this overwrites base entry 0 just read; for example, bytes 0x2C 0x01 give 300.
    if (c.modelClass == kClassChangeGiver) {
        Reply r;
        if (ReadBlock(CCT_RequestCountryScalingFactor, s, 3, r)) {
            v.base.factor[0] = std::uint16_t(r.data[0] | (r.data[1] << 8)); // little-endian
            v.base.decimals[0] = r.data[2];
        } else {
            ok = false;
        }
    }
    return ok;
}

// With `ok &=`, a failed exchange does not stop the later ones. The restricted class never uploads
// identifiers. Only the first n coins are considered.
bool CQV7CoinsModel::WriteToDevice(const PageContext& c) {
    const std::uint8_t s = c.session;
    CoinsValues& v = values;
    bool ok = true;
    const std::size_t n = CoinCountFor(c);
    if (c.modelClass != kClassRestricted) {
        for (std::size_t coin = 1; coin <= n; ++coin) {
            const CoinId& edited = v.idsEdited[coin - 1];
            if (edited == v.idsRead[coin - 1]) {
                continue;
            }
            if (Exchange(c, [&] {
                    return CCT_ModifyCoinId(s, std::uint8_t(coin),
                                            reinterpret_cast<const std::uint8_t*>(edited.data()),
                                            kCoinIdSize) != 0;
                })) {
                v.idsRead[coin - 1] = edited;
            } else {
                ok = false;
            }
        }
    }
    // The inhibit mask is sent as 8 bytes on 64-coin devices and 2 bytes otherwise.
    ok &= Exchange(
        c, [&] { return CCT_ModifyInhibitStatus(s, v.inhibit.data(), n == 64 ? 8 : 2) != 0; });
    if (c.modelClass != kClassChangeGiver) {
        ok &= Exchange(c, [&] { return CCT_CustomWriteVirtualDipSwitch(s, v.dip.data(), 8) != 0; });
    }

    // While an amount is refused, no money value is sent and the write reports failure.
    if (c.operatingMode == 2 && moneyRefused) {
        ok = false;
    } else if (c.operatingMode == 2) {
        std::uint8_t base[kBaseValuesSize];
        for (std::size_t i = 0; i < 3; ++i) {
            Put16(v.base.factor[i], &base[3 * i]);
            base[3 * i + 2] = v.base.decimals[i];
        }
        ok &= Exchange(c, [&] { return CCT_CustomWriteBaseValues(s, base, kBaseValuesSize) != 0; });
        if (c.tVariant && !c.tot2xMode) {
            const auto t = EncodeTParameters(v.tParameters);
            ok &= Exchange(c, [&] {
                return CCT_CustomWriteQV7TParameters(s, t.data(), kTParameterSize) != 0;
            });
        } else {
            const Totalizer& tot = v.totalizer;
            std::uint8_t t[kTotalizerSize];
            Put16(tot.bonusLowUnits, &t[0]);
            Put16(tot.bonusLowCredits, &t[2]);
            Put16(tot.bonusHighUnits, &t[4]);
            Put16(tot.bonusHighCredits, &t[6]);
            Put16(tot.priceUnits, &t[8]);
            t[10] = tot.pulseTime;
            t[11] = tot.bonusTime;
            t[12] = tot.flags;
            ok &= Exchange(c,
                           [&] { return CCT_CustomWriteK52Parameters(s, t, kTotalizerSize) != 0; });
        }
        std::uint8_t cv[2 * kValuedCoins];
        for (std::size_t i = 0; i < kValuedCoins; ++i) {
            Put16(v.coinUnits[i], &cv[2 * i]);
        }
        ok &= Exchange(c, [&] { return CCT_CustomWriteCoinValues(s, cv, sizeof cv) != 0; });
    }

    if (c.modelClass == kClassChangeGiver) {
        if (moneyRefused) {
            ok = false;
        } else {
            const std::uint16_t factor = v.base.factor[0];
            // This is sent little-endian, in the same byte order it is read.
            const std::uint8_t sf[3] = {std::uint8_t(factor), std::uint8_t(factor >> 8),
                                        v.base.decimals[0]};
            ok &= Exchange(c, [&] { return CCT_ModifyCountryScalingFactor(s, sf, 3) != 0; });
        }
    }
    return ok;
}

// With `reset`, code 255 is sent first and a failure stops there; the read with code 0 follows.
// The counter is big-endian in the first four bytes and is left unchanged on any failure.
bool CQV7CoinsModel::ReadCreditCounter(std::uint8_t session, bool reset) {
    std::uint8_t buffer[255] = {};
    if (reset && CCT_CustomResetReadCreditCounter(session, 255, buffer) == 0) {
        return false;
    }
    if (CCT_CustomResetReadCreditCounter(session, 0, buffer) == 0) {
        return false;
    }
    values.creditCounter = Get32(buffer);
    return true;
}

// Returns the read identifier, not the edited one, cut at the first NUL; trailing spaces are kept.
std::string CQV7CoinsModel::GetCoinId(int coin) const {
    if (coin < 1 || coin > int(kCoinCount)) {
        return {};
    }
    const CoinId& id = values.idsRead[std::size_t(coin - 1)];
    std::string out(id.begin(), id.end());
    const auto zero = out.find('\0');
    return zero == std::string::npos ? out : out.substr(0, zero);
}

} // namespace qv4hd
