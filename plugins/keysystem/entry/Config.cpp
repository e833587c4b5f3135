/*
 * Loads and saves the global tolvaneSettings under the current user's settings key in the
 * registry. Load reads flags as DWORDs reduced to 0 or 1 and texts that must fit a 255-byte
 * buffer; it returns false when the key is missing or when any value read through Reader is absent
 * or unusable, and that field then takes its fallback. Save creates the key if needed and writes
 * every field but ExtraControls, returning false if any write failed while still trying all the
 * others.
 */
#include "entry/Config.h"

#include <optional>

#include "platform/registry.h"

using platform::Hive;
using platform::Registry;
using platform::RegType;

TolvaneSettings tolvaneSettings;

namespace {

// A stored text must fit a buffer of this many bytes with its terminating zero.
constexpr std::size_t kTextBuffer = 255;

// ok stays false once any read has failed, so Load gives one answer for the whole set.
class Reader {
public:
    // A flag: 1 when the stored number is nonzero. Missing or not a DWORD: `fallback`.
    std::uint32_t Flag(const char* name, std::uint32_t fallback) {
        const auto v = Dword(name);
        if (!v) {
            ok = false;
            return fallback;
        }
        return *v != 0 ? 1 : 0;
    }
    std::string Text(const char* name) {
        const auto v = Registry::QueryValue(Hive::CurrentUser, kTolvaneSettingsKey, name);
        // A text of 254 bytes fits with its terminating zero; 255 bytes is refused and read as
        // empty.
        if (!v || (v->type != RegType::Sz && v->type != RegType::ExpandSz) ||
            v->text.size() + 1 > kTextBuffer) {
            ok = false;
            return {};
        }
        return v->text;
    }
    // Static, so it leaves ok alone: it is used for values whose absence does not count as a
    // failed load.
    static std::optional<std::uint32_t> Dword(const char* name) {
        return Registry::QueryDword(Hive::CurrentUser, kTolvaneSettingsKey, name);
    }

    bool ok = true;
};

} // namespace

bool CConfig::Load() {
    if (!Registry::KeyExists(Hive::CurrentUser, kTolvaneSettingsKey)) {
        return false;
    }
    TolvaneSettings& s = tolvaneSettings;
    // The masking choice is read back; a key without it (or a damaged one) masks, and that
    // alone is no reason to ask the user for the settings.
    const auto pwd = Reader::Dword("PwdFields");
    // A stored 0 turns masking off; a missing value or any nonzero value turns it on.
    s.PwdFields = pwd && *pwd == 0 ? 0 : 1;
    // ExtraControls is never read from the registry, and Save does not write it.
    s.ExtraControls = 0;

    Reader r;
    s.SeparateDeviceNumbers = r.Flag("SeparateDeviceNumbers", 0);
    s.DeviceNumbersFile = r.Text("DeviceNumbersFile");
    s.SeparateKeyNumbers = r.Flag("SeparateKeyNumbers", 0);
    s.KeyNumbersFile = r.Text("KeyNumbersFile");
    s.ExtendedEVA = r.Flag("ExtendedEVA", 0);
    s.MassProduction = r.Flag("MassProduction", 0);
    s.ProductionModeFile = r.Text("ProductionModeFile");
    s.ProductionPriceFile = r.Text("ProductionPriceFile");
    s.ProductionValidatorFile = r.Text("ProductionValidatorFile");
    s.FTDIinstalled = r.Flag("FTDIinstalled", 0);
    // TL_Serial keeps its full stored number, not a 0/1 flag.
    s.TL_Serial = Reader::Dword("TL_Serial").value_or(0); // missing: 0, and still a good load
    s.LimitRechargeKey = r.Flag("LimitRechargeKey", 1);
    return r.ok;
}

bool CConfig::Save() {
    if (!Registry::KeyExists(Hive::CurrentUser, kTolvaneSettingsKey) &&
        !Registry::CreateKey(Hive::CurrentUser, kTolvaneSettingsKey)) {
        return false;
    }
    const TolvaneSettings& s = tolvaneSettings;
    bool ok = true;
    auto flag = [&](const char* name, std::uint32_t value) {
        // The call comes before && ok, so later writes still run after an earlier one has failed.
        ok = Registry::SetDword(Hive::CurrentUser, kTolvaneSettingsKey, name, value != 0 ? 1 : 0) &&
             ok;
    };
    auto text = [&](const char* name, const std::string& value) {
        ok = Registry::SetString(Hive::CurrentUser, kTolvaneSettingsKey, name, value) && ok;
    };
    flag("PwdFields", s.PwdFields);
    flag("SeparateDeviceNumbers", s.SeparateDeviceNumbers);
    text("DeviceNumbersFile", s.DeviceNumbersFile);
    flag("SeparateKeyNumbers", s.SeparateKeyNumbers);
    text("KeyNumbersFile", s.KeyNumbersFile);
    flag("ExtendedEVA", s.ExtendedEVA);
    flag("MassProduction", s.MassProduction);
    text("ProductionModeFile", s.ProductionModeFile);
    text("ProductionPriceFile", s.ProductionPriceFile);
    text("ProductionValidatorFile", s.ProductionValidatorFile);
    flag("FTDIinstalled", s.FTDIinstalled);
    // Written directly, because flag would reduce the serial to 0 or 1.
    ok = Registry::SetDword(Hive::CurrentUser, kTolvaneSettingsKey, "TL_Serial", s.TL_Serial) && ok;
    flag("LimitRechargeKey", s.LimitRechargeKey);
    return ok;
}
