// The data-key plug-in's per-user settings, kept in HKCU "Software\Velmora Group\PanTegra-Tallivon"
// and shared by the whole plug-in. CConfig objects are short-lived tools that move them between
// the registry and `tallivonSettings`; user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tallivon {

inline constexpr const char* kTallivonSettingsKey = "Software\\Velmora Group\\PanTegra-Tallivon";

struct TallivonSettings {
    // Fields named after their registry values; flags hold 0 or 1.
    std::uint32_t PwdFields = 0; // mask the operator code; every successful open turns it on
    std::uint32_t MassProduction = 0;
    std::uint32_t ExtendedEVA = 0;
    std::uint32_t FTDIinstalled = 0;
    std::string DownloadPath; // default folder of the EVA-DTS export
};

extern TallivonSettings tallivonSettings;

// A stored text longer than this (in bytes, with its terminator) is not read.
inline constexpr std::size_t kMaxSettingBytes = 1000;

class CConfig {
public:
    virtual ~CConfig() = default;

    // False, nothing changed, when the key cannot be opened. Otherwise "PwdFields" is turned on
    // (the stored value is not read back: masking cannot be switched off) and the other values
    // are read; a missing or differently typed one takes its default and makes the result false.
    bool Load();
    // Writes every setting, creating the key when needed; false when anything failed.
    bool Save();
};

} // namespace tallivon
