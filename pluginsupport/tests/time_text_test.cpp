/*
 * Checks FormatTime, ParseTime and the BCD conversions. FormatTime zero-pads and clamps
 * out-of-range input to 23:59. ParseTime reads an hour and a minute around one separator and
 * reports whether they form a valid time; it writes both outputs even when it fails, so the table
 * checks them in every row. The round-trip tests tie each pair together: every formatted time
 * parses back, and four-digit strings convert to BCD and back unchanged.
 */
#include <gtest/gtest.h>

#include "pluginsupport/Bcd.h"
#include "pluginsupport/TimeText.h"

namespace {

TEST(FormatTime, PadsAndCaps) {
    EXPECT_EQ(FormatTime(7, 5), "07:05");
    // Out-of-range input gives 23:59, as 24:60 and 255:255 show.
    EXPECT_EQ(FormatTime(24, 60), "23:59");
    EXPECT_EQ(FormatTime(0, 0), "00:00");
    EXPECT_EQ(FormatTime(23, 59), "23:59");
    EXPECT_EQ(FormatTime(255, 255), "23:59");
}

TEST(ParseTime, Table) {
    const struct {
        const char* text;
        std::uint8_t hour, minute;
        bool valid;
    } cases[] = {
        {"12:30", 12, 30, true},
        {"8h15", 8, 15, true},
        {"1230", 0, 0, false}, // no separator: not a time
        {":45", 0, 45, true},
        {"12:", 12, 0, true},
        {"", 0, 0, false},
        {"23.59", 23, 59, true},
        {"7-05", 7, 5, true},
        {"07 : 05", 7, 5, true},
        {"6\xC3\xA9"
         "30",
         6, 30, true}, // é, as UTF-8
        {"6\xC3\xB9"
         "30",
         6, 30, true},          // ù
        {"9\\30", 0, 0, false}, // the backslash is not a separator
        {"9 30", 0, 0, false},
        {"24:00", 24, 0, false},
        {"23:60", 23, 60, false},
        {"12:300", 12, 255, false}, // never wrapped into a valid minute (300 - 256 = 44)
        {"268:10", 255, 10, false}, // never wrapped into a valid hour (268 - 256 = 12)
        {"99999999999:1", 255, 1, false},
        {"10:-5", 10, 255, false},
        {"1:2:3", 1, 2, true},
        {"12:30pm", 12, 30, true},
    };
    for (const auto& c : cases) {
        // 77 matches no expected value, so every row proves ParseTime wrote both outputs.
        std::uint8_t hour = 77;
        std::uint8_t minute = 77;
        EXPECT_EQ(ParseTime(hour, minute, c.text), c.valid) << c.text;
        EXPECT_EQ(hour, c.hour) << c.text;
        EXPECT_EQ(minute, c.minute) << c.text;
    }
}

// All 1440 formatted times parse back to their own hour and minute.
TEST(ParseTime, RoundTripsEveryValidTime) {
    for (int h = 0; h < 24; ++h) {
        for (int m = 0; m < 60; ++m) {
            std::uint8_t hour = 0;
            std::uint8_t minute = 0;
            ASSERT_TRUE(ParseTime(hour, minute, FormatTime(h, m)));
            ASSERT_EQ(hour, h);
            ASSERT_EQ(minute, m);
        }
    }
}

// BcdToString prints each nibble as a decimal number, so a nibble above 9 takes two digits: 0x1A00
// gives 1, 10, 0, 0 = "11000" and 0xFFFF gives "15151515".
TEST(Bcd, ToStringTable) {
    const struct {
        std::uint16_t value;
        const char* text;
    } cases[] = {{0x0978, "0978"}, {0x1A00, "11000"}, {0x0000, "0000"},
                 {0x9999, "9999"}, {0x0223, "0223"},  {0xFFFF, "15151515"}};
    for (const auto& c : cases) {
        EXPECT_EQ(BcdToString(c.value), c.text);
    }
}

TEST(Bcd, FromStringTable) {
    EXPECT_EQ(StringToBcd("0978"), 0x0978);
    EXPECT_EQ(StringToBcd("9999"), 0x9999);
    EXPECT_EQ(StringToBcd("12345"), 0x1234) << "characters after the fourth are ignored";
    EXPECT_EQ(StringToBcd("1978 EUR"), 0x1978);
    // Fewer than four digits, a non-digit among the first four, or a leading sign or space give no
    // value.
    for (const char* bad : {"", "978", "97", "09A8", "-978", " 978", "12.4"}) {
        EXPECT_EQ(StringToBcd(bad), std::nullopt) << "\"" << bad << "\"";
    }
    // Every seventh value from 0 to 9999, written as four zero-padded digits, must come back
    // unchanged through StringToBcd and then BcdToString.
    for (unsigned v = 0; v <= 9999; v += 7) {
        char text[8];
        std::snprintf(text, sizeof text, "%04u", v);
        const auto bcd = StringToBcd(text);
        ASSERT_TRUE(bcd.has_value());
        EXPECT_EQ(BcdToString(*bcd), text);
    }
}

} // namespace
