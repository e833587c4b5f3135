// The Coins page's device side: coin identifiers, the two enable masks and the totalizer
// properties (base value, coin values, price, bonuses, counter, outputs, T parameters), with
// the exact money conversions between typed decimals and the device's scaling units. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/CoinIdFile.h"
#include "model/PageModel.h"

namespace qv4hd {

inline constexpr std::size_t kValuedCoins = 16;

// The output lists "Ch1 (pin 7)" .. "Ch6 (pin 4)".
inline constexpr int kOutputCount = 6;
std::uint8_t OutputCodeOfIndex(int index);
int OutputIndexOfCode(unsigned code);

struct TParameters {
    std::uint16_t price1 = 0;
    std::uint32_t time1 = 0;
    std::uint16_t price2 = 0;
    std::uint32_t time2 = 0;
    std::uint16_t minimumAdd = 0;
    std::uint16_t warningTime = 0;
    std::uint8_t flags = 0; // bit 0 minutes, bit 1 warning signal, bit 2 external activation
};
inline constexpr std::size_t kTParameterSize = 17;
std::array<std::uint8_t, kTParameterSize> EncodeTParameters(const TParameters& t);
TParameters DecodeTParameters(const std::uint8_t* bytes);

struct Totalizer {
    std::uint16_t bonusLowUnits = 0;
    std::uint16_t bonusLowCredits = 0;
    std::uint16_t bonusHighUnits = 0;
    std::uint16_t bonusHighCredits = 0;
    std::uint16_t priceUnits = 0;
    std::uint8_t pulseTime = 0;
    std::uint8_t bonusTime = 1;
    std::uint8_t flags = 0; // bits 0-2 counter code, 3-5 credit code, 6 reset allowed, 7 store
};
inline constexpr std::size_t kTotalizerSize = 13;

struct BaseValues {
    std::array<std::uint16_t, 3> factor{1, 1, 1};
    std::array<std::uint8_t, 3> decimals{2, 2, 0};
};
inline constexpr std::size_t kBaseValuesSize = 9;

// The money scaling: an amount of u units is u x factor / 10^decimals.
struct Scaling {
    std::uint16_t factor = 1;
    std::uint8_t decimals = 2;
    // u units as text with the scaling's decimals (exact).
    std::string Format(std::uint64_t units) const;
};

// The range a typed amount or base value is refused against, as texts.
struct AmountRange {
    std::string minimum;
    std::string maximum;
    // Set for an amount refused only for lying between two units: the base value it must be a
    // whole number of.
    std::string step;
};
// An amount of 0 to 65535 units of `scaling`, with the scaling's decimals ("0.00", "3276.75").
AmountRange AmountRangeOf(const Scaling& scaling);
// The range a refused amount `text` is named with: with the step when it lies between two units
// of `scaling` (0.74 at 0.05).
AmountRange AmountRefusalRange(std::string_view text, const Scaling& scaling);
// A base value: at least a thousandth, at most 65535 (and no more than 3 decimals).
AmountRange BaseValueRange();

// A base value typed as text: the scaling it gives, or the reason it is refused (more than 3
// decimals, a factor of 0 or above 65535, no number).
std::optional<Scaling> ParseBaseValue(std::string_view text);
// An amount typed as text in units of `scaling`; nullopt for no number, a negative amount, more
// than 65535 units or an amount between two units (the validator holds whole units: such an
// amount is refused, never cut to the unit below).
std::optional<std::uint16_t> AmountToUnits(std::string_view text, const Scaling& scaling);

struct CoinsValues;

// The money the user typed, as text.
struct MoneyTexts {
    std::string baseValue;
    std::string price;
    std::string bonusLow;
    std::string bonusHigh;
    std::array<std::string, kValuedCoins> coinValues;
};
// The money fields a refusal names.
enum class MoneyField { None, BaseValue, Price, BonusLow, BonusHigh, CoinValue };
// One money field: coin values are numbered 1..16 in `coin`, the others have coin 0.
struct MoneyFieldRef {
    MoneyField field = MoneyField::None;
    std::size_t coin = 0;
};
// The amounts in units of the base value, in the order a write checks them: price, bonus low,
// bonus high, coins 1..16.
std::array<MoneyFieldRef, 3 + kValuedCoins> MoneyAmountFields();
std::string& MoneyText(MoneyTexts& texts, MoneyFieldRef field);
std::uint16_t& MoneyUnits(CoinsValues& values, MoneyFieldRef field);
struct MoneyResult {
    // None when all were taken; else the field refused (for a coin value, coin number
    // `refusedCoin`), and nothing was changed.
    MoneyField refused = MoneyField::None;
    std::size_t refusedCoin = 0;
    // The range the refused field must lie in.
    AmountRange range;
    bool bonusesSwapped = false;
    bool priceNotBelowBonuses = false;
};
// Turns the typed money into the base values block and units (each a whole number), swaps
// bonus levels given high below low, and checks price < bonus low < bonus high.
MoneyResult ApplyMoneyTexts(CoinsValues& v, const MoneyTexts& texts);

struct CoinsValues {
    std::array<CoinId, kCoinCount> idsRead;
    std::array<CoinId, kCoinCount> idsEdited;
    std::array<std::uint8_t, 8> inhibit{};
    std::array<std::uint8_t, 8> dip{};
    std::array<std::uint16_t, kValuedCoins> coinUnits{};
    Totalizer totalizer;
    BaseValues base;
    TParameters tParameters;
    std::uint32_t creditCounter = 0;
    int viewedMask = 0; // 0 ccTalk inhibit, 1 virtual dip switch

    CoinsValues();
    Scaling CurrentScaling() const { return {base.factor[0], base.decimals[0]}; }
    static bool Enabled(const std::array<std::uint8_t, 8>& mask, std::size_t coin);
    static void SetEnabled(std::array<std::uint8_t, 8>& mask, std::size_t coin, bool on);
};

// The coins a device of this context reads and writes: 64 for a professional model or with
// "64 Coins / 8 Paths", else 16.
std::size_t CoinCountFor(const PageContext& context);

class CQV7CoinsModel : public CQV7PageModel {
public:
    bool ReadFromDevice(const PageContext& context) override;
    bool WriteToDevice(const PageContext& context) override;
    std::unique_ptr<CQV7PageModel> Clone() const override {
        return std::make_unique<CQV7CoinsModel>(*this);
    }

    // Reads the credit counter (after a reset when `reset`); the device lock held.
    bool ReadCreditCounter(std::uint8_t session, bool reset);
    // The identifier as read of coin 1..64, cut at a zero byte; empty for other numbers.
    std::string GetCoinId(int coin) const;

    CoinsValues values;
    // Totalizer blocks the last edit could not turn into units: the write leaves them out and
    // fails.
    bool moneyRefused = false;
};

} // namespace qv4hd
