#include "model/Config.h"

#include "platform/registry.h"

namespace tallivon {

using platform::Hive;
using platform::Registry;
using platform::RegType;

TallivonSettings tallivonSettings;

namespace {

// A flag: 1 when the stored DWORD is not 0; missing or of another type: 0 and a failed load.
std::uint32_t ReadFlag(const char* name, bool& ok) {
    const auto v = Registry::QueryValue(Hive::CurrentUser, kTallivonSettingsKey, name);
    if (!v || v->type != RegType::Dword) {
        ok = false;
        return 0;
    }
    return v->dword != 0 ? 1 : 0;
}

} // namespace

bool CConfig::Load() {
    if (!Registry::KeyExists(Hive::CurrentUser, kTallivonSettingsKey)) {
        return false;
    }
    TallivonSettings& s = tallivonSettings;
    s.PwdFields = 1;
    bool ok = true;
    s.MassProduction = ReadFlag("MassProduction", ok);
    s.ExtendedEVA = ReadFlag("ExtendedEVA", ok);
    s.FTDIinstalled = ReadFlag("FTDIinstalled", ok);
    const auto path = Registry::QueryValue(Hive::CurrentUser, kTallivonSettingsKey, "DownloadPath");
    if (path && (path->type == RegType::Sz || path->type == RegType::ExpandSz) &&
        path->text.size() + 1 <= kMaxSettingBytes) {
        s.DownloadPath = path->text;
    } else {
        s.DownloadPath.clear();
        ok = false;
    }
    return ok;
}

bool CConfig::Save() {
    const TallivonSettings& s = tallivonSettings;
    if (!Registry::KeyExists(Hive::CurrentUser, kTallivonSettingsKey) &&
        !Registry::CreateKey(Hive::CurrentUser, kTallivonSettingsKey)) {
        return false;
    }
    bool ok = true;
    auto flag = [&](const char* name, std::uint32_t value) {
        ok =
            Registry::SetDword(Hive::CurrentUser, kTallivonSettingsKey, name, value != 0 ? 1 : 0) &&
            ok;
    };
    flag("PwdFields", s.PwdFields);
    flag("MassProduction", s.MassProduction);
    flag("ExtendedEVA", s.ExtendedEVA);
    flag("FTDIinstalled", s.FTDIinstalled);
    ok = Registry::SetString(Hive::CurrentUser, kTallivonSettingsKey, "DownloadPath",
                             s.DownloadPath) &&
         ok;
    return ok;
}

} // namespace tallivon
