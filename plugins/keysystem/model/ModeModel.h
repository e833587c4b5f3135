// The mode page's model: the reader's identification, mode of operation, currency, amounts,
// options and currency-exchange settings; their read from and write to the reader for each
// reader kind and mode; the checks and derivations before a write or a save; the enabling
// rules of the page as data; and the mode settings file. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/ModeFile.h"
#include "model/PageModel.h"

namespace tolvane {

class CProtocolManager;

// Key classes of the "Enabled Keys" group, in the order of the page's check boxes.
enum class KeyClass { Configuration, Recharge, Discount, DiscountVip, Free, Bonus, Maintenance };
inline constexpr int kKeyClassCount = 7;

// The amounts as the user typed them (decimal text, '.' separator).
struct ModeAmountTexts {
    std::string maxRecharge;
    std::string baseValue;
    std::string rechargeUnit;
    std::string bailValue;
};

// An amount the model refused: which, and the range to name in "Enter a number between %1
// and %2." (as decimal texts).
struct AmountRefusal {
    enum Field { MaxRecharge, BaseValue, RechargeUnit, BailValue } field;
    std::string minimum;
    std::string maximum;
};

// What the change-currency dialog shows and returns.
struct CurrencyExchangeDialogValues {
    std::uint8_t deviceKind = 0;
    std::string newDecimalsText;
    std::string factorText;
    std::string oldDecimalsText;
    std::uint32_t oldCurrencyIndex = 0;
    bool conversionEnabled = false;
    bool convertAll = false;
};

// What the page shows enabled (true) or disabled, and what it shows at all.
struct ModeEnabling {
    bool identification = false; // box, location, machine, operator, machine serial
    bool codesChange = false;    // box and "Change Codes"
    bool backupRestoreCodes = false;
    int modeChoice = -1;    // 0 Executive, 1 MDB, 2 Orvanta, 3 mono, 4 multi; -1 none
    bool modeRadio = false; // the radio of the current mode (all others disabled)
    bool currency = false;
    bool maxRecharge = false;
    bool baseValue = false;
    bool rechargeUnit = false;
    bool isoCode = false;
    bool mdb = false;       // MDB address and time-out
    int vendingChoice = -1; // 0 Single, 1 Multiple, 2 Multiple -Time
    bool vendingMode = false;
    bool vendingTime = false;
    bool vendingFailure = false;
    bool keysBox = false;
    bool keys[kKeyClassCount] = {};
    bool priceManagement = false;
    bool priceError = false;
    bool settingsButtonShown = false;
    bool settingsButtonIsOrvanta = false;
    bool bail = false;
    bool bailDetails = false;
    bool gorlund = false;
    bool changeCurrency = false;
    bool signalEmptyKey = false;
    bool saveLoad = false;
};

// A value of a loaded file that the reader cannot take: its element and the range to name.
struct FileValueRefusal {
    std::string element;
    std::string minimum;
    std::string maximum;
};

// What a load found, for the page's messages.
struct ModeLoadReport {
    bool opened = false;
    bool incompatibleKind = false; // the file was saved for the other reader kind
    bool otherMode = false;        // the file's mode differs from the page's
    std::vector<std::string> missing;
    // The file was refused for this value; nothing of it was taken.
    std::optional<FileValueRefusal> refused;
    // Amounts of the file the page shows otherwise: at the most the reader holds, or in the
    // decimals of the file's base value.
    std::vector<AmountChange> changed;
};

// The currency decimals a write would give the reader, when they differ from the reader's own.
struct DecimalsChange {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};

class CModeDialogModel : public CModeModel {
public:
    CModeDialogModel() = default;

    // The currency list; nothing when "currencies.txt" could not be read.
    void SetCurrencyNames(std::optional<std::vector<std::string>> names);
    const std::vector<std::string>& CurrencyNames() const { return currencyNames_; }

    void SetReader(const ReaderContext& reader) override;
    bool ReadFromDevice(CProtocolManager& manager) override;
    bool WriteToDevice(CProtocolManager& manager) override;
    // False when the file could not be read, missed elements, or holds a value the reader
    // cannot take (then nothing of it is taken: `LastLoad().refused` names it).
    bool LoadSettingsFile(const std::string& path) override;
    // The parallel, cash-box, currency-exchange and earlier-codes settings that the page's own
    // dialogs edit.
    std::string UnshownValues() const override;

    // Writes the mode settings file whole or not at all; false with the reason.
    bool SaveSettingsFile(const std::string& path, std::string* error) const;
    const ModeLoadReport& LastLoad() const { return lastLoad_; }
    // The report of a load nobody has shown yet (a production set-up loads on a worker), once.
    std::optional<ModeLoadReport> TakeUnshownLoad();
    // The decimals the reader had when it was last read, and the change a write would make.
    std::uint8_t ReaderDecimals() const { return readerDecimals_; }
    std::optional<DecimalsChange> PendingDecimalsChange() const;

    // ---- What the page moves in and out ----

    static bool IsMdbMode(std::uint8_t deviceKind, std::uint16_t mode);
    bool IsModBusReader() const;
    // The firmware and bugfix as the status bar shows them: a ModBus word as its four BCD
    // digits (0x0223 is 223), a legacy byte as a plain number.
    unsigned FirmwareNumber() const;
    unsigned BugfixNumber() const;

    // The page's enabling rules for the reader's kind, firmware and mode.
    ModeEnabling Enabling(bool enable) const;

    // The amounts for the controls, with the currency's decimals.
    ModeAmountTexts AmountTexts() const;
    // Takes typed amounts: a base value the user changed is raised to at least 0.001, refused
    // above 100 or beyond 16 bits in reader units, and gives the decimals; a base value shown
    // unchanged keeps the reader's base value and decimals. The other amounts are converted to
    // reader units with those decimals. Nothing changes when an amount is refused.
    std::optional<AmountRefusal> SetAmountTexts(const ModeAmountTexts& texts);
    // The maximum recharge, recharge unit and bail value as the last SetAmountTexts rounded them
    // to its decimals or capped them to the most the reader holds (the amount typed, and the
    // amount taken); empty when each kept its value.
    const std::vector<AmountChange>& RoundedAmounts() const { return roundedAmounts_; }

    // The vending choice the page shows, and the choice and time it took.
    int VendingChoice() const;
    void SetVendingChoice(int choice, std::uint16_t time);
    // Key classes from and into the bit map of the reader's kind.
    bool KeyEnabled(KeyClass key) const;
    void SetKeyEnabled(KeyClass key, bool on);
    // MDB address as the list shows it: true for "0x60".
    bool MdbAddressHigh() const;
    void SetMdbAddressHigh(bool high);
    // The currency number of `currencyIndex` when no entry of the list is selected (a mode file
    // saved that way); a write then keeps the reader's own number.
    static constexpr std::uint16_t kNoCurrency = 0xFFFF;
    // The currency number chosen in the list; a negative position (nothing chosen) keeps the
    // number the page had.
    void SetCurrencySelection(int position);
    // The currency word: low byte the currency number, high byte the decimals.
    std::uint16_t CurrencyWord() const;

    // The change-currency dialog's values, and its result after OK; a refusal (the factor is
    // no number, the old currency does not fit) leaves everything as it was.
    CurrencyExchangeDialogValues ExchangeDialogValues() const;
    bool ApplyExchangeDialog(const CurrencyExchangeDialogValues& shown,
                             const CurrencyExchangeDialogValues& result);

    // The mode page's default file name: the mode name and "-%d-%m-%Y-%H%M".
    static std::uint32_t ModeNameId(std::uint8_t deviceKind, std::uint16_t mode);

private:
    bool ReadModBus(CProtocolManager& m, CModeValues& v);
    bool ReadLegacy(CProtocolManager& m, CModeValues& v);
    // The identification with the serial the write gives the reader (SerialToWrite), which
    // then counts as given once the reader confirmed it.
    bool WriteIdentification(CProtocolManager& m, std::uint16_t location, std::uint16_t machine,
                             std::uint16_t op);
    bool WriteModBus(CProtocolManager& m, const CModeValues& v, std::uint16_t currencyWord);
    bool WriteLegacy(CProtocolManager& m, const CModeValues& v, std::uint16_t currencyWord);
    // The decimals a base value gives with the settings `v` (parallel multi-price: its own
    // two-decimals setting).
    std::uint8_t DecimalsForBase(const std::string& baseText, const CModeValues& v) const;
    struct BaseValue {
        std::string text;
        std::uint8_t decimals = 0;
        std::uint32_t units = 0;
    };
    // The one rule for a base value the user typed or a file gave: below 0.001 it becomes
    // 0.001, it gives the decimals, and it must lie within 0 to 100 and fit the reader's 16
    // bits; nothing (with the range in `refusal`) otherwise.
    std::optional<BaseValue> DeriveBase(const std::string& text, const CModeValues& v,
                                        AmountRefusal* refusal) const;
    // After a load: the base value by that rule (in the decimals the file names for its
    // amounts, where it names any), the maximum recharge capped as a typed one; the amounts
    // that do not keep the file's value go to `changed`. `file` is what the load found.
    std::optional<FileValueRefusal> DeriveAfterLoad(CModeValues& v, bool baseLoaded,
                                                    const ModeFileResult& file,
                                                    std::vector<AmountChange>* changed) const;

    std::vector<std::string> currencyNames_;
    ModeLoadReport lastLoad_;
    bool loadUnshown_ = false;
    // The identification codes were read in Orvanta mode and are kept aside while the page
    // shows 0 for them. A page that reached Orvanta mode otherwise (a loaded file) writes the
    // codes it shows: there are no others.
    bool codesKeptAside_ = false;
    std::uint8_t readerDecimals_ = 0;
    std::vector<AmountChange> roundedAmounts_;
    // The mono-price cash without a key as it was last given (read, loaded or entered in its
    // dialog) with the decimals it was given in: a change of decimals takes it from there, so a
    // change the user declines, or undoes, loses nothing of it.
    struct GivenCash {
        std::uint16_t units = 0;
        std::uint8_t decimals = 0;
    };
    std::optional<GivenCash> monoCashGiven_;
    GivenCash MonoCashGiven();
    std::uint16_t readerCurrency_ = 0; // the reader's currency number as last read
};

} // namespace tolvane
