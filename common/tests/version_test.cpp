/*
 * Checks the version reader on built fixture modules and the septet parser on literal texts. For
 * the reader it covers the translation prefix, the placeholder text when there is no block, absent
 * values and the default constructor. For the parser it covers VersionField's field rules and
 * WriteVersionSeptet's outputs.
 */
#include <gtest/gtest.h>

#include "common/version_info.h"
#include "common/version_septet.h"

namespace pantegra {
namespace {

// The fixture has two translations; the prefix built from the chosen one decides which
// StringFileInfo block both texts are read from.
TEST(VersionInfo, LastTranslationChoosesTheTexts) {
    const CVersionInfo info(VFIX_TWO_TRANSLATIONS);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.Prefix(), "\\StringFileInfo\\040904e4\\");
    EXPECT_EQ(info.GetProductVersion(), "2, 1, 5, 0");
    EXPECT_EQ(info.GetFileVersion(), "24, 10, 2012, 7");
}

// A module without a version block, a path that does not exist and an empty path all give IsValid
// false and the same placeholder in both texts.
TEST(VersionInfo, ModuleWithoutBlockSaysSoInBothTexts) {
    for (const char* path : {VFIX_NO_BLOCK, "/nonexistent/module.so", ""}) {
        const CVersionInfo info(path);
        EXPECT_FALSE(info.IsValid()) << path;
        EXPECT_EQ(info.GetProductVersion(), "<no version info found>") << path;
        EXPECT_EQ(info.GetFileVersion(), "<no version info found>") << path;
    }
}

// An absent file version reaches VersionField as an empty optional, so day, month, year and build
// are all 0, while the product fields still come from "4, 3, 2, 1".
TEST(VersionInfo, MissingValueIsNoTextAndTheSeptetStaysDefined) {
    const CVersionInfo info(VFIX_NO_FILE_VERSION);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetProductVersion(), "4, 3, 2, 1");
    EXPECT_FALSE(info.GetFileVersion().has_value());

    const VersionSeptet v = ParseVersionSeptet(info);
    EXPECT_EQ(v.productMajor, 4);
    EXPECT_EQ(v.productMinor, 3);
    EXPECT_EQ(v.productRelease, 2);
    EXPECT_EQ(v.buildNumber, 0);
    EXPECT_EQ(v.day, 0);
    EXPECT_EQ(v.month, 0);
    EXPECT_EQ(v.year, 0);
}

// An empty translation table leaves no prefix to look values up under, so neither text is found
// even though the block is valid.
TEST(VersionInfo, EmptyTranslationTableLeavesThePrefixEmpty) {
    const CVersionInfo info(VFIX_EMPTY_TRANSLATION);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.Prefix(), "");
    EXPECT_FALSE(info.GetProductVersion().has_value());
    EXPECT_FALSE(info.GetFileVersion().has_value());
}

// The expected texts have no blanks after the commas; VersionField reads those the same way.
TEST(VersionInfo, DefaultReadsTheModuleThatLinksTheReader) {
    const CVersionInfo info;
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetProductVersion(), "7,6,5,4");
    EXPECT_EQ(info.GetFileVersion(), "3,4,2025,12");
}

// The file text "24, 10, 2012, 7" maps fields 0 to 3 onto day, month, year and build, in that
// order.
TEST(VersionSeptet, FieldsAreReadAsTheModulesWriteThem) {
    const VersionSeptet v =
        ParseVersionSeptet(std::string("2, 1, 5, 0"), std::string("24, 10, 2012, 7"));
    EXPECT_EQ(v.productMajor, 2);
    EXPECT_EQ(v.productMinor, 1);
    EXPECT_EQ(v.productRelease, 5);
    EXPECT_EQ(v.buildNumber, 7);
    EXPECT_EQ(v.day, 24);
    EXPECT_EQ(v.month, 10);
    EXPECT_EQ(v.year, 2012);
}

// "<no version info found>", "" and "3" have no comma, so every field after the first reads 0.
// Field 0 is left unchecked because "3" gives 3 for it.
TEST(VersionSeptet, OddTextsGiveZerosOrLowBitsNeverAFault) {
    // No text at all, the reader's "no block" text, and a text with missing fields.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>{}, std::optional<std::string>{"<no version info found>"},
          std::optional<std::string>{""}, std::optional<std::string>{"3"}}) {
        const VersionSeptet v = ParseVersionSeptet(text, text);
        EXPECT_EQ(v.productMinor, 0);
        EXPECT_EQ(v.productRelease, 0);
        EXPECT_EQ(v.buildNumber, 0);
        EXPECT_EQ(v.month, 0);
        EXPECT_EQ(v.year, 0);
    }
    // Field 0 is 300 before narrowing, field 1 "1x2" stops at 'x', field 3 " -4" fails on the
    // sign, and field 4 has no fourth comma.
    EXPECT_EQ(VersionField(std::string("300,1x2,  7.5, -4"), 0), 300u); // narrowed by callers
    EXPECT_EQ(ParseVersionSeptet(std::string("300"), std::nullopt).productMajor, 300 % 256);
    EXPECT_EQ(VersionField(std::string("300,1x2,  7.5, -4"), 1), 1u);
    EXPECT_EQ(VersionField(std::string("300,1x2,  7.5, -4"), 2), 7u);
    EXPECT_EQ(VersionField(std::string("300,1x2,  7.5, -4"), 3), 0u);
    EXPECT_EQ(VersionField(std::string("300,1x2,  7.5, -4"), 4), 0u);
    // Twenty nines overflow 32 bits; the multiply-and-add wraps modulo 2^32 instead of faulting.
    EXPECT_EQ(VersionField(std::string("99999999999999999999"), 0), 1661992959u);
}

// The outputs receive 1 to 6 and 2024 in the order the braces fill the struct, which matches the
// argument order product major, minor, release, build, day, month, year.
TEST(VersionSeptet, WritesEveryOutputAndSkipsNullOnes) {
    const VersionSeptet v{1, 2, 3, 4, 5, 6, 2024};
    std::uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    std::int32_t y = 0;
    EXPECT_EQ(WriteVersionSeptet(v, &a, &b, &c, &d, &e, &f, &y), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(e, 5);
    EXPECT_EQ(f, 6);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(WriteVersionSeptet(v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
}

} // namespace
} // namespace pantegra
