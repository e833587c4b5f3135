// The mode settings file: the writer's bytes, the reader's tolerance, and what a load changes.
#include "files/ModeFile.h"
#include "model/ModeModel.h"

#include "files/SettingsFile.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using tolvane::CModeDialogModel;
using tolvane::CModeValues;

const std::string kData = KEYSYSTEM_TEST_DATA;

tolvane::ReaderContext Reader(std::uint8_t kind, std::uint16_t mode) {
    tolvane::ReaderContext r;
    r.deviceKind = kind;
    r.operatingMode = mode;
    return r;
}

// The ModBus MDB reader of the fixture file: base value 0.05, maximum recharge 5.00, bail 1.00.
CModeValues ModBusMdbValues() {
    CModeValues v;
    v.locationCode = 12;
    v.machineCode = 3;
    v.operatorCode = 1000;
    v.operatingMode = 1;
    v.currencyDecimals = 2;
    v.maxRecharge = 500;
    v.baseValue = 5;
    v.mdbAddress = 16;
    v.mdbTimeout = 5;
    v.mdbSellingMode = 1;
    v.enabledKeys = 0x55;
    v.bailEnable = 1;
    v.bailValue = 100;
    v.gorlundCompatible = 1;
    v.factorLow = 115;
    v.oldCurrency = 1;
    v.convertAllCurrencies = 1;
    v.oldCurrencyDecimals = 2;
    v.factorExponent = 2;
    v.conversionEnabled = 1;
    return v;
}

TEST(ModeFile, WritesTheFixtureByteForByte) {
    EXPECT_EQ(tolvane::FormatModeFile(ModBusMdbValues(), 1, 0),
              testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm"));
}

// A settings file whose save was killed in the middle of its write: the old file stays whole,
// and the next save removes the temporary file the killed one left.
TEST(ModeFile, NextSaveRemovesWhatAKilledSaveLeft) {
    testsupport::TempDir dir;
    const std::string path = dir.File("reader.tlm");
    const std::string text = tolvane::FormatModeFile(ModBusMdbValues(), 1, 0);
    testsupport::WriteWholeFile(path, "old");
    ASSERT_TRUE(
        testsupport::KilledWhileWriting([&] { tolvane::SaveSettingsText(path, text, nullptr); }));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "old");
    ASSERT_EQ(testsupport::TemporariesBeside(path).size(), 1u);

    std::string error;
    ASSERT_TRUE(tolvane::SaveSettingsText(path, text, &error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), text);
    EXPECT_EQ(testsupport::TemporariesBeside(path), std::vector<std::string>{});
}

TEST(ModeFile, NumbersStayInTheCLocaleUnderACommaLocale) {
    // A German locale made for the test (the machine may have none installed).
    testsupport::TempDir dir;
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        GTEST_SKIP() << "localedef could not make a comma-decimal locale";
    }
    testsupport::ScopedEnv locpath("LOCPATH", dir.Path());
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::string text = tolvane::FormatModeFile(ModBusMdbValues(), 1, 0);
    CModeValues back;
    back.operatingMode = 1;
    const auto result = tolvane::ApplyModeFile(text, 1, back);
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(text.find("<MaxRecharge>500.000000</MaxRecharge>"), std::string::npos);
    EXPECT_NE(text.find("<BaseValue>0.050000</BaseValue>"), std::string::npos);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(back.maxRecharge, 500u);
}

TEST(ModeFile, XmllintAcceptsWhatTheWriterWrites) {
    testsupport::TempDir dir;
    CModeValues legacy = ModBusMdbValues();
    legacy.operatingMode = 5;
    testsupport::WriteWholeFile(dir.File("m.tlm"),
                                tolvane::FormatModeFile(ModBusMdbValues(), 1, 0));
    testsupport::WriteWholeFile(dir.File("l.tlm"), tolvane::FormatModeFile(legacy, 0, 65535));
    const std::string command =
        "xmllint --noout '" + dir.File("m.tlm") + "' '" + dir.File("l.tlm") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(ModeFile, LegacyRoundTripKeepsEveryField) {
    CModeValues v;
    v.operatingMode = 5;
    v.currencyIndex = 1;
    v.currencyDecimals = 2;
    v.baseValue = 5;
    v.oldChangeType = 2;
    v.oldChangeMultiplier = 3;
    v.oldChange = 0xFFFFF;
    v.monoMode = -1;
    v.monoTimer = 65535;
    v.multiOutputTimer = 7;
    v.multiUse2Decimals = 1;
    for (int i = 0; i < 8; ++i) {
        v.multiLineTimes[i] = static_cast<std::uint16_t>(i * 1000 + 1);
    }
    CModeValues back;
    back.operatingMode = 5;
    const auto result = tolvane::ApplyModeFile(tolvane::FormatModeFile(v, 0, 1), 0, back);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_FALSE(result.incompatibleKind);
    EXPECT_FALSE(result.otherMode);
    EXPECT_EQ(back.baseValueText, "0.050000");
    EXPECT_EQ(back.oldChange, 0xFFFFFu);
    EXPECT_EQ(back.oldChangeMultiplier, 3);
    EXPECT_EQ(back.monoMode, -1);
    EXPECT_EQ(back.monoTimer, 65535);
    EXPECT_EQ(back.multiOutputTimer, 7);
    EXPECT_EQ(back.multiUse2Decimals, 1u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(back.multiLineTimes[i], i * 1000 + 1);
    }
}

class ModeFileLoad : public ::testing::Test {
protected:
    bool Load(const std::string& bytes) {
        testsupport::WriteWholeFile(dir.File("x.tlm"), bytes);
        return model.LoadSettingsFile(dir.File("x.tlm"));
    }
    testsupport::TempDir dir;
    CModeDialogModel model;
};

TEST_F(ModeFileLoad, FixtureLoadsIntoAModBusMdbPage) {
    model.SetReader(Reader(1, 1));
    ASSERT_TRUE(model.LoadSettingsFile(kData + "/modbus_mdb.tlm"));
    const auto& v = model.Values();
    EXPECT_EQ(v.currencyDecimals, 2);
    EXPECT_EQ(v.baseValue, 5u);
    EXPECT_EQ(v.maxRecharge, 500u);
    EXPECT_EQ(v.bailValue, 100u);
    EXPECT_EQ(v.factorLow, 115);
    EXPECT_EQ(v.oldCurrencyDecimals, 2);
    EXPECT_EQ(v.factorExponent, 2);
    EXPECT_EQ(v.convertAllCurrencies, 1u);
    EXPECT_FALSE(model.LastLoad().otherMode);
    EXPECT_FALSE(model.LastLoad().incompatibleKind);
}

TEST_F(ModeFileLoad, OrderAndExtraElementsAndRootNameDoNotMatter) {
    model.SetReader(Reader(1, 1));
    std::string text = testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm");
    // The root renamed, Location moved to the end, an unknown element and a comment added.
    const std::string location = "<Location>12</Location>\r\n";
    text.erase(text.find(location), location.size());
    text.replace(text.find("</PANTEGRA_MODE>"), 16,
                 location + "<Extra>1</Extra><!-- x --></OTHER>");
    text.replace(text.find("<PANTEGRA_MODE>"), 15, "<OTHER>");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(model.Values().locationCode, 12);
}

// The amounts in reader units are in the decimals of the base value's text, as every older
// file means them, unless the file names more decimals than that text shows and the base value
// fits the reader at them; a named value that cannot be is passed over and said, its absence
// is no missing element.
TEST_F(ModeFileLoad, TheAmountsAreInTheDecimalsTheFileNamesOrElseTheBaseValues) {
    struct Case {
        const char* base;
        const char* decimals; // nullptr: the file has no such element (an older file)
        int expectedDecimals;
        std::uint32_t expectedBase;
    };
    const Case cases[] = {
        {"0.500000", nullptr, 1, 5},  {"10.000000", nullptr, 0, 10}, {"0.500000", "2", 2, 50},
        {"10.000000", "3", 3, 10000}, {"0.050000", "3", 3, 50},      {"0.500000", "0", 1, 5},
        {"0.500000", "4", 1, 5},      {"0.500000", "x", 1, 5},       {"100.000000", "3", 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + (c.decimals != nullptr ? c.decimals : "none"));
        model.SetReader(Reader(1, 1));
        model.Values().currencyDecimals = 2;
        std::string text = testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm");
        text.replace(text.find("0.050000"), 8, c.base);
        if (c.decimals != nullptr) {
            text.replace(text.find("</PANTEGRA_MODE>"), 16,
                         std::string("<CurrencyDecimals>") + c.decimals +
                             "</CurrencyDecimals>\r\n</PANTEGRA_MODE>");
        }
        // Named decimals the page could not take are said as an element not taken.
        const bool taken = c.decimals == nullptr || c.expectedDecimals == std::atoi(c.decimals);
        EXPECT_EQ(Load(text), taken);
        EXPECT_EQ(model.Values().currencyDecimals, c.expectedDecimals);
        EXPECT_EQ(model.Values().baseValue, c.expectedBase);
        EXPECT_EQ(model.Values().maxRecharge, 500u);
    }
}

// A decimals element the program did not write (no number, beyond 3, negative, fewer decimals
// than the base value's text shows, or more than the base value fits at) cannot say which
// decimals the amounts are in: the load names it as an element it could not take, never takes
// the amounts in some other decimals without a word. One that fits loads without a word.
TEST_F(ModeFileLoad, ADecimalsElementThatCannotBeTakenIsSaid) {
    struct Case {
        const char* base;
        const char* decimals;
        bool said;
    };
    const Case cases[] = {
        {"0.500000", "x", true},   {"0.500000", "255", true}, {"0.500000", "-1", true},
        {"0.500000", "4", true},   {"0.500000", "0", true},   {"100.000000", "3", true},
        {"0.500000", "", true},    {"0.500000", "2", false},  {"0.500000", "1", false},
        {"10.000000", "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.decimals);
        model.SetReader(Reader(1, 1));
        std::string text = testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm");
        text.replace(text.find("0.050000"), 8, c.base);
        text.replace(text.find("</PANTEGRA_MODE>"), 16,
                     std::string("<CurrencyDecimals>") + c.decimals +
                         "</CurrencyDecimals>\r\n</PANTEGRA_MODE>");
        EXPECT_EQ(Load(text), !c.said);
        const auto& missing = model.LastLoad().missing;
        EXPECT_EQ(std::count(missing.begin(), missing.end(), "CurrencyDecimals"), c.said ? 1 : 0);
        EXPECT_FALSE(model.LastLoad().refused.has_value());
    }
}

// A base value whose text shows the page's decimals keeps the layout every reader of the file
// knows; one that cannot names them last.
TEST(ModeFile, NamesTheDecimalsOnlyWhereTheBaseValueCannotShowThem) {
    CModeValues v = ModBusMdbValues();
    EXPECT_EQ(tolvane::FormatModeFile(v, 1, 0).find("CurrencyDecimals"), std::string::npos);
    v.baseValue = 50;
    const std::string text = tolvane::FormatModeFile(v, 1, 0);
    EXPECT_NE(text.find("<BaseValue>0.500000</BaseValue>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<CurrencyDecimals>2</CurrencyDecimals>\r\n</PANTEGRA_MODE>"),
              std::string::npos);
}

TEST_F(ModeFileLoad, ALegacyFileOnAModBusPageWarnsAndKeepsTheExchangeSettings) {
    model.SetReader(Reader(1, 0));
    model.Values().factorLow = 77;
    CModeValues legacy;
    legacy.locationCode = 4321;
    legacy.operatingMode = 0;
    EXPECT_FALSE(Load(tolvane::FormatModeFile(legacy, 0, 0)));
    const auto& report = model.LastLoad();
    EXPECT_TRUE(report.opened);
    EXPECT_TRUE(report.incompatibleKind);
    EXPECT_EQ(report.missing, (std::vector<std::string>{"NewChangeLow", "NewChangeHigh",
                                                        "NewChangeParameters", "NewChangeEnable"}));
    EXPECT_EQ(model.Values().factorLow, 77);
    EXPECT_EQ(model.Values().locationCode, 4321);
}

TEST_F(ModeFileLoad, AnotherModeWarnsAndBecomesThePagesMode) {
    model.SetReader(Reader(1, 0));
    ASSERT_TRUE(model.LoadSettingsFile(kData + "/modbus_mdb.tlm"));
    EXPECT_TRUE(model.LastLoad().otherMode);
    EXPECT_EQ(model.Values().operatingMode, 1);
}

TEST_F(ModeFileLoad, ValuesThatAreNoNumberOrDoNotFitCountAsMissing) {
    model.SetReader(Reader(1, 1));
    model.Values().locationCode = 1;
    model.Values().machineCode = 2;
    model.Values().maxRecharge = 3;
    std::string text = testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm");
    text.replace(text.find("<Location>12<"), 13, "<Location>70000<");
    text.replace(text.find("<Machine>3<"), 11, "<Machine>x<");
    text.replace(text.find("<MaxRecharge>500.000000<"), 24, "<MaxRecharge>65536<");
    EXPECT_FALSE(Load(text));
    EXPECT_EQ(model.LastLoad().missing,
              (std::vector<std::string>{"Location", "Machine", "MaxRecharge"}));
    EXPECT_EQ(model.Values().locationCode, 1);
    EXPECT_EQ(model.Values().machineCode, 2);
    EXPECT_EQ(model.Values().maxRecharge, 3u);
    EXPECT_EQ(model.Values().operatorCode, 1000);
}

// A hand-made file's base value follows the rule a typed one follows; one the reader cannot
// take refuses the file whole, naming the element and its range.
TEST_F(ModeFileLoad, ABaseValueBeyondTheReaderRefusesTheWholeFile) {
    model.SetReader(Reader(1, 1));
    model.Values().locationCode = 1;
    model.Values().baseValue = 7;
    model.Values().currencyDecimals = 2;
    std::string text = testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm");
    text.replace(text.find("<BaseValue>0.050000<"), 20, "<BaseValue>65.536<");
    EXPECT_FALSE(Load(text));
    ASSERT_TRUE(model.LastLoad().refused.has_value());
    EXPECT_EQ(model.LastLoad().refused->element, "BaseValue");
    EXPECT_EQ(model.LastLoad().refused->minimum, "0");
    EXPECT_EQ(model.LastLoad().refused->maximum, "65.535");
    EXPECT_EQ(model.Values().locationCode, 1) << "nothing of the file was taken";
    EXPECT_EQ(model.Values().baseValue, 7u);
    EXPECT_EQ(model.Values().currencyDecimals, 2);

    text.replace(text.find("<BaseValue>65.536<"), 18, "<BaseValue>0.0001<");
    EXPECT_TRUE(Load(text));
    EXPECT_FALSE(model.LastLoad().refused.has_value());
    EXPECT_EQ(model.Values().currencyDecimals, 3);
    EXPECT_EQ(model.Values().baseValue, 1u) << "raised to 0.001";
    EXPECT_EQ(model.Values().locationCode, 12);
}

TEST_F(ModeFileLoad, NoXmlOrNoFileAtAll) {
    model.SetReader(Reader(1, 1));
    EXPECT_FALSE(model.LoadSettingsFile(dir.File("none.tlm")));
    EXPECT_FALSE(model.LastLoad().opened);
    EXPECT_FALSE(Load("not xml at all"));
    EXPECT_TRUE(model.LastLoad().opened);
    EXPECT_EQ(model.LastLoad().missing.size(), 28u); // every element of a ModBus page
}

TEST_F(ModeFileLoad, AUtf16CopyLoadsLikeTheNarrowFile) {
    model.SetReader(Reader(1, 1));
    const std::string utf16 = dir.File("utf16.tlm");
    const std::string command = "{ printf '\\377\\376'; iconv -f UTF-8 -t UTF-16LE '" + kData +
                                "/modbus_mdb.tlm'; } > '" + utf16 + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(model.LoadSettingsFile(utf16));
    EXPECT_EQ(model.Values().baseValue, 5u);
    EXPECT_EQ(model.Values().operatorCode, 1000);
}

TEST_F(ModeFileLoad, SaveWritesWholeOrReportsWhy) {
    model.SetReader(Reader(1, 1));
    model.SetCurrencyNames(std::vector<std::string>{"EUR"});
    model.Values() = ModBusMdbValues();
    std::string error;
    ASSERT_TRUE(model.SaveSettingsFile(dir.File("s.tlm"), &error));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("s.tlm")),
              testsupport::ReadWholeFile(kData + "/modbus_mdb.tlm"));
    // The page's amounts stay in reader units: a save converts nothing in place.
    EXPECT_EQ(model.Values().maxRecharge, 500u);
    EXPECT_FALSE(model.SaveSettingsFile(dir.File("no/such/folder/s.tlm"), &error));
    EXPECT_NE(error.find("no/such/folder/s.tlm"), std::string::npos);
}

// A settings file saved through a link into a folder the user cannot write: the message names
// that folder, not the link's, which the user can write. As root, permissions refuse nothing,
// so the save runs as a user they bind.
TEST(SettingsFileSave, ThroughALinkNamesTheFolderThatRefused) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::create_directory(dir.File("mine"));
    fs::permissions(dir.File("mine"), fs::perms::all);
    fs::create_directory(dir.File("locked"));
    testsupport::WriteWholeFile(dir.File("locked/prices.tlp"), "old");
    fs::permissions(dir.File("locked/prices.tlp"), fs::perms::all);
    fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const std::string link = dir.File("mine/link.tlp");
    fs::create_symlink(dir.File("locked/prices.tlp"), link);
    const auto error = testsupport::AsUnprivileged([&] {
        std::string text;
        return tolvane::SaveSettingsText(link, "new", &text) ? std::string("saved") : text;
    });
    fs::permissions(dir.File("locked"), fs::perms::owner_all);
    if (!error) {
        GTEST_SKIP() << "runs as root and cannot become another user here";
    }
    const std::string locked = fs::canonical(dir.File("locked")).string();
    EXPECT_EQ(*error, "Cannot create \"" + link + "\" in \"" + locked +
                          "\", the folder its link leads to: Permission denied");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("locked/prices.tlp")), "old");
}

} // namespace
