/*
 * Defines the shared tallivonSettings and moves it between the registry key and memory through
 * CSettingsKey: Load reads each value with a default, and Save writes every one.
 */
#include "model/Config.h"

#include "pluginsupport/SettingsKey.h"

namespace tallivon {

TallivonSettings tallivonSettings;

namespace {

bool FitsSettingText(const std::string& text) {
    // The text and its terminator must fit, so a 999-byte text passes and a 1000-byte one is not
    // read.
    return text.size() + 1 <= kMaxSettingBytes;
}

} // namespace

bool CConfig::Load() {
    pluginsupport::CSettingsKey r(kTallivonSettingsKey);
    if (!r.Exists()) {
        return false;
    }
    TallivonSettings& s = tallivonSettings;
    s.PwdFields = 1;
    s.MassProduction = r.Flag("MassProduction", 0);
    s.ExtendedEVA = r.Flag("ExtendedEVA", 0);
    s.FTDIinstalled = r.Flag("FTDIinstalled", 0);
    s.DownloadPath = r.Text("DownloadPath", FitsSettingText);
    return r.Ok();
}

bool CConfig::Save() {
    const TallivonSettings& s = tallivonSettings;
    pluginsupport::CSettingsKey w(kTallivonSettingsKey);
    if (!w.Create()) {
        return false;
    }
    w.SetFlag("PwdFields", s.PwdFields);
    w.SetFlag("MassProduction", s.MassProduction);
    w.SetFlag("ExtendedEVA", s.ExtendedEVA);
    w.SetFlag("FTDIinstalled", s.FTDIinstalled);
    w.SetText("DownloadPath", s.DownloadPath);
    return w.Written();
}

} // namespace tallivon
