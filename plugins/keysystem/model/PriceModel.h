// The price page's model: price lines and their happy-hour flags, the discount of each key
// class, the two happy hours and the bonus; their read from and write to the reader for each
// reader kind and mode; the checks and conversions before a write or a save; the price
// settings file. Amounts are exact integers in reader units beside the currency's decimals.
// No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/PriceValues.h"
#include "model/PageModel.h"

namespace tolvane {

class CProtocolManager;

// What the reader is given for the discounts and happy hours, worked out before a write.
struct PriceDeviceValues {
    // ModBus readers.
    std::uint32_t discountKeyType = 0;
    std::uint16_t discountKeyValue = 0;
    std::uint32_t vipType = 0;
    std::uint16_t vipValue = 0;
    // Legacy readers: policy 1 fixed amount, 0 percentage.
    std::uint32_t allPolicy = 0;
    std::uint16_t allValue = 0;
    std::uint32_t discountKeyPolicy = 0;
    // Both.
    std::array<std::uint16_t, 2> happyHourValue{};
};

// An amount that does not fit the reader's field: which, and the range to name in "Enter a
// number between %1 and %2." (decimal texts).
struct PriceAmountRefusal {
    std::string field;
    std::string minimum;
    std::string maximum;
};

// The outcome of the checks before a write or a save: the messages to show in order, and
// whether the write or save may go on.
struct PriceValidation {
    bool ok = true;
    std::vector<std::uint32_t> messages;
    std::optional<PriceAmountRefusal> refusal;
};

// What a load found, for the page's messages.
struct PriceLoadReport {
    bool opened = false;
    bool incompatibleKind = false;
    std::vector<std::string> missing;
};

// What the page shows enabled (true) for the selected discount and bonus classes.
struct PriceEnabling {
    // Discount group.
    bool discountBox = false;
    bool discountCombo = false;
    bool discountEnabled = false; // "Enabled" of the selected class
    bool fixedRadio = false;
    bool percentRadio = false;
    bool manualRadio = false;
    bool fixedEdit = false;
    bool percentEdit = false;
    bool apply = false;
    // Price grid.
    bool grid = false;
    bool cashColumn = false;
    bool keyColumn = false;
    bool period1Column = false;
    bool period2Column = false;
    bool all1 = false;
    bool all2 = false;
    // Happy hours: group and "Enabled", the other controls, the fixed and percentage edits.
    std::array<bool, 2> happyBox{};
    std::array<bool, 2> happyControls{};
    std::array<bool, 2> happyFixed{};
    std::array<bool, 2> happyPercent{};
    // Bonus.
    bool bonus = false;
    bool bonusModBusOnly = false; // "After Recharge" and "Week"
    bool bonusMax = false;
    bool saveLoad = false;
};

// The kinds of amount a user types on the page, each with the reader field it goes into.
enum class PriceAmount { Price, DiscountFixed, HappyHourFixed, Bonus };

class CPriceDialogModel : public CPriceModel {
public:
    CPriceDialogModel() = default;

    CPriceValues& Values() { return values_; }
    const CPriceValues& Values() const { return values_; }
    const PriceDeviceValues& DeviceValues() const { return device_; }

    void SetReader(const ReaderContext& reader) override;
    // A change of decimals keeps the amounts the page shows: they are converted to the new
    // reader units (the mode page's write hands over the decimals it wrote).
    void SetCurrencyDecimals(std::uint8_t decimals) override;
    void SetOperatingMode(std::uint16_t mode) override;
    void SetPriceManagement(std::uint32_t priceManagement) override;
    std::uint32_t PriceManagement() const { return priceManagement_; }

    // N: the price lines the page shows (10 or 50 on a ModBus reader by its mode).
    int PriceLineCount() const;
    bool IsModBusReader() const;
    std::uint8_t Decimals() const { return Reader().currencyDecimals; }

    bool ReadFromDevice(CProtocolManager& manager) override;
    bool WriteToDevice(CProtocolManager& manager) override;
    // A legacy reader in MDB mode shows none of its prices or discounts: its write gives the
    // reader back only the Discount-Key discount it read (or a file loaded), and sends nothing
    // while the page holds none of the reader's.
    bool SendsToReader() const override;
    // Prices, fixed discounts, happy-hour amounts and bonus amounts, each with its field: a grid
    // line names its column; a discount or bonus names its class as `line`.
    std::vector<WrittenAmount> WrittenAmounts() const override;
    // The checks and conversions before a write or a save; the messages of the last run. A
    // write runs them only when the values or the reader changed since the last run (the page
    // runs them as it takes its edits, where their messages can be shown).
    PriceValidation ValidatePeriods();
    // The same checks and conversions on `values`, working out `device` (what a write sends),
    // without touching this model.
    PriceValidation CheckValues(CPriceValues& values, PriceDeviceValues& device) const;
    const PriceValidation& LastValidation() const { return lastValidation_; }

    bool LoadSettingsFile(const std::string& path) override;
    const PriceLoadReport& LastLoad() const { return lastLoad_; }
    // Checks the periods, then writes the file whole or not at all; false with the reason in
    // `error` (empty when the checks refused: their messages are in `LastValidation`).
    bool SaveSettingsFile(const std::string& path, std::string* error);

    // The page's enabling rules for the reader's kind, mode and bugfix, with the discount
    // class and bonus class shown.
    PriceEnabling Enabling(bool enable, int discountClass, int bonusClass) const;

    // ---- Typed amounts ----

    // The largest value of the reader field an amount goes into, in reader units.
    std::uint32_t AmountLimit(PriceAmount kind) const;
    // Typed text to reader units, rounded half away from zero; nothing when it is no number,
    // negative, or does not fit the field.
    std::optional<std::uint32_t> ParseAmount(PriceAmount kind, const std::string& text) const;
    // The range message's bounds for the kind.
    PriceAmountRefusal RangeOf(PriceAmount kind) const;
    // Reader units as the page shows them ("1.50" with 2 decimals).
    std::string AmountText(std::uint32_t units) const;

    // ---- The page's actions ----

    // Key prices from the cash prices with the all-keys discount (Fixed or "%").
    void ApplyAllKeysDiscount();
    // Inverts the period's ALL toggle and sets that flag of every line to it.
    void ToggleAllLines(int period);
    // Clamps of the percentage edits: discount 0..99, happy hours 0..100.
    static std::uint32_t ClampDiscountPercentage(long long typed);
    static std::uint32_t ClampHappyHourPercentage(long long typed);
    // The class the discount combo ends on: "All Keys" turns into "Discount Key" on a ModBus
    // reader outside Orvanta mode.
    int EffectiveDiscountClass(int chosen) const;
    // The bugfix word as four BCD digits (0x0201 is 201).
    unsigned BugfixNumber() const;

private:
    bool ReadModBus(CProtocolManager& m);
    bool ReadLegacy(CProtocolManager& m);
    bool WriteModBus(CProtocolManager& m);
    bool WriteLegacy(CProtocolManager& m);
    bool ReadHappyHours(CProtocolManager& m);
    bool WriteHappyHours(CProtocolManager& m);
    bool ReadBonus(CProtocolManager& m);
    bool WriteBonus(CProtocolManager& m);
    void ShowDeviceValues();
    void ResetLines(std::uint32_t flags);

    CPriceValues values_;
    PriceDeviceValues device_;
    std::uint32_t priceManagement_ = 0;
    std::array<bool, 2> allToggle_{};
    PriceValidation lastValidation_;
    // What the last checks ran on: a write of the same values to the same reader is not
    // checked a second time.
    struct Checked {
        CPriceValues values;
        ReaderContext reader;
    };
    std::optional<Checked> checked_;
    PriceLoadReport lastLoad_;
    // The Discount-Key discount the page holds is the reader's (read) or a file's (loaded).
    bool discountKeyKnown_ = false;
};

} // namespace tolvane
