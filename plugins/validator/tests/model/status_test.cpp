// The Status page's option words through Serilon and the real serial layer against the
// validator simulator: words in, page values out, words back on the wire (big-endian).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Identification.h"
#include "model/MonitorCycle.h"
#include "model/StatusModel.h"
#include "model/StatusRules.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

constexpr std::uint8_t kCom3 = 2;

std::vector<std::uint8_t> Be(std::uint32_t w) {
    return {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}

std::uint32_t FromBe(const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(b.size(), 4u);
    return b.size() == 4 ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                               (std::uint32_t(b[2]) << 8) | b[3]
                         : 0;
}

class StatusPage : public ::testing::Test {
protected:
    void Start(const char* preset, std::uint32_t w1, std::uint32_t w2) {
        sim.ApplyPreset(*devsim::validator::FindValidatorPreset(preset));
        sim.SetField("option", Be(w1));
        sim.SetField("option2", Be(w2));
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
        const Identity id = Identify(session, 2000);
        ASSERT_TRUE(id.Ok());
        ApplyIdentity(context, id);
        context.dutyCycle = 3;
    }
    void TearDown() override {
        if (session != 0xFF) {
            CCT_EndSession(session);
        }
    }
    std::size_t Count(std::uint8_t header) { return sim.Slave().RequestCount(header); }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3"};
    std::uint8_t session = 0xFF;
    PageContext context;
    CQV7StatusModel model;
};

// The words a device holds, what the page shows of them, and what an unchanged write sends.
struct WordCase {
    const char* name;
    const char* preset;
    std::uint32_t w1, w2;
    int mode, modeAsRead, sorterEntry, parallel, key;
    std::vector<StatusBox> checked; // every other box unchecked
    std::uint32_t w1Written, w2Written;
    bool refresh;
};

constexpr std::uint32_t kOnes = 0xFFFFFFFFu;
constexpr std::uint32_t kNoKeyField = kOnes & ~(3u << 23);

const WordCase kWordCases[] = {
    // All ones: only "Input Gate"; the key field is written only in Validator mode.
    {"AllOnesClass2",
     "validator-full",
     kOnes,
     kOnes,
     kModeCcTalk,
     kModeCcTalk,
     0,
     kParallel,
     kKeyOff,
     {StatusBox::InputGate},
     kNoKeyField,
     kOnes,
     false},
    // Sorter code 2 shows the code-3 entry and is written back as code 3.
    {"SorterCode2",
     "validator-full",
     (kOnes & ~(15u << 2)) | (2u << 2),
     kOnes,
     kModeCcTalk,
     kModeCcTalk,
     12,
     kParallel,
     kKeyOff,
     {StatusBox::InputGate},
     (kNoKeyField & ~(15u << 2)) | (3u << 2),
     kOnes,
     false},
    // A T variant in Tot 22: "Tot 22" alone, the T bits kept, a refresh asked.
    {"TVariantTot22",
     "validator-t",
     kOnes,
     kOnes & ~(1u << 1),
     kModeTot22,
     kModeCcTalk,
     0,
     kParallel,
     kKeyOff,
     {StatusBox::InputGate},
     kNoKeyField,
     kOnes & ~(1u << 1),
     true},
    // Warning mode without binary output leaves bit 0 of word 2 as read (here 0).
    {"WarningKeepsExtendedBit",
     "validator-full",
     (kOnes & ~(3u << 15) & ~(1u << 18)) | (2u << 15),
     kOnes & ~1u,
     kModeValidator,
     kModeValidator,
     0,
     kWarning,
     kKeyOff,
     {StatusBox::InputGate, StatusBox::Extended},
     (kOnes & ~(3u << 15) & ~(1u << 18)) | (2u << 15),
     kOnes & ~1u,
     false},
    // Parallel with binary output: bit 11 and "Confida" in bit 21, "Extended" in word 2.
    {"ParallelBinaryConfida",
     "validator-full",
     (kOnes & ~(3u << 15) & ~(1u << 11) & ~(1u << 21)) | (2u << 15),
     kOnes,
     kModeValidator,
     kModeValidator,
     0,
     kParallel,
     kKeyOff,
     {StatusBox::InputGate, StatusBox::BinaryOutput, StatusBox::Confida},
     (kOnes & ~(3u << 15) & ~(1u << 11) & ~(1u << 21)) | (2u << 15),
     kOnes,
     false},
    // Multi Pulse read stays Multi Pulse.
    {"MultiPulse",
     "validator-full",
     (kOnes & ~(3u << 15) & ~(1u << 20)) | (2u << 15),
     kOnes,
     kModeValidator,
     kModeValidator,
     0,
     kMultiPulse,
     kKeyOff,
     {StatusBox::InputGate},
     (kOnes & ~(3u << 15) & ~(1u << 20)) | (2u << 15),
     kOnes,
     false},
    // Totalizer (field 1) on a plain model; key field 2 is ignored outside Validator mode.
    {"Totalizer",
     "validator-full",
     (kOnes & ~(3u << 15)) | (1u << 15),
     kOnes,
     kModeTotalizer,
     kModeTotalizer,
     0,
     kParallel,
     kKeyOff,
     {StatusBox::InputGate},
     (kNoKeyField & ~(3u << 15)) | (1u << 15),
     kOnes,
     false},
    // Key mode 1 (field 2) in Validator mode, sorter none.
    {"KeyMode1",
     "validator",
     (kOnes & ~(3u << 15) & ~(1u << 23)) | (2u << 15),
     kOnes,
     kModeValidator,
     kModeValidator,
     0,
     kParallel,
     1,
     {StatusBox::InputGate},
     (kOnes & ~(3u << 15) & ~(1u << 23)) | (2u << 15),
     kOnes,
     false},
    // A change-giver's validator: mode ccTalk whatever the field; written with the class's
    // ones, sorter 15, mode 3, outputs 1, key field 0; "C.O.S. Block" goes with "Input Gate"
    // off, "Fast Coin" and "Reject 2€" are forced off.
    {"ChangeGiverOverrides",
     "validator-kg",
     0u,
     kOnes,
     kModeCcTalk,
     kModeCcTalk,
     14,
     kWarning,
     kKeyOff,
     {StatusBox::GameConduit,   StatusBox::LowInhibit,
      StatusBox::HoleCoins,     StatusBox::AcceptMultiple,
      StatusBox::ManageFakes,   StatusBox::CosBlock,
      StatusBox::FraudBlock,    StatusBox::BinaryOutput,
      StatusBox::FastCoin,      StatusBox::Reject2Euro,
      StatusBox::CosFraudAlarm, StatusBox::AmpHFollowing,
      StatusBox::WatchDog,      StatusBox::SixtyFourCoins,
      StatusBox::AntiRebound,   StatusBox::MasterInhibitOnBoot,
      StatusBox::RejectSensor,  StatusBox::SpainPins,
      StatusBox::ReTrigger,     StatusBox::TessivarLike,
      StatusBox::Confida},
     ~((1u << 6) | (1u << 7) | (1u << 8) | (1u << 14) | (1u << 22) | (1u << 23) | (1u << 24) |
       (1u << 28) | (1u << 31)),
     kOnes,
     false},
};

class StatusWords : public StatusPage, public ::testing::WithParamInterface<WordCase> {};

TEST_P(StatusWords, DecodeShowAndWriteBack) {
    const WordCase& c = GetParam();
    Start(c.preset, c.w1, c.w2);
    EXPECT_TRUE(model.ReadFromDevice(context));
    const StatusValues& v = model.values;
    EXPECT_EQ(v.operatingMode, c.mode);
    EXPECT_EQ(v.modeAsRead, c.modeAsRead);
    EXPECT_EQ(v.sorterEntry, c.sorterEntry);
    EXPECT_EQ(v.parallelMode, c.parallel);
    EXPECT_EQ(v.keyMode, c.key);
    for (const StatusBoxInfo& info : kStatusBoxes) {
        if (info.box == StatusBox::Inhibited) {
            continue;
        }
        const bool expected =
            std::find(c.checked.begin(), c.checked.end(), info.box) != c.checked.end();
        EXPECT_EQ(v.Box(info.box) != 0, expected) << "control " << info.controlId;
    }

    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_FALSE(model.inconsistent);
    EXPECT_EQ(FromBe(sim.Field("option")), c.w1Written) << std::hex << FromBe(sim.Field("option"));
    if (context.secondOptionWord) {
        EXPECT_EQ(FromBe(sim.Field("option2")), c.w2Written)
            << std::hex << FromBe(sim.Field("option2"));
    }
    EXPECT_EQ(model.refreshWanted, c.refresh);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusWords, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusPage, RestrictedModelForcesReject2EuroAndSkipsKeyAndWatchdog) {
    Start("validator-restricted", kOnes, kOnes);
    EXPECT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(Count(63), 0u); // parallel key not asked
    EXPECT_EQ(model.values.parallelKey, (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(FromBe(sim.Field("option")), kNoKeyField & ~(1u << 13));
    EXPECT_EQ(Count(64), 0u);
    EXPECT_EQ(Count(66), 0u);
}

TEST_F(StatusPage, WatchdogCrcCodingAndSettingsBothWays) {
    Start("validator", kOnes, kOnes);
    sim.SetField("watchdog", {0x00});
    sim.SetField("crc-coding", {1, 0}); // 8-bit checksum, encrypted
    sim.SetField("fish", {7, 9});
    sim.SetField("parallel-key", {0x01, 0x02, 0x3F});
    sim.SetField("deck-open-credit", {5});
    {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.Slave().Model().status = 2;
        sim.Slave().Model().masterInhibit = 0;
        sim.Slave().Model().pollingPriority = {2, 33};
        sim.Slave().Model().commsStatus = {4, 5, 6};
    }
    ASSERT_TRUE(model.ReadFromDevice(context));
    const StatusValues& v = model.values;
    EXPECT_EQ(v.watchdogFrequency, 1); // "Fixed"
    EXPECT_EQ(v.watchdogChannel, 1);
    EXPECT_EQ(v.checksumType, 0);
    EXPECT_EQ(v.encryption, 1);
    EXPECT_EQ(v.cosInhibitTime, 7);
    EXPECT_EQ(v.alarmInterval, 9);
    EXPECT_EQ(v.parallelKey, (std::array<std::uint8_t, 3>{1, 2, 0x3F}));
    EXPECT_EQ(v.statusTextId, 139u); // "Coin on String"
    EXPECT_EQ(v.Box(StatusBox::Inhibited), 1);
    EXPECT_EQ(v.pollingPriority, 33);
    EXPECT_EQ(v.commsStatus, (std::array<std::uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(v.deckOpenCredit, context.deckOpenCredit ? 5 : 0);

    model.values.watchdogFrequency = 0;
    model.values.watchdogChannel = 5;
    model.values.checksumType = 1;
    model.values.Box(StatusBox::Inhibited) = 0;
    ASSERT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(sim.Field("watchdog"), (std::vector<std::uint8_t>{0x85}));
    // CRC 16 bit sent as 0, encryption 1 as 0 (the library inverts it on the wire).
    EXPECT_EQ(sim.Field("crc-coding"), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(sim.Field("fish"), (std::vector<std::uint8_t>{7, 9}));
    EXPECT_EQ(sim.Field("parallel-key"), (std::vector<std::uint8_t>{1, 2, 0x3F}));
    std::lock_guard lock(sim.Slave().Mutex());
    EXPECT_EQ(sim.Slave().Model().masterInhibit, 1); // ccTalk mode: written, not inhibited
}

// A validator whose communication coding holds bytes outside the two codings the protocol
// knows still answers: its page is read (no coding chosen), a Write with nothing chosen leaves
// the coding as it was, and a coding the user picks is sent.
TEST_F(StatusPage, CodingBytesOutsideTheProtocolDoNotBlockThePage) {
    struct Case {
        std::vector<std::uint8_t> device;
        int picked; // -1: nothing chosen on the page
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {{2, 0}, -1, {2, 0}},
        {{1, 2}, -1, {1, 2}},
        {{0xFF, 0xFF}, -1, {0xFF, 0xFF}},
        {{0x37, 0x9C}, -1, {0x37, 0x9C}},
        {{0x37, 0x9C}, 0, {1, 1}}, // "Checksum 8 bit", not encrypted
        {{0xFF, 0xFF}, 1, {0, 1}}, // "CRC 16 bit"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.device[0]) << "," << int(c.device[1]) << " picked " << c.picked);
        Start("validator", kOnes, kOnes);
        sim.SetField("crc-coding", c.device);
        model = {};
        EXPECT_TRUE(model.ReadFromDevice(context));
        EXPECT_EQ(model.values.checksumType, -1);
        model.values.checksumType = c.picked;
        EXPECT_TRUE(model.WriteToDevice(context));
        EXPECT_EQ(sim.Field("crc-coding"), c.after);
        TearDown();
        session = 0xFF;
    }
}

TEST_F(StatusPage, ShortOrFailedRepliesFailAndKeepValues) {
    Start("validator", kOnes, kOnes);
    model.values.word1 = 0x12345678u;
    sim.Slave().Script(29, {devsim::cctalk::Reply::Ack({1, 2, 3})});
    sim.Slave().Script(63, {devsim::cctalk::Reply::Ack({1, 2})});
    EXPECT_FALSE(model.ReadFromDevice(context));
    EXPECT_EQ(model.values.word1, 0x12345678u); // decoded from the kept word
    EXPECT_EQ(model.values.parallelKey, (std::array<std::uint8_t, 3>{0, 0, 0}));
    sim.FailField("option");
    EXPECT_FALSE(model.WriteToDevice(context));
    EXPECT_GT(Count(38), 0u); // the steps after a failure still run
}

TEST_F(StatusPage, TVariantWithoutAStateIsInconsistentAndKeepsItsBits) {
    Start("validator-t", kOnes, kOnes & ~(1u << 1) & ~(1u << 2)); // Tot 20
    ASSERT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(model.values.operatingMode, kModeTot20);
    model.values.operatingMode = kModeCcTalk;
    model.WriteToDevice(context);
    EXPECT_TRUE(model.inconsistent);
    EXPECT_EQ(FromBe(sim.Field("option2")) & 6u, 0u);
}

TEST(StatusSorter, LastEntryLockedBothWaysAndNoSorterTurnsToCcTalk) {
    PageContext restricted;
    restricted.modelClass = 3;
    StatusValues v;
    v.sorterEntry = 3;
    EXPECT_FALSE(SelectSorterEntry(v, 14, restricted));
    EXPECT_EQ(v.sorterEntry, 3);
    EXPECT_TRUE(SelectSorterEntry(v, 13, restricted)); // "Custom sorter": index 14
    EXPECT_EQ(v.sorterIndex, 14);
    v.sorterEntry = 14;
    v.sorterIndex = 15;
    EXPECT_FALSE(SelectSorterEntry(v, 0, restricted));
    EXPECT_EQ(v.sorterEntry, 14);
    v.operatingMode = kModeValidator;
    v.Box(StatusBox::BinaryOutput) = 1;
    EXPECT_TRUE(SelectSorterEntry(v, 14, restricted));
    EXPECT_EQ(v.operatingMode, kModeCcTalk);
    EXPECT_EQ(v.Box(StatusBox::BinaryOutput), 0);
    EXPECT_EQ(v.Box(StatusBox::Reject2Euro), 1);
    EXPECT_EQ(SorterCodeOfEntry(-1), 15u);
    EXPECT_EQ(SorterCodeOfEntry(14), 0u);
}

// Every simulated model starts with the option words a real device holds (in ccTalk mode where
// the model has it): read and written back without a change, they stay exactly as they were.
TEST_F(StatusPage, SimulatedModelsStartWithWordsAnUnchangedWriteKeeps) {
    for (const devsim::validator::ValidatorPreset& preset : devsim::validator::ValidatorPresets()) {
        SCOPED_TRACE(std::string(preset.name));
        sim.ApplyPreset(preset);
        const std::uint32_t w1 = FromBe(sim.Field("option"));
        const std::uint32_t w2 = FromBe(sim.Field("option2"));
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context = PageContext{};
        context.session = session;
        const Identity id = Identify(session, 2000);
        ASSERT_TRUE(id.Ok());
        ApplyIdentity(context, id);
        context.dutyCycle = 3;
        CQV7StatusModel page;
        ASSERT_TRUE(page.ReadFromDevice(context));
        // A T variant has no ccTalk mode; it leaves the factory counting with its timer.
        EXPECT_EQ(page.values.operatingMode,
                  preset.name == "validator-t" ? kModeTotalizer : kModeCcTalk);
        EXPECT_TRUE(page.WriteToDevice(context));
        EXPECT_FALSE(page.refreshWanted);
        EXPECT_EQ(FromBe(sim.Field("option")), w1) << std::hex << FromBe(sim.Field("option"));
        EXPECT_EQ(FromBe(sim.Field("option2")), w2) << std::hex << FromBe(sim.Field("option2"));
        CCT_EndSession(session);
        session = 0xFF;
    }
}

} // namespace
} // namespace qv4hd

namespace qv4hd {
namespace {

// A click clears what cannot go with it and nothing else.
TEST(StatusClicks, ClearOnlyWhatCannotGoWithTheChoice) {
    using S = StatusBox;
    struct Case {
        const char* name;
        StatusClick click;
        StatusBox box;
        int boxState; // the clicked box's new state
        std::vector<StatusBox> cleared;
        bool enabledCoinCleared;
    };
    const Case cases[] = {
        {"game conduit off", StatusClick::Box, S::GameConduit, 0, {S::FastCoin}, false},
        {"game conduit on", StatusClick::Box, S::GameConduit, 1, {}, false},
        {"input gate off",
         StatusClick::Box,
         S::InputGate,
         0,
         {S::CosFraudAlarm, S::CosBlock},
         false},
        {"confida on", StatusClick::Box, S::Confida, 1, {S::Extended}, false},
        {"extended on", StatusClick::Box, S::Extended, 1, {S::Confida}, false},
        {"ccTalk",
         StatusClick::ModeCcTalk,
         S::Count,
         0,
         {S::CosBlock, S::FraudBlock, S::WatchDog},
         false},
        {"totalizer",
         StatusClick::ModeTotalizer,
         S::Count,
         0,
         {S::BinaryOutput, S::Confida, S::WatchDog},
         false},
        {"multi pulse",
         StatusClick::OutputMultiPulse,
         S::Count,
         0,
         {S::BinaryOutput, S::ReTrigger, S::TessivarLike, S::FastCoin},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusValues v;
        v.boxes.fill(1);
        v.enabledCoin = 5;
        if (c.box != S::Count) {
            v.Box(c.box) = c.boxState;
        }
        ApplyStatusClick(v, c.click, c.box);
        for (std::size_t b = 0; b < kStatusBoxCount; ++b) {
            const bool cleared =
                std::find(c.cleared.begin(), c.cleared.end(), StatusBox(b)) != c.cleared.end();
            const int expected = StatusBox(b) == c.box ? c.boxState : cleared ? 0 : 1;
            EXPECT_EQ(v.Box(StatusBox(b)), expected) << "box " << b;
        }
        EXPECT_EQ(v.enabledCoin, c.enabledCoinCleared ? 0 : 5);
    }
    // A sorter chosen turns "Binary output" on with the validator mode; other key modes drop it.
    StatusValues v;
    v.sorterIndex = 2;
    ApplyStatusClick(v, StatusClick::ModeValidator);
    EXPECT_EQ(v.Box(S::BinaryOutput), 1);
    ApplyStatusClick(v, StatusClick::KeyModeOther);
    EXPECT_EQ(v.sorterIndex, 0);
}

} // namespace
} // namespace qv4hd
