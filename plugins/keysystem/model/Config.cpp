#include "model/Config.h"

#include <optional>

#include "platform/registry.h"

namespace tolvane {

using platform::Hive;
using platform::Registry;
using platform::RegType;

TolvaneSettings tolvaneSettings;

namespace {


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
        if (!v || (v->type != RegType::Sz && v->type != RegType::ExpandSz) ||
            CountCharacters(v->text) > kMaxSettingTextChars) {
            ok = false;
            return {};
        }
        return v->text;
    }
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
    s.PwdFields = pwd && *pwd == 0 ? 0 : 1;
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
    s.TL_Serial = Reader::Dword("TL_Serial").value_or(0); // missing: 0, and still a good load
    s.LimitRechargeKey = r.Flag("LimitRechargeKey", 1);
    return r.ok;
}

std::size_t CountCharacters(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Every byte but a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

bool CConfig::Save() {
    const TolvaneSettings& s = tolvaneSettings;
    // A text the next load would refuse is not stored at all: nothing of the set is written.
    for (const std::string* text : {&s.DeviceNumbersFile, &s.KeyNumbersFile, &s.ProductionModeFile,
                                    &s.ProductionPriceFile, &s.ProductionValidatorFile}) {
        if (CountCharacters(*text) > kMaxSettingTextChars) {
            return false;
        }
    }
    if (!Registry::KeyExists(Hive::CurrentUser, kTolvaneSettingsKey) &&
        !Registry::CreateKey(Hive::CurrentUser, kTolvaneSettingsKey)) {
        return false;
    }
    bool ok = true;
    auto flag = [&](const char* name, std::uint32_t value) {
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
    ok = Registry::SetDword(Hive::CurrentUser, kTolvaneSettingsKey, "TL_Serial", s.TL_Serial) && ok;
    flag("LimitRechargeKey", s.LimitRechargeKey);
    return ok;
}

} // namespace tolvane
