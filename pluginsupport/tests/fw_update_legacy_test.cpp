// The legacy byte-echo bootloader end to end: engine, serial layer, pseudo-terminal, simulator.
#include "fw_test_profiles.h"
#include "fw_update_fixture.h"

#include "bootloader/legacy_bootloader.h"

#include <memory>

using namespace fwtest;
using devsim::LegacyBootloaderOptions;
using fwtest::kKeySystemFwProfile;
using fwtest::kKeySystemLegacyPort;

namespace {

// The key-system settings with short read time-outs, for a device that stays silent.
constexpr pluginsupport::FwPortSetup kQuickTimeouts{0, 20, 0, 60};

// Each test builds its simulator first; every Update then opens its own port on COM3 and drives
// the legacy kind with the key-system profile.
class LegacyUpdate : public ::testing::Test {
protected:
    // The old simulator is destroyed before the new one is made, so two simulators never hold
    // "COM3" at once.
    void Sim(LegacyBootloaderOptions options = {}) {
        sim.reset();
        sim = std::make_unique<devsim::LegacyBootloaderSim>(ports, "COM3", options);
    }
    UpdateRun Update(const pluginsupport::FwPortSetup& setup = kKeySystemLegacyPort) {
        return RunUpdate(text, CFWUpdate::kLegacy, kKeySystemFwProfile, setup);
    }
    // The start address matches the 0x0400 that the fixture's text is built at. The streamed
    // Errors().front() is evaluated only when the check fails, that is, when the list is not
    // empty.
    void ExpectFlashed() {
        std::uint32_t start = 0;
        EXPECT_EQ(sim->FlashedImage(&start), image);
        EXPECT_EQ(start, 0x0400u);
        EXPECT_TRUE(sim->WaitExited(2000));
        EXPECT_TRUE(sim->Errors().empty()) << sim->Errors().front();
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::LegacyBootloaderSim> sim;
    // 97 bytes in 32-byte records gives 32 + 32 + 32 + 1, so four blocks.
    std::vector<std::uint8_t> image = Pattern(97);
    // Blocks of 32, 32, 32 and a last block of one byte (sent without a data-byte command).
    std::string text = MakeS19(image, 0x0400, 32);
};

} // namespace

TEST_F(LegacyUpdate, SendsTheImageAndLeaves) {
    Sim();
    EXPECT_EQ(Update().result, 61264u);
    ExpectFlashed();
    EXPECT_EQ(sim->Passes(), 1);
    // Each 32-byte block takes 31 data-byte commands and the 1-byte block takes none: 3 * 31 = 93.
    EXPECT_EQ(sim->Executed(bootloader::kLegacyBlockStart), 4);
    EXPECT_EQ(sim->Executed(bootloader::kLegacyDataByte), 3 * 31);
    EXPECT_EQ(sim->Executed(bootloader::kLegacyBlockEnd), 4);
    EXPECT_EQ(sim->Device().LineBaud(), 9600u);
}

TEST_F(LegacyUpdate, WrongUnlockAnswerFailsAtOnce) {
    LegacyBootloaderOptions options;
    // With this unlock answer the engine gives up after one attempt instead of retrying.
    options.unlockAnswer = 3;
    Sim(options);
    EXPECT_EQ(Update().result, 61267u);
    EXPECT_EQ(sim->UnlockAttempts(), 1);
}

TEST_F(LegacyUpdate, SilentDeviceCannotBeUnlocked) {
    LegacyBootloaderOptions options;
    options.silent = true;
    Sim(options);
    // The short read time-outs keep the five unanswered unlock attempts quick.
    EXPECT_EQ(Update(kQuickTimeouts).result, 61267u);
    // Five attempts, each starting with its synchronising byte.
    EXPECT_EQ(sim->Device().HostBytes(), std::vector<std::uint8_t>(5, 0x00));
}

TEST_F(LegacyUpdate, FailedBlockRestartsTheImage) {
    LegacyBootloaderOptions options;
    // Block 3 fails on the first pass only, so the engine sends the whole image again and the
    // second pass succeeds.
    options.failBlock = 3;
    options.failPasses = 1;
    Sim(options);
    EXPECT_EQ(Update().result, 61264u);
    EXPECT_EQ(sim->Passes(), 2);
    ExpectFlashed();
}

TEST_F(LegacyUpdate, FivePassesAtMost) {
    LegacyBootloaderOptions options;
    options.failBlock = 3;
    // A failure on every pass stops the engine at kLegacyPasses passes, and the device is never
    // finished.
    options.failPasses = 99;
    Sim(options);
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_EQ(sim->Passes(), CFWUpdate::kLegacyPasses);
    EXPECT_FALSE(sim->Finished());
}

TEST_F(LegacyUpdate, RefusedFinish) {
    LegacyBootloaderOptions options;
    options.refuseFinish = true;
    Sim(options);
    EXPECT_EQ(Update().result, 61270u);
    EXPECT_FALSE(sim->Exited());
}

TEST_F(LegacyUpdate, ImageThatCannotBeSentWholeIsAFailure) {
    // The empty record in the middle ends the parser's iteration after 20 bytes, so the engine can
    // never send the whole image.
    text = RecordLine('1', 0x0400, image.data(), 20) + RecordLine('1', 0x0414, nullptr, 0) +
           RecordLine('1', 0x0414, image.data() + 20, 20);
    Sim();
    EXPECT_EQ(Update().result, 61269u);
    EXPECT_FALSE(sim->Finished());
    EXPECT_EQ(sim->Passes(), 1); // the same image would fail again: no restart

    // Text with bare line feeds is refused by the parser, which gives the same result as in the
    // framed test.
    text = "S1070000AABBCCDD00\nS1070004AABBCCDD00\n";
    EXPECT_EQ(Update().result, 61272u);
}
