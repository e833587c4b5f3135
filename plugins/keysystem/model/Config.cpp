#include "model/Config.h"

#include "pluginsupport/SettingsKey.h"

namespace tolvane {

TolvaneSettings tolvaneSettings;

namespace {

bool FitsSettingText(const std::string& text) {
    return CountCharacters(text) <= kMaxSettingTextChars;
}

} // namespace

bool CConfig::Load() {
    pluginsupport::CSettingsKey r(kTolvaneSettingsKey);
    if (!r.Exists()) {
        return false;
    }
    TolvaneSettings& s = tolvaneSettings;
    // The masking choice is read back; a key without it (or a damaged one) masks, and that
    // alone is no reason to ask the user for the settings.
    const auto pwd = r.Dword("PwdFields");
    s.PwdFields = pwd && *pwd == 0 ? 0 : 1;
    s.ExtraControls = 0;

    s.SeparateDeviceNumbers = r.Flag("SeparateDeviceNumbers", 0);
    s.DeviceNumbersFile = r.Text("DeviceNumbersFile", FitsSettingText);
    s.SeparateKeyNumbers = r.Flag("SeparateKeyNumbers", 0);
    s.KeyNumbersFile = r.Text("KeyNumbersFile", FitsSettingText);
    s.ExtendedEVA = r.Flag("ExtendedEVA", 0);
    s.MassProduction = r.Flag("MassProduction", 0);
    s.ProductionModeFile = r.Text("ProductionModeFile", FitsSettingText);
    s.ProductionPriceFile = r.Text("ProductionPriceFile", FitsSettingText);
    s.ProductionValidatorFile = r.Text("ProductionValidatorFile", FitsSettingText);
    s.FTDIinstalled = r.Flag("FTDIinstalled", 0);
    s.TL_Serial = r.Dword("TL_Serial").value_or(0); // missing: 0, and still a good load
    s.LimitRechargeKey = r.Flag("LimitRechargeKey", 1);
    return r.Ok();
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
    pluginsupport::CSettingsKey w(kTolvaneSettingsKey);
    if (!w.Create()) {
        return false;
    }
    w.SetFlag("PwdFields", s.PwdFields);
    w.SetFlag("SeparateDeviceNumbers", s.SeparateDeviceNumbers);
    w.SetText("DeviceNumbersFile", s.DeviceNumbersFile);
    w.SetFlag("SeparateKeyNumbers", s.SeparateKeyNumbers);
    w.SetText("KeyNumbersFile", s.KeyNumbersFile);
    w.SetFlag("ExtendedEVA", s.ExtendedEVA);
    w.SetFlag("MassProduction", s.MassProduction);
    w.SetText("ProductionModeFile", s.ProductionModeFile);
    w.SetText("ProductionPriceFile", s.ProductionPriceFile);
    w.SetText("ProductionValidatorFile", s.ProductionValidatorFile);
    w.SetFlag("FTDIinstalled", s.FTDIinstalled);
    w.SetDword("TL_Serial", s.TL_Serial);
    w.SetFlag("LimitRechargeKey", s.LimitRechargeKey);
    return w.Written();
}

} // namespace tolvane
