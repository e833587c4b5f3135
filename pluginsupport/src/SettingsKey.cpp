/*
 * Wraps one key under the current-user registry hive, with reads that fall back to defaults and
 * writes whose failures build up. Flag and Text clear ok_ whenever a value is missing, of the
 * wrong kind or refused, so a caller can run several reads and check once. The set methods AND
 * each result into written_, so one failed write leaves it false. Nothing here sets either flag
 * back to true.
 */
#include "pluginsupport/SettingsKey.h"

#include "platform/registry.h"

namespace pluginsupport {

using platform::Hive;
using platform::Registry;
using platform::RegType;

bool CSettingsKey::Exists() const {
    return Registry::KeyExists(Hive::CurrentUser, key_);
}

bool CSettingsKey::Create() const {
    return Exists() || Registry::CreateKey(Hive::CurrentUser, key_);
}

std::optional<std::uint32_t> CSettingsKey::Dword(const char* name) const {
    return Registry::QueryDword(Hive::CurrentUser, key_, name);
}

std::uint32_t CSettingsKey::Flag(const char* name, std::uint32_t fallback) {
    const auto v = Dword(name);
    if (!v) {
        ok_ = false;
        return fallback;
    }
    // Any nonzero stored value reads as 1; for example, 7 gives 1.
    return *v != 0 ? 1 : 0;
}

std::string CSettingsKey::Text(const char* name,
                               const std::function<bool(const std::string&)>& fits) {
    const auto v = Registry::QueryValue(Hive::CurrentUser, key_, name);
    // Only string and expandable-string values pass, and fits runs only after the type check, so
    // it never sees another kind.
    if (!v || (v->type != RegType::Sz && v->type != RegType::ExpandSz) || !fits(v->text)) {
        ok_ = false;
        return {};
    }
    return v->text;
}

void CSettingsKey::SetFlag(const char* name, std::uint32_t value) {
    SetDword(name, value != 0 ? 1 : 0);
}

void CSettingsKey::SetDword(const char* name, std::uint32_t value) {
    // The registry call sits before && so every write is still attempted after an earlier one
    // failed.
    written_ = Registry::SetDword(Hive::CurrentUser, key_, name, value) && written_;
}

void CSettingsKey::SetText(const char* name, const std::string& value) {
    written_ = Registry::SetString(Hive::CurrentUser, key_, name, value) && written_;
}

} // namespace pluginsupport
