// The transponder-key page's model: the key in the reader's field as the page shows it, the
// three codes a user must type before the key may be changed, and the key image built back
// from what the user typed. Amounts are exact integers in key units (10^-decimals of the
// currency). No Qt.
//
// Secrets: the key's three codes are compared here and never logged or kept anywhere but in
// the key image and the remembered configuration-key header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/PageModel.h"

namespace tolvane {

// Key types (byte 7 of bank 2).
namespace key_type {
inline constexpr std::uint8_t kUser = 0x00;
inline constexpr std::uint8_t kAudit = 0xF1;
inline constexpr std::uint8_t kInfraRed = 0xF2;
inline constexpr std::uint8_t kConfigMdbNew = 0xF3;
inline constexpr std::uint8_t kVipDiscount = 0xF4;
inline constexpr std::uint8_t kBonus = 0xF5;
inline constexpr std::uint8_t kConfigMultiPrice = 0xF8;
inline constexpr std::uint8_t kConfigMonoPrice = 0xFA;
inline constexpr std::uint8_t kMaintenance = 0xFB;
inline constexpr std::uint8_t kFree = 0xFC;
inline constexpr std::uint8_t kDiscount = 0xFD;
inline constexpr std::uint8_t kRecharge = 0xFE;
inline constexpr std::uint8_t kConfigExecutive = 0xFF;
} // namespace key_type

// The privileges the page's combo offers.
enum class Privilege {
    Recharge,
    Discount,
    VipDiscount,
    Free,
    Maintenance,
    Bonus,
    ConfigMdbNew,
    ConfigExecutive,
    ConfigMonoPrice,
    ConfigMultiPrice,
    InfraRed,
    User,
    Audit,
    Unknown,
};

// How the page treats a key type on one reader kind.
enum class KeyReaderKind { ModBus, ExtendedLegacy, OtherLegacy };

struct KeyTypeInfo {
    Privilege privilege = Privilege::Unknown;
    bool comboEnabled = true;
    bool meaningless = false; // a type this reader kind does not know
};

KeyReaderKind KeyReaderKindOf(const ReaderContext& reader);
KeyTypeInfo DescribeKeyType(std::uint8_t keyType, KeyReaderKind kind);
bool IsConfigurationPrivilege(Privilege privilege);
bool IsConfigurationKeyType(std::uint8_t keyType);
// The privileges of the combo, in their order, for a reader kind.
std::vector<Privilege> PrivilegeList(KeyReaderKind kind);

// The key as the page shows it.
struct KeyShown {
    std::uint32_t serial = 0;
    std::uint16_t operatorCode = 0;
    std::uint16_t locationCode = 0;
    std::uint8_t machineCode = 0;
    int currencyIndex = -1; // -1: no currency list
    Privilege privilege = Privilege::Unknown;
    std::uint8_t keyType = 0;
    std::uint32_t credit = 0;           // key units
    std::optional<std::uint32_t> bonus; // key units; none on a recharge key
    std::string bonusDate;              // "d/m/yyyy"; empty on a recharge key
    bool comboEnabled = true;
    bool creditEnabled = true;
    bool bonusEnabled = true;
    bool pageDisabled = false; // an audit key: shown, never written
    bool meaninglessWarning = false;
};

// What the user typed, as the page hands it over.
struct KeyEdits {
    std::string operatorText;
    std::string locationText;
    std::string machineText;
    int currencyIndex = -1;
    Privilege privilege = Privilege::User;
    std::string creditText;
    std::string bonusText;
};

// Today's date, for the bonus stamp.
struct KeyDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};
KeyDate Today();
// Week of the year with Sunday as the first day of the week (00 to 53), as strftime's %U.
int SundayWeekNumber(const KeyDate& date);

// Why BuildKeyImage refused what was typed: a message, and for a range message the bounds.
struct KeyRefusal {
    std::uint32_t messageId = 0;
    std::string minimum;
    std::string maximum;
};

struct KeyBuildResult {
    bool ok = false;
    std::optional<KeyRefusal> refusal;
    bool restoredMeaningless = false; // "Restoring meaningless Key privilege!"
};

// Which code edit a typed code belongs to.
enum class KeyCode { Operator, Location, Machine };

class CKeyPageModel : public CKeyModel {
public:
    static constexpr std::uint32_t kRechargeLimit = 30000;

    CKeyPageModel() = default;

    void SetCurrencyNames(std::vector<std::string> names) { currencyNames_ = std::move(names); }
    const std::vector<std::string>& CurrencyNames() const { return currencyNames_; }
    KeyReaderKind ReaderKind() const { return KeyReaderKindOf(Reader()); }
    bool IsLegacyMdbReader() const;
    // The privileges of the combo for this reader (filled once by the page).
    std::vector<Privilege> Privileges() const { return PrivilegeList(ReaderKind()); }

    // Reads the key image as the page shows it; applies the copy rule to the image, puts the
    // serial into bank 3 and remembers what a later write compares with.
    KeyShown ShowKey();
    const KeyShown& Shown() const { return shown_; }

    // ---- unlocking ----
    // A code typed into its edit: equal to the key's code sets that code's flag; a different
    // code clears all three. True when the key is now unlocked.
    bool EnterCode(KeyCode which, const std::string& text);
    bool Unlocked() const { return operatorOk_ && locationOk_ && machineOk_; }
    // No code typed right yet (a wrong one locks all three again).
    bool Locked() const { return !operatorOk_ && !locationOk_ && !machineOk_; }
    void Lock();

    // ---- writing ----
    // Moves what the user typed into the key image. `today` stamps a changed bonus.
    KeyBuildResult BuildKeyImage(const KeyEdits& edits, const KeyDate& today);
    // What BuildKeyImage would refuse or say about `edits`, the image left as it is.
    KeyBuildResult CheckKeyEdits(const KeyEdits& edits) const;
    // The key type the privilege gives on this reader (the shown type where it gives none).
    std::uint8_t KeyTypeFor(Privilege privilege, bool* restoredMeaningless = nullptr) const;
    // "Erase Key!" on a ModBus reader: clears what the erase clears; the page then shows the
    // codes, credit and bonus as 0 and the first currency.
    void PrepareErase();
    void SetEraseInProgress(bool erasing) { eraseInProgress_ = erasing; }
    bool EraseInProgress() const { return eraseInProgress_; }
    // "LimitRechargeKey".
    void SetLimitRechargeKey(bool limit) override { limitRecharge_ = limit; }
    bool LimitRechargeKey() const { return limitRecharge_; }

    // ---- configuration keys ----
    std::uint8_t ConfigKeyType() const { return configKeyType_; }
    void RememberConfigCodes(const KeyEdits& edits);
    std::uint16_t ConfigOperator() const { return configOperator_; }
    std::uint16_t ConfigLocation() const { return configLocation_; }
    std::uint8_t ConfigMachine() const { return configMachine_; }

    // The image's fields (image order, little-endian).
    static std::uint32_t Serial(const CTransponderBanks& key);
    static std::uint8_t Type(const CTransponderBanks& key);

private:
    // What the edits give the image, or nothing with the refusal in `result`.
    struct ParsedEdits {
        std::uint32_t op;
        std::uint32_t loc;
        std::uint32_t mach;
        std::uint8_t type;
        std::uint32_t credit;
        std::uint32_t bonus;
    };
    std::optional<ParsedEdits> ParseKeyEdits(const KeyEdits& edits, KeyBuildResult& result) const;
    std::optional<std::uint32_t> ParseAmount(const std::string& text, std::uint32_t limit,
                                             std::optional<KeyRefusal>& refusal) const;

    std::vector<std::string> currencyNames_;
    KeyShown shown_;
    std::uint32_t bonusAtLoad_ = 0;
    std::uint8_t meaninglessType_ = 0;
    bool operatorOk_ = false;
    bool locationOk_ = false;
    bool machineOk_ = false;
    bool eraseInProgress_ = false;
    bool limitRecharge_ = true;
    std::uint8_t configKeyType_ = 0;
    std::uint16_t configOperator_ = 0;
    std::uint16_t configLocation_ = 0;
    std::uint8_t configMachine_ = 0;
};

} // namespace tolvane
