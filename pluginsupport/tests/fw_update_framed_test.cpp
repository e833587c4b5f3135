// The framed bootloader protocol end to end: engine, serial layer, pseudo-terminal, simulator.
#include "fw_test_profiles.h"
#include "fw_update_fixture.h"

#include "bootloader/framed_bootloader.h"

#include <memory>

using namespace fwtest;
using devsim::FramedBootloaderOptions;
using devsim::FrameFault;
using devsim::ReplyFault;
using fwtest::kKeySystemFramedPort;
using fwtest::kKeySystemFwProfile;
using fwtest::kValidatorFramedPort;
using fwtest::kValidatorFwProfile;
namespace bl = bootloader;

namespace {

FramedBootloaderOptions Faulty(const FrameFault& fault) {
    FramedBootloaderOptions options;
    options.faults = {fault};
    return options;
}

class FramedUpdate : public ::testing::Test {
protected:
    void Sim(FramedBootloaderOptions options = {}) {
        sim.reset();
        sim = std::make_unique<devsim::FramedBootloaderSim>(ports, "COM3", options);
    }
    UpdateRun Update(const pluginsupport::FwUpdateProfile& profile = kKeySystemFwProfile,
                     const pluginsupport::FwPortSetup& setup = kKeySystemFramedPort) {
        return RunUpdate(text, CFWUpdate::kFramed, profile, setup);
    }
    void ExpectFlashed() {
        std::uint32_t start = 0;
        EXPECT_EQ(sim->FlashedImage(&start), image);
        EXPECT_EQ(start, 0x1200u);
        EXPECT_TRUE(sim->Exited());
        EXPECT_TRUE(sim->Errors().empty()) << sim->Errors().front();
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::FramedBootloaderSim> sim;
    std::vector<std::uint8_t> image = Pattern(150);
    // Records of 40 bytes: blocks of 32 and 8, so a block never joins two records.
    std::string text = MakeS19(image, 0x1200, 40);
};

} // namespace

TEST_F(FramedUpdate, SendsTheImageAndLeavesTheBootloader) {
    Sim();
    const auto run = Update();
    EXPECT_EQ(run.result, 61264u);
    EXPECT_FALSE(run.echoOn);
    ExpectFlashed();
    EXPECT_EQ(sim->StartAddress(), 0x1200);
    EXPECT_EQ(sim->StartTotal(), 150);
    EXPECT_EQ(sim->FramesOf(bl::kCmdData), 7); // 3 records of 32 + 8, one of 30
    EXPECT_EQ(sim->Device().LineBaud(), 115200u);
}

TEST_F(FramedUpdate, ValidatorSettingsAndMessages) {
    Sim();
    EXPECT_EQ(Update(kValidatorFwProfile, kValidatorFramedPort).result, 263u);
    ExpectFlashed();
    EXPECT_EQ(sim->Device().LineBaud(), 38400u);
}

TEST_F(FramedUpdate, FrameLayoutOnTheWire) {
    Sim();
    CRS232Handler port;
    OpenPort(port, kKeySystemFramedPort);
    CFWUpdate engine(kKeySystemFwProfile);
    engine.SetSerialHandler(&port);
    const std::uint8_t probe[2] = {0x80, 0x27};
    EXPECT_TRUE(engine.SendFrame(probe, 2, 1, false));
    EXPECT_EQ(sim->Device().HostBytes(), (std::vector<std::uint8_t>{0x80, 0x27, 0xA7, 0x27}));
    // A = 80+2A+00+12+34+01+55 = 46; B = 80+AA+AA+BC+F0+F1+46 = 4B7, so B7.
    sim->Device().ClearTranscript();
    const std::uint8_t data[7] = {0x80, 0x2A, 0x00, 0x12, 0x34, 0x01, 0x55};
    engine.SendFrame(data, 7, 1, false); // refused: no start frame came first
    const auto sent = sim->Device().HostBytes();
    ASSERT_GE(sent.size(), 9u);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 9),
              (std::vector<std::uint8_t>{0x80, 0x2A, 0x00, 0x12, 0x34, 0x01, 0x55, 0x46, 0xB7}));
}

TEST_F(FramedUpdate, EchoingLineIsDetectedAndEveryEchoChecked) {
    FramedBootloaderOptions options;
    options.echoLine = true;
    Sim(options);
    const auto run = Update();
    EXPECT_EQ(run.result, 61264u);
    EXPECT_TRUE(run.echoOn);
    ExpectFlashed();
}

TEST_F(FramedUpdate, DamagedEchoFailsTheFrameWithoutRetry) {
    FramedBootloaderOptions options;
    options.echoLine = true;
    // Frames: probe, enter, start, then the data frames: the 6th frame is the third block.
    options.corruptEchoOfFrame = 6;
    Sim(options);
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_EQ(sim->FramesOf(bl::kCmdData), 3);
    EXPECT_EQ(sim->FramesOf(bl::kCmdEnd), 0);
}

TEST_F(FramedUpdate, DataFrameRefusedSixTimesEndsTheUpdate) {
    Sim(Faulty({bl::kCmdData, 3, 6, ReplyFault::Refuse}));
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_EQ(sim->FramesOf(bl::kCmdData), 2 + 6);
    EXPECT_EQ(sim->FramesOf(bl::kCmdEnd), 0);
    EXPECT_FALSE(sim->Exited());

    Sim(Faulty({bl::kCmdData, 3, 6, ReplyFault::Refuse}));
    EXPECT_EQ(Update(kValidatorFwProfile, kValidatorFramedPort).result, 262u);
}

std::string FaultName(const ::testing::TestParamInfo<ReplyFault>& info) {
    static const char* const names[] = {"Refuse", "BadCheckByte", "WrongAddress", "Silence",
                                        "Short"};
    return names[static_cast<int>(info.param)];
}

// Five faulty answers to one frame, then a good one: the frame goes through. Every try counts
// here, so the port waits up to 2 s for an answer instead of the plug-in's 500 ms: a simulator
// held up that long on a loaded machine would cost a try (or let its late answer spoil the
// next one) and end the update. A real bootloader answers in time whatever the host's load;
// only the short answers are waited out.
constexpr pluginsupport::FwPortSetup kPatientFramedPort{kKeySystemFramedPort.baudIndex,
                                                        kKeySystemFramedPort.readInterval,
                                                        kKeySystemFramedPort.readMultiplier, 2000};

class FramedRetry : public FramedUpdate, public ::testing::WithParamInterface<ReplyFault> {};

TEST_P(FramedRetry, FaultyAnswersAreRetriedUpToSixTries) {
    Sim(Faulty({bl::kCmdData, 2, 5, GetParam()}));
    EXPECT_EQ(Update(kKeySystemFwProfile, kPatientFramedPort).result, 61264u);
    ExpectFlashed();
    EXPECT_EQ(sim->FramesOf(bl::kCmdData), 7 + 5);
}

INSTANTIATE_TEST_SUITE_P(Faults, FramedRetry,
                         ::testing::Values(ReplyFault::Refuse, ReplyFault::BadCheckByte,
                                           ReplyFault::WrongAddress, ReplyFault::Short),
                         FaultName);

// Six faulty answers end the update with the result of the step, in either plug-in's table.
struct StepCase {
    std::uint8_t command;
    ReplyFault fault;
    bool validator;
    std::uint32_t result;
};

class FramedStep : public FramedUpdate, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FramedStep, EachStepHasItsResult) {
    const StepCase& c = GetParam();
    Sim(Faulty({c.command, 1, -1, c.fault}));
    const auto run = c.validator ? Update(kValidatorFwProfile, kValidatorFramedPort) : Update();
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(sim->FramesOf(c.command), CFWUpdate::kFrameTries);
    if (c.command != bl::kCmdExit) {
        EXPECT_FALSE(sim->Exited());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FramedStep,
    ::testing::Values(StepCase{bl::kCmdStart, ReplyFault::BadCheckByte, false, 61268},
                      StepCase{bl::kCmdData, ReplyFault::WrongAddress, true, 262},
                      StepCase{bl::kCmdEnd, ReplyFault::Refuse, false, 61270},
                      StepCase{bl::kCmdEnd, ReplyFault::Silence, true, 265},
                      StepCase{bl::kCmdExit, ReplyFault::Short, false, 61275},
                      StepCase{bl::kCmdExit, ReplyFault::Refuse, true, 264}),
    [](const auto& info) { return "Result" + std::to_string(info.param.result); });

TEST_F(FramedUpdate, ProbeRepeatsUntilTheDeviceAnswers) {
    FramedBootloaderOptions options;
    options.silentFrames = 3; // switched off for the first probes
    Sim(options);
    EXPECT_EQ(Update().result, 61264u);
    EXPECT_EQ(sim->FramesOf(bl::kCmdProbe), 3 + 1 + 1);
    ExpectFlashed();
}

TEST_F(FramedUpdate, ImageOfOnlyFFSendsZeroEndSums) {
    image.assign(70, 0xFF);
    text = MakeS19(image, 0x1200, 32);
    Sim();
    EXPECT_EQ(Update().result, 61264u);
    EXPECT_EQ(sim->EndSums(), (std::vector<std::uint8_t>{0, 0}));
    ExpectFlashed();
}

TEST_F(FramedUpdate, ImageThatCannotBeSentWholeIsAFailure) {
    // A record without data in the middle ends the parser's iteration early.
    text = RecordLine('1', 0x1200, image.data(), 40) + RecordLine('1', 0x1228, nullptr, 0) +
           RecordLine('1', 0x1228, image.data() + 40, 40) + RecordLine('9', 0, nullptr, 0);
    Sim();
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_EQ(sim->FramesOf(bl::kCmdData), 2);
    EXPECT_EQ(sim->FramesOf(bl::kCmdEnd), 0);
    EXPECT_FALSE(sim->Exited());

    // No data at all after the start.
    text = RecordLine('1', 0x1200, nullptr, 0) + RecordLine('9', 0, nullptr, 0);
    Sim();
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_EQ(sim->FramesOf(bl::kCmdEnd), 0);
}

namespace {

// A parser that accepts the image but cannot size it.
class UnsizedParser : public CS19Parser {
public:
    bool GetImageInfo(std::uint32_t&, std::uint32_t&) override { return false; }
};

} // namespace

TEST_F(FramedUpdate, ImagesTheParserRefuses) {
    Sim();
    EXPECT_EQ(RunUpdate("", CFWUpdate::kFramed, kKeySystemFwProfile, kKeySystemFramedPort).result,
              61272u);
    text = "S1070000AABBCCDD00\nS1070004AABBCCDD00\n"; // line feeds alone
    EXPECT_EQ(Update().result, 61272u);
    EXPECT_EQ(Update(kValidatorFwProfile, kValidatorFramedPort).result, 259u);
    text = MakeS19(image, 0x1200, 40);
    UnsizedParser unsized;
    EXPECT_EQ(
        RunUpdate(text, CFWUpdate::kFramed, kKeySystemFwProfile, kKeySystemFramedPort, &unsized)
            .result,
        61273u);
    EXPECT_EQ(sim->Device().HostBytes().size(), 0u); // nothing was sent
}

// The two 10-second windows, measured on the steady clock.
TEST_F(FramedUpdate, SilentDeviceEndsTheEchoTestAfterTenSeconds) {
    FramedBootloaderOptions options;
    options.silent = true;
    Sim(options);
    const auto run = Update();
    EXPECT_EQ(run.result, 61422u);
    EXPECT_GT(run.elapsed, CFWUpdate::kBootWindow);
    EXPECT_LT(run.elapsed, CFWUpdate::kBootWindow + std::chrono::seconds(3));
}

TEST_F(FramedUpdate, RefusedEnterEndsAfterTenSeconds) {
    Sim(Faulty({bl::kCmdProbe, 2, -1, ReplyFault::Refuse}));
    const auto run = Update(kValidatorFwProfile, kValidatorFramedPort);
    EXPECT_EQ(run.result, 267u);
    EXPECT_GT(run.elapsed, CFWUpdate::kBootWindow);
    EXPECT_LT(run.elapsed, CFWUpdate::kBootWindow + std::chrono::seconds(3));
    EXPECT_EQ(sim->FramesOf(bl::kCmdStart), 0);
}

TEST_F(FramedUpdate, DestroyingTheEngineStopsItsWorker) {
    FramedBootloaderOptions options;
    options.silent = true;
    Sim(options);
    CRS232Handler port;
    OpenPort(port, kKeySystemFramedPort);
    CS19Parser parser;
    std::chrono::steady_clock::duration destruction{};
    {
        auto engine = std::make_unique<CFWUpdate>(kKeySystemFwProfile);
        Configure(*engine, CFWUpdate::kFramed, port, parser, text);
        ASSERT_TRUE(engine->Start());
        EXPECT_FALSE(engine->Start());                     // an engine runs once
        ASSERT_TRUE(sim->Device().WaitHostBytes(8, 2000)); // probing
        const auto t0 = std::chrono::steady_clock::now();
        engine.reset();
        destruction = std::chrono::steady_clock::now() - t0;
    }
    // It did not sit out the echo test's window.
    EXPECT_LT(destruction, CFWUpdate::kBootWindow / 2);
}
