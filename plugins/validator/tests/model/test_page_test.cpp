// The Test page's model through Serilon and the real serial layer against the validator
// simulator: the read sequence, exact reply lengths, the reference write rules, the bytes of the
// output and solenoid tests, opto lamps, self-check texts and the event tooltips.
#include <gtest/gtest.h>

#include "model/EventTips.h"
#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "model/TestModel.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port number handed to CCT_StartSession; Start puts the simulator on "COM3", and both must name
// the same port for the session to reach it.
constexpr std::uint8_t kCom3 = 2;

// Texts by id as "<id>", so a test sees which string was used; a text that takes a number
// shows where it goes.
std::string IdText(std::uint32_t id) {
    // Only kIdsTube carries a " %1" placeholder, so a text SelfCheckText fills with a number shows
    // it after the id, as "<482 6>" in the cases below; any other id comes back bare, 137 as
    // "<137>".
    return "<" + std::to_string(id) + (id == kIdsTube ? " %1>" : ">");
}
// Gives the name EventTip puts after " : ", so channel 5 reads "coin5" in the tips below.
std::string CoinName(int channel) {
    return "coin" + std::to_string(channel);
}

TEST(TestPageRules, OptoLampsPerModelClass) {
    constexpr Led G = Led::Good, R = Led::Bad;
    const struct {
        std::uint8_t bits, modelClass;
        Led high, low;
    } cases[] = {
        {0x00, kClassProfessional, G, G}, {0x01, kClassProfessional, G, R},
        {0x02, kClassFull, R, G},         {0x03, kClassRestricted, R, R},
        {0xFC, kClassProfessional, G, G}, {0x00, kClassChangeGiver, G, G},
        {0x01, kClassChangeGiver, R, G},  {0x80, kClassChangeGiver, G, R},
        {0x02, kClassChangeGiver, G, R},  {0xFF, kClassChangeGiver, R, R},
    };
    // For the professional, full and restricted classes the cases tie bit 0 to the low lamp and
    // bit 1 to the high one, and the other six bits change nothing (0xFC leaves both green); for
    // the change giver bit 0 turns the high lamp bad, and bits 1 and 7 each turn the low one bad.
    for (const auto& c : cases) {
        const OptoLeds leds = OptoLedsFor(c.bits, c.modelClass);
        EXPECT_EQ(leds.high, c.high) << int(c.bits) << " class " << int(c.modelClass);
        EXPECT_EQ(leds.low, c.low) << int(c.bits) << " class " << int(c.modelClass);
    }
}

TEST(TestPageRules, SelfCheckTextsAndCoilMarks) {
    const struct {
        std::uint8_t code, detail, modelClass;
        const char* text;
    } cases[] = {
        {0, 0xFF, kClassFull, "<137>"},
        {1, 0, kClassFull, "<158>"},
        {2, 0x05, kClassFull, "<172> <150> <151>"},
        {2, 0x7F, kClassFull, "<172> <150> <152> <151> <153> <155> <154> <240>"},
        {3, 0x07, kClassFull, "<173> <176> <175> <258>"},
        {3, 0x83, kClassChangeGiver, "<173> <480> <481> <482 6>"},
        {6, 0x05, kClassFull, "<174> 1 3"},
        {4, 0xFF, kClassFull, ""},
        {5, 0, kClassFull, ""},
        {7, 0, kClassFull, ""},
    };
    // Code 0 gives its text even with detail 0xFF; codes 2 and 3 put one id per set detail bit
    // after their heading, 0x05 adding two and 0x7F seven; code 6 prints the set bits counted from
    // 1, so 0x05 gives "1 3"; codes 4, 5 and 7 give an empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(SelfCheckText(c.code, c.detail, c.modelClass, IdText), c.text) << int(c.code);
    }
    // Columns A-B, C-D, E, F, G, H, I.
    EXPECT_EQ(CoilFaultColumns(2, 0x05),
              (std::array<bool, 7>{true, true, false, false, false, false, false}));
    // 0x05 marks the first two columns and 0x78, four bits, the last four; with code 3 no column
    // is marked even when every detail bit is set.
    EXPECT_EQ(CoilFaultColumns(2, 0x78),
              (std::array<bool, 7>{false, false, false, true, true, true, true}));
    EXPECT_EQ(CoilFaultColumns(3, 0xFF), (std::array<bool, 7>{}));
}

TEST(TestPageRules, EventTooltips) {
    // The cases show the form chosen by the first argument: with a non-zero second argument, 1
    // gives id 163 and the coin's name, 2 gives id 205 alone; with a zero second argument, 2 turns
    // the third into text by EventErrorTextId while 1 gives id 212 for code 254; a first argument
    // of 0 gives an empty tip.
    EXPECT_EQ(EventTip(1, 0, 254, IdText, CoinName), "<212>");
    EXPECT_EQ(EventTip(2, 0, 254, IdText, CoinName), "<228>");
    EXPECT_EQ(EventTip(2, 0, 130, IdText, CoinName), "<215> : coin3");
    EXPECT_EQ(EventTip(1, 5, 2, IdText, CoinName), "<163> : coin5");
    EXPECT_EQ(EventTip(2, 5, 2, IdText, CoinName), "<205>");
    EXPECT_EQ(EventTip(0, 5, 2, IdText, CoinName), "");
    const struct {
        std::uint8_t code;
        std::uint32_t id;
    } codes[] = {{1, 214},   {2, 215},   {3, 216},   {4, 140},   {5, 217},   {6, 218},   {7, 219},
                 {8, 220},   {9, 140},   {11, 221},  {12, 140},  {13, 277},  {14, 222},  {15, 223},
                 {16, 278},  {17, 224},  {18, 140},  {20, 225},  {23, 226},  {24, 257},  {25, 227},
                 {26, 279},  {27, 140},  {127, 140}, {128, 215}, {159, 215}, {160, 140}, {253, 140},
                 {254, 228}, {255, 140}, {0, 140}};
    // Each code missing from the table gets 140, whether in a gap (4, 9, 12) or past the ends (0,
    // 255); 128 and 159 bound a range that all shares 215, and 160 already falls back to 140.
    for (const auto& c : codes) {
        EXPECT_EQ(EventErrorTextId(c.code), c.id) << int(c.code);
    }
    // Code 130 gave coin3 and 159 gives coin32, so across 128..159 the coin number is the code
    // less 127.
    EXPECT_EQ(EventTip(2, 0, 159, IdText, CoinName), "<215> : coin32");
}

TEST(TestPageRules, OutputMaskIgnoresTheEighthBox) {
    // Only the first seven boxes count, as bits 0 to 6: boxes 1, 3 and 7 give 0x01 + 0x04 + 0x40 =
    // 0x45, and the eighth box alone gives 0.
    EXPECT_EQ(OutputMask({true, false, true, false, false, false, true, true}), 0x45);
    EXPECT_EQ(OutputMask({false, false, false, false, false, false, false, true}), 0);
}

class TestPageDevice : public ::testing::Test {
protected:
    // Each device test here calls this first: it puts the named preset's simulator on the port,
    // opens the session and copies it, with the model class, into the context the model's calls
    // take.
    void Start(const char* preset, std::uint8_t modelClass) {
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
        context.modelClass = modelClass;
    }
    void TearDown() override {
        // 0xFF is the value session starts with, so a fixture whose Start never ran ends no
        // session.
        if (session != 0xFF) {
            CCT_EndSession(session);
        }
    }
    // The argument is bound by reference before the lock is taken, but the copy returned is made
    // while the simulator's mutex is held, so its thread cannot change the vector in the middle of
    // the copy.
    template <class T> T Locked(const T& value) {
        std::lock_guard lock(sim->Slave().Mutex());
        return value;
    }
    // Changes what the simulator answers; its thread reads the state under this lock.
    template <class F> void Change(F change) {
        std::lock_guard lock(sim->Slave().Mutex());
        change(sim->State());
    }

    // Declared before sim, so it is built first and destroyed after the simulator that registers
    // its port in it.
    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::validator::ValidatorSim> sim;
    std::uint8_t session = 0xFF;
    // Filled by Start and passed to the model's reads and writes; ReferenceWritesPerModelClass
    // changes its modelClass between passes on the same session.
    PageContext context;
    CTestModel model;
};

// Fourteen bytes that read back as seven 16-bit values, high byte first: 0x01, 0x02 give 0x0102
// and 0xFF, 0xFE give 0xFFFE.
const std::vector<std::uint8_t> kWords{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                       0x08, 0x09, 0x0A, 0x0B, 0x0C, 0xFF, 0xFE};

TEST_F(TestPageDevice, ReadTakesEveryValue) {
    Start("validator", kClassProfessional);
    sim->SetField("reference", kWords);
    sim->SetField("rest", std::vector<std::uint8_t>(14, 0x10));
    sim->InsertCoin(5, 2);
    sim->RejectCoin(254);
    sim->SetOptoStates(0x01);
    sim->SetSelfCheck(2, 0x05);
    Change([](auto& state) { state.romChecksum = {1, 0xAA, 0xBB, 0xCC, 0xDD}; });

    ASSERT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(model.reference,
              (SensorValues{0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0xFFFE}));
    EXPECT_EQ(model.current[0], 0x1010); // the first read, no drift yet
    // The leading 2 matches the two events put in, and the newest pair comes first: the reject (0,
    // 254) ahead of the coin (5, 2), with the rest of the eleven bytes zero.
    EXPECT_EQ(model.events, (EventBuffer{2, 0, 254, 5, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(model.counters, (Counters{2, 1, 1, 0}));
    // Opto bit 0 on a professional validator turns the low lamp bad and leaves the high one good,
    // as in the OptoLampsPerModelClass table.
    EXPECT_EQ(model.optos.low, Led::Bad);
    EXPECT_EQ(model.optos.high, Led::Good);
    // A checksum reply led by 1 lights Bad here, while the one led by 0 in
    // ReplyLengthsOfEventsAndSelfCheck lights Good.
    EXPECT_EQ(model.checksumLed, Led::Bad);
    EXPECT_EQ(model.romChecksum[4], 0xDD);
    EXPECT_EQ(model.selfCheckLed, Led::Bad);
    EXPECT_EQ(model.faultCode, 2);
    EXPECT_EQ(model.faultDetail, 0x05);
}

TEST_F(TestPageDevice, RefusedOrShortSensorRepliesLeave65535AndNothingIsWrittenBack) {
    Start("validator", kClassProfessional);
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "13 bytes");
        sim->SetField("reference", kWords);
        if (refuse) {
            sim->FailField("reference");
        } else {
            // One byte short of the fourteen a full reference reply holds.
            sim->SetField("reference", std::vector<std::uint8_t>(13, 1));
        }
        // Seven is put in first so the loop below proves the failed read overwrote every value
        // rather than leaving them alone.
        model.reference.fill(7);
        EXPECT_FALSE(model.ReadFromDevice(context));
        for (std::uint16_t v : model.reference) {
            EXPECT_EQ(v, kUnreadSensor);
        }
        // Writing seven 65535 values high byte first would send fourteen 0xFF bytes; the write is
        // refused while the values are unread, so the device's reference never becomes that.
        EXPECT_FALSE(model.WriteToDevice(context));
        // Clears the refusal before the next pass sets the words again.
        sim->FailField("reference", false);
        EXPECT_NE(sim->Field("reference"), std::vector<std::uint8_t>(14, 0xFF));
    }
}

TEST_F(TestPageDevice, ReplyLengthsOfEventsAndSelfCheck) {
    Start("validator-full", kClassFull);
    sim->InsertCoin(3, 1);
    ASSERT_TRUE(ReadEvents(session, model.events));
    const EventBuffer before = model.events;
    // The event buffer holds eleven bytes, so a reply one byte short or one byte long is refused
    // and the buffer keeps the earlier read.
    for (std::size_t length : {10u, 12u}) {
        Change([&](auto& state) { state.eventsReply = std::vector<std::uint8_t>(length, 9); });
        EXPECT_FALSE(ReadEvents(session, model.events)) << length;
        EXPECT_EQ(model.events, before);
    }
    const struct {
        std::vector<std::uint8_t> reply;
        bool ok;
        std::uint8_t code, detail;
    } selfChecks[] = {
        {{3}, true, 3, 0}, {{2, 5, 9}, true, 2, 5}, {{0, 0}, true, 0, 0}, {{}, false, 0, 0}};
    for (const auto& c : selfChecks) {
        Change([&](auto& state) { state.selfCheckReply = c.reply; });
        // The first two reply bytes are code and detail: one byte gives detail 0, a third byte is
        // ignored, and an empty reply fails and turns the lamp off.
        EXPECT_EQ(model.RunSelfCheck(session), c.ok) << c.reply.size();
        if (c.ok) {
            EXPECT_EQ(model.faultCode, c.code);
            EXPECT_EQ(model.faultDetail, c.detail);
        } else {
            EXPECT_EQ(model.selfCheckLed, Led::Off);
        }
    }
    Change([](auto& state) { state.romChecksum = {0, 1, 2, 3, 4}; });
    EXPECT_TRUE(model.ReadChecksum(session));
    // A reply led by 0 lights the checksum lamp Good; a refused read turns it off rather than
    // leaving the last colour.
    EXPECT_EQ(model.checksumLed, Led::Good);
    sim->FailField("rom-checksum");
    EXPECT_FALSE(model.ReadChecksum(session));
    EXPECT_EQ(model.checksumLed, Led::Off);
}

TEST_F(TestPageDevice, ReferenceWritesPerModelClass) {
    Start("validator", kClassProfessional);
    sim->SetField("reference", kWords);
    sim->SetField("rest", std::vector<std::uint8_t>(14, 0x20));
    const struct {
        std::uint8_t modelClass;
        bool writeSends, updateSends;
    } cases[] = {{kClassProfessional, true, true},
                 {kClassFull, false, false},
                 {kClassRestricted, false, false},
                 {kClassChangeGiver, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modelClass));
        context.modelClass = c.modelClass;
        ASSERT_TRUE(model.ReadFromDevice(context));
        // Emptied so that a size of 0 afterwards shows that nothing was sent.
        sim->SetField("reference", {});
        model.reference[0] = 0x4243;
        EXPECT_TRUE(model.WriteToDevice(context));
        const auto written = sim->Field("reference");
        EXPECT_EQ(written.size(), c.writeSends ? 14u : 0u);
        if (c.writeSends) {
            // 0x4243 goes out high byte first, 0x42 then 0x43.
            EXPECT_EQ(written[0], 0x42);
            EXPECT_EQ(written[1], 0x43);
        }
        sim->SetField("reference", {});
        EXPECT_TRUE(model.UpdateReferences(context));
        // Every class copies the current values into the reference, whether or not it sends them.
        EXPECT_EQ(model.reference, model.current);
        EXPECT_EQ(sim->Field("reference").size(), c.updateSends ? 14u : 0u);
        // Puts the words back so the next class's read succeeds.
        sim->SetField("reference", kWords);
    }
}

TEST_F(TestPageDevice, OutputAndSolenoidBytesOnTheWire) {
    Start("validator", kClassProfessional);
    const struct {
        std::uint8_t modelClass;
        int choice;
        std::uint8_t sent;
    } solenoids[] = {
        {kClassProfessional, 0, 0x01}, {kClassProfessional, 1, 0x02}, {kClassFull, 2, 0x04},
        {kClassRestricted, 3, 0x08},   {kClassFull, 4, 0x00},         {kClassChangeGiver, 0, 0},
        {kClassChangeGiver, 1, 1},     {kClassChangeGiver, 3, 3},     {kClassChangeGiver, 4, 4},
    };
    std::vector<std::uint8_t> expected;
    // Outside the change giver, choices 0 to 3 send one bit each (1 << choice) and choice 4 sends
    // 0; the change giver sends the choice number itself.
    for (const auto& c : solenoids) {
        ASSERT_TRUE(TestSolenoids(session, SolenoidByte(c.choice, c.modelClass)));
        expected.push_back(c.sent);
    }
    EXPECT_EQ(Locked(sim->State().solenoidTests), expected);

    ASSERT_TRUE(TestOutputs(session, OutputTest::Pulse, 0x45));
    ASSERT_TRUE(TestOutputs(session, OutputTest::Latch, 0x7F));
    // A pulse test lands only among the output line tests and a latch test only among the latch
    // tests, each with its own mask.
    EXPECT_EQ(Locked(sim->State().outputLineTests), std::vector<std::uint8_t>{0x45});
    EXPECT_EQ(Locked(sim->State().latchTests), std::vector<std::uint8_t>{0x7F});
}

TEST_F(TestPageDevice, IdleValuesDriftAndCountersStopAtTheFirstFailure) {
    Start("validator", kClassProfessional);
    sim->SetField("rest", std::vector<std::uint8_t>(14, 0));
    SensorValues first{}, second{};
    ASSERT_TRUE(ReadIdleValues(session, first));
    ASSERT_TRUE(ReadIdleValues(session, second));
    // The simulator drifts its idle values, so two reads in a row differ even with every rest byte
    // 0.
    EXPECT_NE(first, second);
    sim->InsertCoin(1, 1);
    sim->Unplug();
    Counters counters{9, 9, 9, 9};
    EXPECT_FALSE(ReadCounters(session, counters, true));
    // A failed read leaves the counters as they were passed in.
    EXPECT_EQ(counters, (Counters{9, 9, 9, 9}));
    sim->Replug();
    EXPECT_TRUE(ReadCounters(session, counters, true));
    // After replugging, the coin put in while unplugged is counted.
    EXPECT_EQ(counters, (Counters{1, 1, 0, 0}));
}

} // namespace
} // namespace qv4hd
