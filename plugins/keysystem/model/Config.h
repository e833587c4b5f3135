// The key-system plug-in's user settings, kept in HKCU "Software\Velmora Group\PanTegra-Tolvane"
// and shared by every key-system window of the process. CConfig moves them between the
// registry and `tolvaneSettings`; the pages read the fields directly, on the user-interface
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

inline constexpr const char* kTolvaneSettingsKey = "Software\\Velmora Group\\PanTegra-Tolvane";

struct TolvaneSettings {
    // Fields named after their registry values. Flags hold 0 or 1.
    // Codes on the key page shown as "*"; on until the user turns it off.
    std::uint32_t PwdFields = 1;
    std::uint32_t SeparateDeviceNumbers = 0;
    std::string DeviceNumbersFile;
    std::uint32_t SeparateKeyNumbers = 0;
    std::string KeyNumbersFile;
    std::uint32_t ExtendedEVA = 0;
    std::uint32_t MassProduction = 0;
    std::string ProductionModeFile;
    std::string ProductionPriceFile;
    std::string ProductionValidatorFile;
    std::uint32_t FTDIinstalled = 0;
    std::uint32_t TL_Serial = 0; // the next production serial number
    std::uint32_t LimitRechargeKey = 1;

    // Not stored. Set until the settings key is first opened by a load, which clears it
    // for good; the key page and the mode page enable one control each only while it is 1.
    std::uint32_t ExtraControls = 1;
    // Not stored: lives as long as the plug-in is loaded. "Init Device" on a legacy reader in
    // Executive mode skips its memory erase while it is set.
    std::uint32_t Ignore120Prices = 0;
};

extern TolvaneSettings tolvaneSettings;

// The longest text a setting may hold, in characters (a stored text must fit a buffer of 255
// characters with its terminating zero).
inline constexpr std::size_t kMaxSettingTextChars = 254;
// The characters of a UTF-8 text.
std::size_t CountCharacters(const std::string& utf8);

class CConfig {
public:
    virtual ~CConfig() = default;

    // Reads the stored settings into `tolvaneSettings`. False when the key cannot be opened
    // (nothing changes) or when a value other than "TL_Serial" and "PwdFields" is missing or
    // of another type (that setting takes its default; the others are still read).
    bool Load();
    // Writes every stored setting, creating the key when needed. False when any write failed
    // (the others are still written), and false without writing anything when a text is
    // longer than kMaxSettingTextChars.
    bool Save();
};

} // namespace tolvane
