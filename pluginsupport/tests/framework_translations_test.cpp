// The texts that the framework's libraries carry themselves (uikit's messages, the plug-in
// support's) against their English: every language they speak has every text, names none the
// English lacks, and keeps the placeholders and line breaks the code fills in; and a look-up
// answers in the language the program set for the framework.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "pluginsupport_ui/SupportTexts.h"
#include "uikit/framework_language.h"
#include "uikit/framework_texts.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/translation_check.h"
#include "uikit/translated_texts.h"

namespace {

struct LibraryCase {
    const char* library;
    const uikit::CTranslatedTexts& (*texts)();
};

void PrintTo(const LibraryCase& c, std::ostream* os) {
    *os << c.library;
}

const LibraryCase kLibraries[] = {
    {"uikit", &uikit::FrameworkTexts},
    {"pluginsupport", &pluginsupport::SupportTexts},
};

class FrameworkTranslations : public testing::TestWithParam<LibraryCase> {};

TEST_P(FrameworkTranslations, EveryLanguageHasEveryTextWithItsPlaceholders) {
    const uikit::CTranslatedTexts& texts = GetParam().texts();
    ASSERT_FALSE(texts.English().BuiltInStringIds().empty());
    bool italian = false;
    for (const uikit::TextTranslation& t : texts.Translations()) {
        SCOPED_TRACE(QLocale::languageToString(t.language).toStdString());
        ASSERT_NE(t.tables, nullptr);
        uikit::test::ExpectCompleteTranslation(texts.English(), *t.tables);
        italian = italian || t.language == QLocale::Italian;
    }
    EXPECT_TRUE(italian) << "every library speaks the languages the program ships";
}

TEST_P(FrameworkTranslations, ALookUpAnswersInTheFrameworksLanguage) {
    uikit::test::EnsureApplication();
    const uikit::CTranslatedTexts& texts = GetParam().texts();
    const uikit::CResourceModule& english = texts.English();
    const uikit::ResourceTables* italianTables = nullptr;
    for (const uikit::TextTranslation& t : texts.Translations()) {
        if (t.language == QLocale::Italian) {
            italianTables = t.tables;
        }
    }
    ASSERT_NE(italianTables, nullptr);
    const uikit::CResourceModule italian(*italianTables);
    for (const std::uint32_t id : english.BuiltInStringIds()) {
        EXPECT_EQ(texts.String(id), english.String(id)) << id;
    }
    uikit::SetFrameworkLanguage("it_IT");
    for (const std::uint32_t id : english.BuiltInStringIds()) {
        EXPECT_EQ(texts.String(id), italian.String(id)) << id;
        EXPECT_NE(texts.String(id), english.String(id)) << id;
    }
    // A language the library does not speak: English.
    uikit::SetFrameworkLanguage("de_DE");
    for (const std::uint32_t id : english.BuiltInStringIds()) {
        EXPECT_EQ(texts.String(id), english.String(id)) << id;
    }
    uikit::SetFrameworkLanguage("");
}

INSTANTIATE_TEST_SUITE_P(Libraries, FrameworkTranslations, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.library);
                         });

} // namespace
