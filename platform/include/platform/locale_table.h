// Windows language identifiers of the languages the suite ships, with their three-letter
// abbreviations (the satellite and help-file suffix) and names, and the user's and the
// system's languages as the environment and the system's locale settings give them.
//
// A language id is 16 bits: the low 10 bits are the primary language, the high 6 bits the
// sublanguage (0x0400 is sublanguage 1, the primary language's default; 0 is neutral).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct LanguageInfo {
    std::uint16_t langId;
    const char* abbreviation; // "ITA"
    const char* nativeName;   // "italiano"
    const char* englishName;  // "Italian"
    const char* localeName;   // "it_IT"; empty where no locale stands for the id
};

// Every id of the table, grouped by primary language, the default sublanguage first.
std::span<const LanguageInfo> KnownLanguages();

// The entry of `langId`; a neutral id (sublanguage 0) answers with its default
// sublanguage's entry. nullptr for an id the table does not know.
const LanguageInfo* FindLanguage(std::uint16_t langId);

// The language id of a locale name ("it_IT.UTF-8@euro", "pt_BR", "de"): the entry of that
// language and country, else the first entry of that language. 0 for "C", "POSIX", an
// empty name or a language the table does not know.
std::uint16_t LanguageIdFromLocaleName(std::string_view name);

// The user's user-interface language: the first known entry of LANGUAGE (a colon-separated
// list), else the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. 0 when
// that names no known language.
std::uint16_t UserUiLanguage();
// The user's default language (formats): the first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty; 0 when it names no known language.
std::uint16_t UserDefaultLanguage();

// The system's settings file: /etc/default/locale, else /etc/locale.conf ("" when neither
// exists).
std::string SystemLocaleFile();
// The system's user-interface language from a settings file of shell assignments
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that order of precedence, quotes allowed);
// 0 when the file is missing or names no known language.
std::uint16_t SystemUiLanguage(const std::string& localeFile = SystemLocaleFile());
// The system's default language: LC_ALL, LC_CTYPE or LANG of that file.
std::uint16_t SystemDefaultLanguage(const std::string& localeFile = SystemLocaleFile());

} // namespace platform
