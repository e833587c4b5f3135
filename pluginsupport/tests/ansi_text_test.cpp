#include <string_view>

#include <gtest/gtest.h>

#include "pluginsupport/AnsiText.h"

namespace {

TEST(Utf8ToWindows1252, Table) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"", ""},
        {"plain ASCII *\r\n", "plain ASCII *\r\n"},
        {"Z\xC3\xBCrich", "Z\xFCrich"},
        {"\xE2\x82\xAC 5", "\x80 5"}, // euro sign
        {"\xC5\x93uvre", "\x9Cuvre"}, // oe ligature
        {"a\xE2\x86\x92"
         "b",
         "a?b"},                       // arrow: not in Windows-1252
        {"\xF0\x9F\x98\x80!", "?!"},   // outside the basic plane
        {"bad \xC3 end", "bad ? end"}, // cut sequence, the space kept
        {"\xFF\xFE", "??"},            // bytes that start nothing
        {"tail \xE2\x82", "tail ?"},   // cut short at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(FitsWindows1252, OnlyWhatConvertsWithoutAQuestionMarkFits) {
    const struct {
        const char* utf8;
        bool fits;
    } cases[] = {
        {"", true},
        {"EU050A?", true},               // a "?" typed is a character like any other
        {"\xE2\x82\xAC \xC3\x86", true}, // euro sign, AE
        {"a\xE2\x86\x92", false},        // arrow
        {"\xC5\x81", false},             // L with stroke: Windows-1250, not 1252
        {"\xF0\x9F\x98\x80", false},     // outside the basic plane
        {"\xEF\xBF\xBD", false},         // the replacement character
        {"bad \xC3", false},             // not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsWindows1252(c.utf8), c.fits) << c.utf8;
    }
}

TEST(Windows1252ToUtf8, Table) {
    const struct {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"", ""},
        {"plain ASCII *\r\n", "plain ASCII *\r\n"},
        {"Z\xFCrich", "Z\xC3\xBCrich"},
        {"\x80 5", "\xE2\x82\xAC 5"},     // euro sign
        {"\x9Cuvre", "\xC5\x93uvre"},     // oe ligature
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"}, // the Latin-1 half as it is
        {"a\x81"
         "b",
         "a\xEF\xBF\xBD"
         "b"}, // undefined byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Windows1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        if (std::string_view(c.cp1252).find('\x81') == std::string_view::npos) {
            EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.cp1252);
        }
    }
}

} // namespace
