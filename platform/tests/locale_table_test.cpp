// Language ids, abbreviations and the user's and system's languages from the environment and
// the system's locale settings file.
#include "platform/locale_table.h"

#include <gtest/gtest.h>

#include <set>

#include "test_support.h"

namespace {

using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::WriteFile;

// Three kinds of id are checked here: exact ids, which give their own abbreviation; neutral ids,
// whose sublanguage bits are zero (0x0010 against 0x0410), which give the entry of their default
// sublanguage; and ids that match nothing, which give null. 0x7c10 has the same primary bits as
// 0x0410 but sublanguage bits 0x1f, so it is unknown even though its language is listed.
TEST(LocaleTableTest, AbbreviationsOfExactNeutralAndUnknownIds) {
    struct Case {
        std::uint16_t id;
        // A null abbreviation marks a case where FindLanguage must return null.
        const char* abbreviation; // nullptr: unknown
    };
    const Case cases[] = {
        {0x0409, "ENU"},
        {0x0809, "ENG"},
        {0x0410, "ITA"},
        {0x0810, "ITS"},
        {0x0407, "DEU"},
        {0x0807, "DES"},
        {0x040c, "FRA"},
        {0x0c0a, "ESN"},
        {0x040a, "ESP"},
        {0x0816, "PTG"},
        {0x0416, "PTB"},
        {0x0413, "NLD"},
        {0x0415, "PLK"},
        {0x0405, "CSY"},
        {0x0408, "ELL"},
        {0x040e, "HUN"},
        {0x0418, "ROM"},
        // A neutral id answers with its default sublanguage.
        {0x0010, "ITA"},
        {0x000a, "ESP"},
        {0x0009, "ENU"},
        // Unknown primary language, unknown sublanguage, nothing.
        {0x0411, nullptr},
        {0x7c10, nullptr},
        {0x0000, nullptr},
    };
    // ASSERT_NE comes before the dereference, so an id that is missing from the table stops this
    // test instead of reading through a null pointer; each message carries the id in hex.
    for (const Case& c : cases) {
        const platform::LanguageInfo* info = platform::FindLanguage(c.id);
        if (c.abbreviation == nullptr) {
            EXPECT_EQ(info, nullptr) << std::hex << c.id;
        } else {
            ASSERT_NE(info, nullptr) << std::hex << c.id;
            EXPECT_STREQ(info->abbreviation, c.abbreviation) << std::hex << c.id;
        }
    }
    // EXPECT_STREQ compares bytes, so the native name must match the narrow literal's encoding of
    // the escaped characters exactly.
    EXPECT_STREQ(platform::FindLanguage(0x0410)->nativeName, "italiano");
    EXPECT_STREQ(platform::FindLanguage(0x0405)->nativeName, "\u010de\u0161tina");
}

// std::set::insert returns false in .second for a repeat, so a duplicate id or abbreviation fails
// here; every abbreviation must also be exactly three characters long.
TEST(LocaleTableTest, EveryIdAndAbbreviationIsListedOnce) {
    std::set<std::uint16_t> ids;
    std::set<std::string> abbreviations;
    for (const platform::LanguageInfo& info : platform::KnownLanguages()) {
        EXPECT_TRUE(ids.insert(info.langId).second) << std::hex << info.langId;
        EXPECT_TRUE(abbreviations.insert(info.abbreviation).second) << info.abbreviation;
        EXPECT_EQ(std::string(info.abbreviation).size(), 3u);
    }
}

// The codeset (".UTF-8") and the modifier ("@euro") are ignored. The territory picks the
// sublanguage, and a territory that is not listed falls back to the language's default: it_SM
// gives 0x0410, like "it". C, C.UTF-8, POSIX, the empty name and unlisted languages all give 0.
TEST(LocaleTableTest, LocaleNamesToLanguageIds) {
    struct Case {
        const char* name;
        std::uint16_t id;
    };
    const Case cases[] = {
        {"it_IT.UTF-8", 0x0410},
        {"it_CH", 0x0810},
        {"it", 0x0410},
        {"it_SM.UTF-8", 0x0410},
        {"de_AT@euro", 0x0c07},
        {"pt_BR", 0x0416},
        {"pt_PT", 0x0816},
        {"pt", 0x0416},
        {"es_ES.UTF-8", 0x0c0a},
        {"es", 0x0c0a},
        {"en_GB", 0x0809},
        {"en", 0x0409},
        {"el_GR.UTF-8", 0x0408},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"ja_JP.UTF-8", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::LanguageIdFromLocaleName(c.name), c.id) << c.name;
    }
}

// For the UI language, the first known entry of LANGUAGE comes first, then LC_ALL, LC_MESSAGES and
// LANG. For the default language, the order is LC_ALL, LC_CTYPE, LANG. An empty LC_ALL counts as
// unset, and so does a LANGUAGE with no known entry ("ja" falls through to nl_BE, 0x0813).
TEST(LocaleTableTest, UserLanguagesFollowTheVariablesPrecedence) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lcCtype;
        const char* lang;
        std::uint16_t ui;
        std::uint16_t user;
    };
    const Case cases[] = {
        {"fr:de", "it_IT", "de_DE", "pl_PL", "en_US", 0x040c, 0x0410},
        // An unknown first entry of LANGUAGE is passed over.
        {"ja:de", nullptr, nullptr, nullptr, "en_US", 0x0407, 0x0409},
        {"ja", nullptr, "nl_BE", "pl_PL", "en_US", 0x0813, 0x0415},
        {nullptr, "", "hu_HU", nullptr, "ro_RO", 0x040e, 0x0418},
        {nullptr, nullptr, nullptr, nullptr, "cs_CZ.UTF-8", 0x0405, 0x0405},
        {nullptr, nullptr, nullptr, nullptr, "C.UTF-8", 0, 0},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // A null field becomes std::nullopt, so that variable is passed to ScopedEnv as absent
        // rather than as empty.
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        ScopedEnv language("LANGUAGE", value(c.language));
        ScopedEnv all("LC_ALL", value(c.lcAll));
        ScopedEnv messages("LC_MESSAGES", value(c.lcMessages));
        ScopedEnv ctype("LC_CTYPE", value(c.lcCtype));
        ScopedEnv lang("LANG", value(c.lang));
        EXPECT_EQ(platform::UserUiLanguage(), c.ui) << (c.lang ? c.lang : "-");
        EXPECT_EQ(platform::UserDefaultLanguage(), c.user) << (c.lang ? c.lang : "-");
    }
}

// The file has a comment line, double and single quotes, a CRLF ending and leading spaces.
// LC_MESSAGES (fr_FR) gives the UI language and LANG (de_CH) the default language, LC_TIME is used
// for neither, and a missing file gives 0.
TEST(LocaleTableTest, SystemLanguagesFromTheSettingsFile) {
    TempDir dir;
    WriteFile(dir.File("locale"), "# system locale\nLANG=\"de_CH.UTF-8\"\n"
                                  "LC_MESSAGES='fr_FR.UTF-8'\r\n  LC_TIME=en_GB.UTF-8\n");
    EXPECT_EQ(platform::SystemUiLanguage(dir.File("locale")), 0x040c);
    EXPECT_EQ(platform::SystemDefaultLanguage(dir.File("locale")), 0x0807);
    EXPECT_EQ(platform::SystemUiLanguage(dir.File("absent")), 0);
    EXPECT_EQ(platform::SystemDefaultLanguage(dir.File("absent")), 0);
}

} // namespace
