// The validator page's model against both reader simulators, through the real serial layer:
// the operations of each reader kind and mode, values arriving in the reader and coming back,
// typed channel values, and the validator settings file.
#include "files/ValidatorFile.h"
#include "model/ReaderInfo.h"
#include "model/ValidatorModel.h"
#include "recording_readers.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using tolvane::CValidatorDialogModel;
using tolvane::CValidatorValues;

// Directory holding the test data; Fixture reads validators.tlv from it.
const std::string kData = KEYSYSTEM_TEST_DATA;

// Only kind, mode and decimals are set. The tests pass 0 for the legacy reader and 1 for ModBus,
// and decimals default to 2.
tolvane::ReaderContext Reader(std::uint8_t kind, std::uint16_t mode, std::uint8_t decimals = 2) {
    tolvane::ReaderContext r;
    r.deviceKind = kind;
    r.operatingMode = mode;
    r.currencyDecimals = decimals;
    return r;
}

// The values of the fixture file.
CValidatorValues FixtureValues() {
    // These values must match validators.tlv exactly, since the fixture test formats them and
    // compares the result with the file byte for byte.
    CValidatorValues v;
    v.coinOutput = 2;
    v.coinEnable = 1;
    v.noteOutput = 1;
    v.noteEnable = 0;
    v.keyRequired = 1;
    // Fifteen coin channels and seven note channels. The last coin is 65535, the largest 16-bit
    // value, which the mono-price test reads back.
    v.coins = {50, 10, 20, 100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535};
    v.notes = {500, 1000, 2000, 5000, 0, 0, 0};
    return v;
}

// One mode's expectations: the operations a read must call, those a write must call, and the
// result both must return.
struct SequenceCase {
    const char* name;
    std::uint16_t mode;
    bool ok;
    Calls reads;
    Calls writes;
};

const Calls kAllReads{"ReadValidatorSettings", "ReadCoinValues", "ReadNoteValues"};
const Calls kAllWrites{"WriteValidatorSettings", "WriteCoinValues", "WriteNoteValues"};

// Reads and writes, checking the operations of each and the result.
template <class Recorder>
void ExpectSequence(CValidatorDialogModel& model, Recorder& recorder, const SequenceCase& c) {
    // Calls are cleared between the read and the write, so `writes` lists only the write's
    // operations. An empty list with ok true means the mode has no validator page to move.
    EXPECT_EQ(model.ReadFromDevice(recorder), c.ok);
    EXPECT_EQ(recorder.Calls(), c.reads);
    recorder.ClearCalls();
    EXPECT_EQ(model.WriteToDevice(recorder), c.ok);
    EXPECT_EQ(recorder.Calls(), c.writes);
}

class ModBusValidators : public mode_test::ModBusRecordingTest,
                         public ::testing::WithParamInterface<SequenceCase> {
protected:
    CValidatorDialogModel model;
};

TEST_P(ModBusValidators, RunTheOperationsOfTheMode) {
    model.SetReader(Reader(1, GetParam().mode));
    ExpectSequence(model, recorder, GetParam());
}

// ModBus modes 0 to 3, where Orvanta (3) has coins only and Mdb (1) has nothing. The unknown mode
// 9 fails both directions without calling any operation.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModBusValidators,
    ::testing::Values(SequenceCase{"Executive", 0, true, kAllReads, kAllWrites},
                      SequenceCase{"Mdb", 1, true, {}, {}},
                      SequenceCase{"Parallel", 2, true, kAllReads, kAllWrites},
                      SequenceCase{"Orvanta",
                                   3,
                                   true,
                                   {"ReadValidatorSettings", "ReadCoinValues"},
                                   {"WriteValidatorSettings", "WriteCoinValues"}},
                      SequenceCase{"Unknown", 9, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class LegacyValidators : public mode_test::LegacyRecordingTest,
                         public ::testing::WithParamInterface<SequenceCase> {
protected:
    CValidatorDialogModel model;
};

TEST_P(LegacyValidators, RunTheOperationsOfTheMode) {
    // The legacy simulator takes the mode as the first identity byte, so the reader the recorder
    // talks to reports the mode under test.
    sim.SetIdentity(static_cast<std::uint8_t>(GetParam().mode), 2, 49, 0x3E6F);
    model.SetReader(Reader(0, GetParam().mode));
    ExpectSequence(model, recorder, GetParam());
}

// Legacy mode numbers differ from ModBus ones. Mono price (3) uses the coin-validator operations
// and no notes, and 1 is treated as unknown here.
INSTANTIATE_TEST_SUITE_P(
    Modes, LegacyValidators,
    ::testing::Values(SequenceCase{"Executive", 0, true, kAllReads, kAllWrites},
                      SequenceCase{"ParallelMono",
                                   3,
                                   true,
                                   {"ReadCoinValidatorSettings", "ReadCoinValues"},
                                   {"WriteCoinValidatorSettings", "WriteCoinValues"}},
                      SequenceCase{"Mdb", 4, true, {}, {}},
                      SequenceCase{"ParallelMulti", 5, true, kAllReads, kAllWrites},
                      SequenceCase{"Unknown", 1, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing the formatted file texts checks every field that went through the simulator's memory,
// not just a few.
TEST_F(LegacyValidators, ValuesRoundTripThroughTheReader) {
    sim.SetIdentity(0, 2, 49, 0x3E6F);
    model.SetReader(Reader(0, 0));
    model.Values() = FixtureValues();
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CValidatorDialogModel back;
    back.SetReader(Reader(0, 0));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    EXPECT_EQ(tolvane::FormatValidatorFile(back.Values()),
              tolvane::FormatValidatorFile(FixtureValues()));
}

// Only coin settings and channels reach the reader in mono price. The note output keeps the -1 it
// starts with, and enabling shows coins but not notes.
TEST_F(LegacyValidators, MonoPriceSendsTheEnableLevelFirstAndNoNotes) {
    sim.SetIdentity(3, 2, 49, 0x3E6F);
    model.SetReader(Reader(0, 3));
    model.Values() = FixtureValues();
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CValidatorDialogModel back;
    back.SetReader(Reader(0, 3));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    EXPECT_EQ(back.Values().coinOutput, 2);
    EXPECT_EQ(back.Values().coinEnable, 1);
    EXPECT_EQ(back.Values().coins[14], 65535u);
    EXPECT_EQ(back.Values().noteOutput, -1); // never read
    EXPECT_FALSE(back.Enabling().notes);
    EXPECT_TRUE(back.Enabling().coins);
}

// Going from 2 to 3 decimals multiplies every stored unit by 10: 50 becomes 500, and 7000 becomes
// 70000, which is over 65535. The write is refused before any operation reaches the reader.
TEST_F(ModBusValidators, AValueBeyondTheReaderAfterNewDecimalsWritesNothing) {
    model.SetReader(Reader(1, 0));
    model.Values().coins[0] = 50;   // 0.50
    model.Values().coins[1] = 7000; // 70.00
    model.SetCurrencyDecimals(3);
    EXPECT_EQ(model.Values().coins[0], 500u);
    EXPECT_FALSE(model.WriteToDevice(recorder));
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ValidatorEntries, ChannelValuesAreExactAndFitTheReader) {
    CValidatorDialogModel model;
    model.SetReader(Reader(0, 0));
    EXPECT_EQ(model.ParseChannel("0.5"), 50u);
    EXPECT_EQ(model.ParseChannel("0.125"), 13u);
    EXPECT_EQ(model.ParseChannel("655.35"), 65535u);
    EXPECT_EQ(model.ParseChannel("655.36"), std::nullopt);
    EXPECT_EQ(model.ParseChannel("-1"), std::nullopt);
    EXPECT_EQ(model.ChannelText(50), "0.50");
    EXPECT_EQ(model.ChannelMaximum(), "655.35");
    CValidatorDialogModel mdb;
    mdb.SetReader(Reader(1, 1));
    EXPECT_FALSE(mdb.Enabling().coins);
    EXPECT_FALSE(mdb.Enabling().notes);
}

// ---- The validator settings file ----

std::string Fixture() {
    return testsupport::ReadWholeFile(kData + "/validators.tlv");
}

TEST(ValidatorFile, WritesTheFixtureByteForByteAndReadsItBack) {
    EXPECT_EQ(tolvane::FormatValidatorFile(FixtureValues()), Fixture());
    CValidatorValues back;
    EXPECT_TRUE(tolvane::ApplyValidatorFile(Fixture(), back).empty());
    EXPECT_EQ(tolvane::FormatValidatorFile(back), Fixture());
    // The XML check runs only where xmllint is installed; elsewhere the byte comparison alone
    // stands.
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        const std::string lint = "xmllint --noout '" + kData + "/validators.tlv'";
        EXPECT_EQ(std::system(lint.c_str()), 0);
    }
}

// At 1 decimal, the stored 50 shows as "5.0" because a load keeps reader units rather than
// amounts. Saving therefore writes the fixture again unchanged, while a missing file fails and
// reports it was never opened.
TEST(ValidatorFile, ALoadKeepsReaderUnitsWhateverTheDecimals) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("v.tlv"), Fixture());
    CValidatorDialogModel model;
    model.SetReader(Reader(0, 0, 1));
    EXPECT_TRUE(model.LoadSettingsFile(dir.File("v.tlv")));
    EXPECT_EQ(model.ChannelText(model.Values().coins[0]), "5.0");
    std::string error;
    ASSERT_TRUE(model.SaveSettingsFile(dir.File("w.tlv"), &error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("w.tlv")), Fixture());
    EXPECT_FALSE(model.LoadSettingsFile(dir.File("none.tlv")));
    EXPECT_FALSE(model.LastLoadOpened());
}

struct EditCase {
    const char* name;
    std::string from;
    std::string to;
    std::vector<std::string> missing;
};

class BrokenValidatorFiles : public ::testing::TestWithParam<EditCase> {};

// Every channel is preset to 7, so a field the file cannot give keeps 7. The result names exactly
// those fields: Coin01 out of order, 65556 over 16 bits, and a non-number.
TEST_P(BrokenValidatorFiles, KeepWhatTheyCannotGive) {
    std::string text = Fixture();
    const std::size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, GetParam().from.size(), GetParam().to);
    CValidatorValues v;
    v.coins.fill(7);
    v.notes.fill(7);
    EXPECT_EQ(tolvane::ApplyValidatorFile(text, v), GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenValidatorFiles,
    ::testing::Values(EditCase{"Coin01BeforeCoin00",
                               "<Coin00>50</Coin00>\r\n<Coin01>10</Coin01>",
                               "<Coin01>10</Coin01>\r\n<Coin00>50</Coin00>",
                               {"Coin01"}},
                      EditCase{"ValueBeyond16Bits", "<Coin02>20<", "<Coin02>65556<", {"Coin02"}},
                      EditCase{"NoNumber", "<Note01>1000<", "<Note01>ten<", {"Note01"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Coin i gets i+1, from 1 to 15. Every setting and note the file lacks is reported in file order,
// and the notes keep their preset 7.
TEST(ValidatorFile, AFileOfCoinsOnlyLoadsTheCoinsAndKeepsTheRest) {
    std::string text = "<PANTEGRA_VALIDATOR>\r\n";
    for (int i = 0; i < 15; ++i) {
        text += "<Coin" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ">" +
                std::to_string(i + 1) + "</Coin" + std::string(i < 10 ? "0" : "") +
                std::to_string(i) + ">\r\n";
    }
    text += "</PANTEGRA_VALIDATOR>\r\n";
    CValidatorValues v;
    v.notes.fill(7);
    const auto missing = tolvane::ApplyValidatorFile(text, v);
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "CoinValidatorOutPut", "CoinValidatorEnable", "NotesValidatorOutput",
                           "NotesValidatorEnable", "NotesValidatorRequiresKey", "Note00", "Note01",
                           "Note02", "Note03", "Note04", "Note05", "Note06"}));
    EXPECT_EQ(v.coins[0], 1u);
    EXPECT_EQ(v.coins[14], 15u);
    EXPECT_EQ(v.notes[6], 7u);
}

// With the key setting moved after the channels, the settings are still read. All 15 coins and 7
// notes are reported missing (22 in all), and coins[0] keeps its default 0.
TEST(ValidatorFile, SettingsAfterTheChannelsHideEveryChannel) {
    std::string text = Fixture();
    const std::string key = "<NotesValidatorRequiresKey>1</NotesValidatorRequiresKey>\r\n";
    text.erase(text.find(key), key.size());
    text.insert(text.find("</PANTEGRA_VALIDATOR>"), key);
    CValidatorValues v;
    const auto missing = tolvane::ApplyValidatorFile(text, v);
    EXPECT_EQ(missing.size(), 22u);
    EXPECT_EQ(v.keyRequired, 1u);
    EXPECT_EQ(v.coinOutput, 2);
    EXPECT_EQ(v.coins[0], 0u);
}

} // namespace
