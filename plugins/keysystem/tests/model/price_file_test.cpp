// The price settings file: the writer's bytes, the reader's tolerance, and what a load and a
// save through the price model do.
#include "files/PriceFile.h"
#include "files/SettingsFile.h"
#include "model/PriceModel.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using tolvane::CPriceValues;

// The fixture directory comes from the KEYSYSTEM_TEST_DATA macro, defined outside this file;
// Fixture() appends the file name to it.
const std::string kData = KEYSYSTEM_TEST_DATA;

// The ModBus Executive reader of the fixture file: 2 decimals, 50 lines.
CPriceValues ModBusExecutiveValues() {
    // Every field here must match the fixture file: the writer test compares FormatPriceFile of
    // this value with the fixture's bytes, so a value changed here and the fixture change
    // together. The discount initialisers are ordered type, enabled, percentage, fixed.
    CPriceValues v;
    v.discount[tolvane::kAllKeys] = {tolvane::kDiscountManual, 0, 0, 0};
    v.discount[tolvane::kDiscountKey] = {tolvane::kDiscountPercent, 1, 15, 20};
    v.discount[tolvane::kVipKey] = {tolvane::kDiscountFixed, 1, 0, 125};
    v.happyHour[0] = {1, 1, tolvane::kDiscountFixed, 20, 0, 7, 5, 8, 30, "07:05", "08:30"};
    v.happyHour[1] = {1, 0, tolvane::kDiscountPercent, 0, 25, 12, 0, 13, 0, "12:00", "13:00"};
    v.bonus[tolvane::kBonusAllKeys] = {1, 2, 2, 57, 300};
    v.bonus[tolvane::kBonusKey] = {0, 1, 0, 40, 40};
    for (int i = 0; i < 50; ++i) {
        v.cash[i] = 101 + i;
        v.key[i] = 91 + i;
        v.lineFlags[2 * i] = (i + 1) % 2;
        v.lineFlags[2 * i + 1] = i % 2;
    }
    return v;
}

std::string Fixture() {
    return testsupport::ReadWholeFile(kData + "/modbus_executive.tlp");
}

// A linear search over the names the loader reported as absent or unusable.
bool Missing(const std::vector<std::string>& missing, const std::string& name) {
    return std::find(missing.begin(), missing.end(), name) != missing.end();
}

TEST(PriceFile, WritesTheFixtureByteForByte) {
    // The arguments after the values are reader kind 1, 2 decimals and 50 lines, the shape of the
    // fixture's reader.
    EXPECT_EQ(tolvane::FormatPriceFile(ModBusExecutiveValues(), 1, 2, 50), Fixture());
}

TEST(PriceFile, XmllintAcceptsWhatTheWriterWrites) {
    // std::system returns nonzero when the shell cannot run xmllint, so the test is skipped, not
    // failed, on a machine without it.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    testsupport::TempDir dir;
    // Two shapes are written: the fixture's, and kind 0 at 3 decimals with 120 lines, so both
    // layouts must parse.
    testsupport::WriteWholeFile(dir.File("m.tlp"),
                                tolvane::FormatPriceFile(ModBusExecutiveValues(), 1, 2, 50));
    testsupport::WriteWholeFile(dir.File("l.tlp"),
                                tolvane::FormatPriceFile(ModBusExecutiveValues(), 0, 3, 120));
    // Single quotes keep the paths whole for the shell; xmllint exits with 0 only when every file
    // parses.
    const std::string lint =
        "xmllint --noout '" + dir.File("m.tlp") + "' '" + dir.File("l.tlp") + "'";
    EXPECT_EQ(std::system(lint.c_str()), 0);
}

TEST(PriceFile, FixtureLoadsBackEveryField) {
    CPriceValues back;
    // Loading the fixture and writing it again must give the same bytes, which shows every field
    // was read, not only the two checked by name below.
    const auto result = tolvane::ApplyPriceFile(Fixture(), 1, 2, 50, back);
    EXPECT_FALSE(result.incompatibleKind);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(tolvane::FormatPriceFile(back, 1, 2, 50), Fixture());
    EXPECT_EQ(back.happyHour[0].startText, "07:05");
    EXPECT_EQ(back.happyHour[1].endText, "13:00");
}

TEST(PriceFile, AFiftyLineFileOnA120LinePageTakesItsLinesOnly) {
    CPriceValues v;
    v.cash[49] = 7;
    v.cash[50] = 4242;
    v.lineFlags[2 * 119] = 1;
    const auto result = tolvane::ApplyPriceFile(Fixture(), 0, 2, 120, v);
    // Kind 0 against the file's kind 1 is reported as incompatible, yet the fields the file has
    // still load.
    EXPECT_TRUE(result.incompatibleKind);
    EXPECT_EQ(v.cash[49], 150u);
    EXPECT_EQ(v.cash[50], 4242u);
    EXPECT_EQ(v.lineFlags[2 * 119], 1u);
    EXPECT_TRUE(Missing(result.missing, "Price_51_01"));
    EXPECT_TRUE(Missing(result.missing, "Period_120_02"));
    EXPECT_FALSE(Missing(result.missing, "Price_50_02"));
}

TEST(PriceFile, AmountsFollowThePagesDecimals) {
    CPriceValues v;
    // The file was written at 2 decimals and is loaded at 1: decimal amounts are converted with
    // rounding, so the 0.20 fixed discount becomes 2 units.
    const auto result = tolvane::ApplyPriceFile(Fixture(), 1, 1, 50, v);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(v.discount[tolvane::kDiscountKey].fixed, 2u); // 0.2 with 1 decimal
    EXPECT_EQ(v.bonus[tolvane::kBonusAllKeys].value, 6u);   // 0.57 rounds to 0.6
    EXPECT_EQ(v.cash[0], 101u);                             // prices are reader units
}

// One text substitution in the fixture, and the names the loader must then report as missing, in
// order.
struct BrokenCase {
    const char* name;
    std::string from;
    std::string to;
    std::vector<std::string> missing;
};

class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, CountWhatTheyCannotGiveAsMissing) {
    std::string text = Fixture();
    // The ASSERT stops the case if the fixture no longer holds the text to break; only the first
    // occurrence is replaced.
    const std::size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, GetParam().from.size(), GetParam().to);
    // Starting from the fixture's own values means a field the loader skips still equals its file
    // value, so comparing the formatted output shows nothing else moved.
    CPriceValues v = ModBusExecutiveValues();
    const CPriceValues before = v;
    const auto result = tolvane::ApplyPriceFile(text, 1, 2, 50, v);
    // The vectors are compared in order, so each broken field must be reported exactly once.
    EXPECT_EQ(result.missing, GetParam().missing);
    EXPECT_FALSE(result.incompatibleKind);
    // What was there stays as it was.
    EXPECT_EQ(tolvane::FormatPriceFile(v, 1, 2, 50), tolvane::FormatPriceFile(before, 1, 2, 50));
}

// Each case breaks one rule: a removed element (together with its CRLF ending), text that is not a
// number, a price of 65536, an hour of 256, a flag of 2, and a negative amount.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFiles,
    ::testing::Values(
        BrokenCase{"NoIsNew", "<IsNew>1</IsNew>\r\n", "", {"IsNew"}},
        BrokenCase{
            "PriceNoNumber", "<Price_02_01>102.000000<", "<Price_02_01>abc<", {"Price_02_01"}},
        BrokenCase{
            "PriceTooBig", "<Price_03_02>93.000000<", "<Price_03_02>65536<", {"Price_03_02"}},
        BrokenCase{"HourTooBig",
                   "<HappyHour1HourStart>7<",
                   "<HappyHour1HourStart>256<",
                   {"HappyHour1HourStart"}},
        BrokenCase{"FlagNotAFlag", "<Period_04_01>0<", "<Period_04_01>2<", {"Period_04_01"}},
        BrokenCase{
            "NegativeAmount", "<BonusValueAll>0.570000<", "<BonusValueAll>-1<", {"BonusValueAll"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PriceFile, AnotherRootChangesNothing) {
    std::string text = Fixture();
    // The first occurrence of the root name is renamed; 15 is the length of both names, so nothing
    // else in the text shifts.
    text.replace(text.find("PANTEGRA_PRICES"), 15, "PANTEGRA_MODE__");
    CPriceValues v;
    v.cash[0] = 9;
    // With another root nothing is applied: cash[0] keeps 9, and the fields are reported missing,
    // from IsNew to the first price.
    const auto result = tolvane::ApplyPriceFile(text, 1, 2, 50, v);
    EXPECT_EQ(v.cash[0], 9u);
    EXPECT_TRUE(Missing(result.missing, "IsNew"));
    EXPECT_TRUE(Missing(result.missing, "Price_01_01"));
}

TEST(PriceFile, TheModelSavesOnlyValidPeriodsAndLoadsWithItsLines) {
    testsupport::TempDir dir;
    tolvane::CPriceDialogModel model;
    tolvane::ReaderContext r;
    r.deviceKind = 1;
    r.currencyDecimals = 2;
    model.SetReader(r);
    model.SetPriceManagement(1);
    model.Values() = ModBusExecutiveValues();
    // Happy hour 2 would start exactly as happy hour 1 ends, which the period check counts as
    // overlapping (see SecondStartsAtFirstEnd below), so the save must fail.
    model.Values().happyHour[1].startText = "08:30"; // starts as happy hour 1 ends
    std::string error;
    // A refused save must leave no file behind, not a partial one.
    EXPECT_FALSE(model.SaveSettingsFile(dir.File("p.tlp"), &error));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.tlp")));

    model.Values().happyHour[1].startText = "12:00";
    ASSERT_TRUE(model.SaveSettingsFile(dir.File("p.tlp"), &error)) << error;
    // With the start moved back to 12:00 the model's save equals the fixture, the same bytes
    // FormatPriceFile gives for kind 1, 2 decimals and 50 lines.
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("p.tlp")), Fixture());

    tolvane::CPriceDialogModel other;
    other.SetReader(r);
    EXPECT_TRUE(other.LoadSettingsFile(dir.File("p.tlp")));
    EXPECT_TRUE(other.LastLoad().missing.empty());
    EXPECT_EQ(other.Values().cash[49], 150u);
    // A file that does not exist fails the load, and LastLoad records that it was not opened.
    EXPECT_FALSE(other.LoadSettingsFile(dir.File("none.tlp")));
    EXPECT_FALSE(other.LastLoad().opened);
}

// A settings file holds kilobytes; a file beyond the bound (100 MB, sparse) is refused unread,
// so the model says it could not be opened and keeps its values.
TEST(PriceFile, AFileBeyondTheSettingsBoundIsRefusedUnread) {
    testsupport::TempDir dir;
    const std::string path = dir.File("huge.tlp");
    testsupport::WriteWholeFile(path, "<?xml version=\"1.0\"?>\n");
    EXPECT_TRUE(tolvane::ReadSettingsFileBytes(path));
    // 100u << 20 is 100 MiB; resize_file pads with zeros, so the large file needs no written data.
    std::filesystem::resize_file(path, 100u << 20);
    EXPECT_FALSE(tolvane::ReadSettingsFileBytes(path));
    // A file exactly kMaxSettingsFileBytes long is still read: the bound is inclusive.
    std::filesystem::resize_file(path, tolvane::kMaxSettingsFileBytes);
    EXPECT_TRUE(tolvane::ReadSettingsFileBytes(path)) << "the bound itself is still read";
}

} // namespace
