/*
 * Maps 16-bit language identifiers to and from POSIX locale names through one fixed table, and
 * works out the user's and the system's language from locale settings. The same two selection
 * rules, UiLanguageFrom and DefaultLanguageFrom, run over either the process environment or the
 * NAME=value lines of a system locale file. Each source goes through a getter that returns nullopt
 * for a name that is unset or empty. Lookups scan the table in order, so entry order decides which
 * identifier wins when only the language part of a locale name matches.
 */
#include "platform/locale_table.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace platform {
namespace {

// The primary language's default sublanguage comes first in each group.
constexpr std::array kLanguages = {
    LanguageInfo{0x0409, "ENU", "English", "English", "en_US"},
    LanguageInfo{0x0809, "ENG", "English", "English", "en_GB"},
    LanguageInfo{0x0c09, "ENA", "English", "English", "en_AU"},
    LanguageInfo{0x1009, "ENC", "English", "English", "en_CA"},
    LanguageInfo{0x1409, "ENZ", "English", "English", "en_NZ"},
    LanguageInfo{0x1809, "ENI", "English", "English", "en_IE"},
    LanguageInfo{0x1c09, "ENS", "English", "English", "en_ZA"},
    LanguageInfo{0x0410, "ITA", "italiano", "Italian", "it_IT"},
    LanguageInfo{0x0810, "ITS", "italiano", "Italian", "it_CH"},
    LanguageInfo{0x0407, "DEU", "Deutsch", "German", "de_DE"},
    LanguageInfo{0x0807, "DES", "Deutsch", "German", "de_CH"},
    LanguageInfo{0x0c07, "DEA", "Deutsch", "German", "de_AT"},
    LanguageInfo{0x1007, "DEL", "Deutsch", "German", "de_LU"},
    LanguageInfo{0x1407, "DEC", "Deutsch", "German", "de_LI"},
    LanguageInfo{0x040c, "FRA", "fran\u00e7ais", "French", "fr_FR"},
    LanguageInfo{0x080c, "FRB", "fran\u00e7ais", "French", "fr_BE"},
    LanguageInfo{0x0c0c, "FRC", "fran\u00e7ais", "French", "fr_CA"},
    LanguageInfo{0x100c, "FRS", "fran\u00e7ais", "French", "fr_CH"},
    LanguageInfo{0x140c, "FRL", "fran\u00e7ais", "French", "fr_LU"},
    LanguageInfo{0x180c, "FRM", "fran\u00e7ais", "French", "fr_MC"},
    // Traditional sort has no locale of its own; es_ES is the modern sort.
    LanguageInfo{0x040a, "ESP", "espa\u00f1ol", "Spanish", ""},
    LanguageInfo{0x0c0a, "ESN", "espa\u00f1ol", "Spanish", "es_ES"},
    LanguageInfo{0x080a, "ESM", "espa\u00f1ol", "Spanish", "es_MX"},
    LanguageInfo{0x200a, "ESV", "espa\u00f1ol", "Spanish", "es_VE"},
    LanguageInfo{0x240a, "ESO", "espa\u00f1ol", "Spanish", "es_CO"},
    LanguageInfo{0x280a, "ESR", "espa\u00f1ol", "Spanish", "es_PE"},
    LanguageInfo{0x2c0a, "ESS", "espa\u00f1ol", "Spanish", "es_AR"},
    LanguageInfo{0x340a, "ESL", "espa\u00f1ol", "Spanish", "es_CL"},
    LanguageInfo{0x540a, "EST", "espa\u00f1ol", "Spanish", "es_US"},
    LanguageInfo{0x0416, "PTB", "portugu\u00eas", "Portuguese", "pt_BR"},
    LanguageInfo{0x0816, "PTG", "portugu\u00eas", "Portuguese", "pt_PT"},
    LanguageInfo{0x0413, "NLD", "Nederlands", "Dutch", "nl_NL"},
    LanguageInfo{0x0813, "NLB", "Nederlands", "Dutch", "nl_BE"},
    LanguageInfo{0x0415, "PLK", "polski", "Polish", "pl_PL"},
    LanguageInfo{0x0405, "CSY", "\u010de\u0161tina", "Czech", "cs_CZ"},
    LanguageInfo{0x0408, "ELL", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", "Greek",
                 "el_GR"},
    LanguageInfo{0x040e, "HUN", "magyar", "Hungarian", "hu_HU"},
    LanguageInfo{0x0418, "ROM", "rom\u00e2n\u0103", "Romanian", "ro_RO"},
    LanguageInfo{0x0818, "ROD", "rom\u00e2n\u0103", "Romanian", "ro_MD"},
};

// Identifiers with no bits above this mask name only a primary language; FindLanguage gives them
// the default sublanguage bits.
constexpr std::uint16_t kPrimaryMask = 0x03FF;
constexpr std::uint16_t kDefaultSublanguage = 0x0400;

// The text before the first underscore, or the whole name when it has none: "en_GB" gives "en",
// "de" gives "de".
std::string_view LanguagePart(std::string_view locale) {
    return locale.substr(0, locale.find('_'));
}

// Unset and empty variables both count as absent, so an empty LC_ALL lets the next variable
// decide.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// The first known language of a colon-separated list, 0 when none is known.
std::uint16_t FirstKnown(std::string_view list) {
    // Unknown and empty entries are skipped: "xx::de_AT:fr" passes over "xx" and "" and returns
    // 0x0c07.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const std::uint16_t id = LanguageIdFromLocaleName(list.substr(0, colon)); id != 0) {
            return id;
        }
        // The last entry has no colon after it, so the loop ends here rather than stripping past
        // the end.
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return 0;
}

using Assignments = std::map<std::string, std::string>;

// NAME=value lines of a shell-style settings file; quotes around the value are removed.
Assignments ReadAssignments(const std::string& path) {
    Assignments values;
    // A file that cannot be opened yields no lines and so an empty map, and every lookup in it
    // then comes back absent.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Leading blanks and tabs are skipped, and blank lines and '#' comment lines are ignored.
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const std::size_t eq = line.find('=', start);
        if (eq == std::string::npos) {
            continue;
        }
        std::string name = line.substr(start, eq - start);
        std::string value = line.substr(eq + 1);
        // Trailing CR and spaces are trimmed, so a file with CR LF line ends gives the same
        // values.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
            value.pop_back();
        }
        // Quotes are removed only when the same quote character opens and closes a value of at
        // least two characters; "'x" is kept as it is, and nothing inside the quotes is unescaped.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // A later assignment of the same name replaces an earlier one.
        values[name] = value;
    }
    return values;
}

std::optional<std::string> Lookup(const Assignments& values, const char* name) {
    const auto it = values.find(name);
    // An empty value counts as unset, as Env treats an empty variable.
    if (it == values.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second;
}

// LANGUAGE first (its first known entry), then the first of the locale variables that is set.
template <typename Source> std::uint16_t UiLanguageFrom(Source get) {
    if (const auto list = get("LANGUAGE"); list) {
        if (const std::uint16_t id = FirstKnown(*list); id != 0) {
            return id;
        }
    }
    // Unlike LANGUAGE, the first variable that is set decides even when its locale is not known:
    // LC_ALL=C returns 0 without looking at LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto value = get(name); value) {
            return LanguageIdFromLocaleName(*value);
        }
    }
    return 0;
}

template <typename Source> std::uint16_t DefaultLanguageFrom(Source get) {
    // The default language follows LC_CTYPE rather than LC_MESSAGES, and LANGUAGE plays no part.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto value = get(name); value) {
            return LanguageIdFromLocaleName(*value);
        }
    }
    return 0;
}

} // namespace

// A view of the static table, valid for the whole run.
std::span<const LanguageInfo> KnownLanguages() {
    return kLanguages;
}

const LanguageInfo* FindLanguage(std::uint16_t langId) {
    // 0x0009 has no sublanguage bits and becomes 0x0409 (en_US); 0x0809 is looked up unchanged,
    // and 0 stays 0, which matches no entry.
    if ((langId & ~kPrimaryMask) == 0 && langId != 0) {
        langId = static_cast<std::uint16_t>(langId | kDefaultSublanguage);
    }
    for (const LanguageInfo& info : kLanguages) {
        if (info.langId == langId) {
            return &info;
        }
    }
    return nullptr;
}

std::uint16_t LanguageIdFromLocaleName(std::string_view name) {
    // "ll_CC.codeset@modifier": the codeset and the modifier play no part.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return 0;
    }
    // The first entry with the same language part is the fallback; by table order that is the
    // default sublanguage, so "de_BE" gives 0x0407.
    const LanguageInfo* sameLanguage = nullptr;
    for (const LanguageInfo& info : kLanguages) {
        const std::string_view locale = info.localeName;
        // An entry with no locale name is never returned by name: "es_XX" skips 0x040a and falls
        // back to 0x0c0a (es_ES).
        if (locale.empty()) {
            continue;
        }
        if (locale == name) {
            return info.langId;
        }
        if (sameLanguage == nullptr && LanguagePart(locale) == LanguagePart(name)) {
            sameLanguage = &info;
        }
    }
    return sameLanguage != nullptr ? sameLanguage->langId : 0;
}

std::uint16_t UserUiLanguage() {
    return UiLanguageFrom(Env);
}

std::uint16_t UserDefaultLanguage() {
    return DefaultLanguageFrom(Env);
}

std::string SystemLocaleFile() {
    // The first of the two paths that is a regular file; the error code keeps a failed check from
    // throwing, and "" is returned when neither qualifies.
    for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            return path;
        }
    }
    return {};
}

std::uint16_t SystemUiLanguage(const std::string& localeFile) {
    const Assignments values = ReadAssignments(localeFile);
    // The getter reads the file's assignments in place of the environment, so the file follows the
    // same order of variables.
    return UiLanguageFrom([&](const char* name) { return Lookup(values, name); });
}

std::uint16_t SystemDefaultLanguage(const std::string& localeFile) {
    const Assignments values = ReadAssignments(localeFile);
    return DefaultLanguageFrom([&](const char* name) { return Lookup(values, name); });
}

} // namespace platform
