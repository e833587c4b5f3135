// The simulator harness: links, transcript, faults and a prompt stop, seen through the real
// serial port.
#include "harness/fault_line.h"
#include "harness/pty_device.h"
#include "harness/restarting_device.h"
#include "port_exchange.h"

#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using devsim::PortsDirectory;
using devsim::PtyDevice;
using platform::SerialPort;

class PtyDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port.Open("COM5")) << port.LastError(); }

    // Sends `request` and returns the device's whole reply to it (empty when it says nothing).
    Bytes Exchange(const Bytes& request) {
        return devsim_test::WholeReply(port, request, ports.Path());
    }

    void Echo() {
        device.Start([](PtyDevice& dev, const std::uint8_t* d, std::size_t n) { dev.Send(d, n); });
    }

    PortsDirectory ports;
    PtyDevice device{ports, "COM5"};
    SerialPort port;
};

TEST_F(PtyDeviceTest, OneShotFaultsChangeOnlyTheNextReply) {
    Echo();
    struct Case {
        const char* what;
        void (*set)(devsim::Faults&);
        Bytes expected;
    };
    const Case cases[] = {
        {"drop", [](devsim::Faults& f) { f.dropBytes = 2; }, {1, 2}},
        {"corrupt", [](devsim::Faults& f) { f.corruptIndex = 1; }, {1, 0xFD, 3, 4}},
        {"noise", [](devsim::Faults& f) { f.noiseBefore = {0xAA}; }, {0xAA, 1, 2, 3, 4}},
        {"corrupt outside", [](devsim::Faults& f) { f.corruptIndex = 9; }, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> lock(device.Mutex());
            c.set(device.GetFaults());
        }
        EXPECT_EQ(Exchange({1, 2, 3, 4}), c.expected) << c.what;
        EXPECT_EQ(Exchange({1, 2, 3, 4}), (Bytes{1, 2, 3, 4})) << c.what << " stayed on";
    }
}

TEST_F(PtyDeviceTest, PersistentSpoilingFaultsHitEveryChosenReply) {
    Echo();
    {
        std::lock_guard<std::mutex> lock(device.Mutex());
        device.GetFaults().spoilLastEvery = 2;
        device.GetFaults().shortenBy = 1;
    }
    // The last byte is spoiled before the reply is shortened: every second reply ends wrong.
    EXPECT_EQ(Exchange({1, 2, 3, 4}), (Bytes{1, 2, 3}));
    EXPECT_EQ(Exchange({1, 2, 3, 4}), (Bytes{1, 2, 3}));
    EXPECT_EQ(Exchange({1, 2, 3, 4, 5}), (Bytes{1, 2, 3, 4}));
    {
        std::lock_guard<std::mutex> lock(device.Mutex());
        device.GetFaults().shortenBy = 0;
    }
    EXPECT_EQ(Exchange({1, 2, 3, 4}), (Bytes{1, 2, 3, 0xFB}));
}

// Paced replies take at least the wire time at the host's speed: 96 bytes of 10 bits at
// 9600 baud are 100 ms.
TEST_F(PtyDeviceTest, PacedRepliesTakeTheWireTime) {
    Echo();
    ASSERT_TRUE(port.Configure(9600));
    {
        std::lock_guard<std::mutex> lock(device.Mutex());
        device.GetFaults().atLineSpeed = true;
    }
    const Bytes request(96, 0x5A);
    const auto start = Clock::now();
    EXPECT_EQ(Exchange(request), request);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(99));
}

// A reply held back far longer than a host usually waits, then sent in pieces far apart, still
// arrives whole and in order: the delay and the gaps only add time.
TEST_F(PtyDeviceTest, DelayedRepliesInSpacedPiecesArriveWhole) {
    device.GetFaults().delayMs = 600;
    device.GetFaults().splitEvery = 1;
    device.GetFaults().splitGapMs = 150;
    Echo();
    const auto start = Clock::now();
    EXPECT_EQ(Exchange({1, 2, 3}), (Bytes{1, 2, 3}));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(600 + 2 * 150));
}

TEST_F(PtyDeviceTest, SilenceIsPersistentAndKeepsOneShotFaultsForLater) {
    device.GetFaults().silent = true;
    device.GetFaults().dropBytes = 1;
    Echo();
    EXPECT_TRUE(Exchange({1, 2, 3}).empty());
    EXPECT_TRUE(Exchange({1, 2, 3}).empty());
    {
        std::lock_guard<std::mutex> lock(device.Mutex());
        device.GetFaults().silent = false;
    }
    EXPECT_EQ(Exchange({1, 2, 3}), (Bytes{1, 2}));
}

TEST_F(PtyDeviceTest, TranscriptRecordsBothDirectionsInOrder) {
    device.GetFaults().splitEvery = 2;
    device.GetFaults().splitGapMs = 20;
    device.Start([](PtyDevice& dev, const std::uint8_t*, std::size_t) {
        dev.Send(Bytes{7, 8, 9});
    });
    EXPECT_EQ(Exchange({0x42}), (Bytes{7, 8, 9}));
    const auto transcript = device.Transcript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_TRUE(transcript[0].fromHost);
    EXPECT_EQ(transcript[0].bytes, Bytes{0x42});
    EXPECT_FALSE(transcript[1].fromHost);
    EXPECT_EQ(transcript[1].bytes, (Bytes{7, 8}));
    EXPECT_EQ(transcript[2].bytes, Bytes{9});
    EXPECT_GE(transcript[2].when - transcript[1].when, std::chrono::milliseconds(20));
    EXPECT_EQ(device.HostBytes(), Bytes{0x42});
    device.ClearTranscript();
    EXPECT_TRUE(device.Transcript().empty());
}

TEST_F(PtyDeviceTest, WaitHostBytesSeesWhatTheHostWrote) {
    device.Start(nullptr);
    EXPECT_FALSE(device.WaitHostBytes(1, 20));
    std::uint32_t n = 0;
    const Bytes request{1, 2, 3};
    ASSERT_TRUE(port.Write(request.data(), 3, n));
    EXPECT_TRUE(device.WaitHostBytes(3, devsim_test::kHangBoundMs));
    EXPECT_EQ(device.HostBytes(), request);
}

TEST_F(PtyDeviceTest, StopReturnsWhileAReplyIsBlockedOrDelayed) {
    // The host never reads, so a large reply cannot be delivered; Stop must not wait for it.
    device.Start([](PtyDevice& dev, const std::uint8_t*, std::size_t) {
        dev.Send(Bytes(8 * 1024 * 1024, 0x55));
    });
    std::uint32_t n = 0;
    const std::uint8_t b = 1;
    ASSERT_TRUE(port.Write(&b, 1, n));
    ASSERT_TRUE(device.WaitHostBytes(1, devsim_test::kHangBoundMs));
    device.Stop();

    device.GetFaults().delayMs = 60000;
    Echo();
    ASSERT_TRUE(port.Write(&b, 1, n));
    ASSERT_TRUE(device.WaitHostBytes(2, devsim_test::kHangBoundMs));
    const auto start = Clock::now();
    device.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "Stop waited for the delay";
}

// A simulator that holds its answer to the first request it gets until released (at the latest
// when it goes, so that it can stop), and echoes every later one.
struct HeldFirstAnswer {
    explicit HeldFirstAnswer(PtyDevice& simulator) : device(simulator) {
        device.Start([this](PtyDevice& dev, const std::uint8_t* data, std::size_t len) {
            if (std::exchange(first, false)) {
                entered.set_value();
                released.wait();
                dev.Send(Bytes{0xEE, 0xEE});
                return;
            }
            dev.Send(data, len);
        });
    }
    ~HeldFirstAnswer() {
        Release();
        device.Stop();
    }
    void AwaitRequest() { entered.get_future().wait(); }
    void Release() {
        if (!std::exchange(done, true)) {
            release.set_value();
        }
    }

    PtyDevice& device;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true; // the simulator's thread only
    bool done = false;
};

// A simulator still busy with what the host sent through a port that was unplugged and plugged
// in again answers late: that answer was for the old port, and the new one gets only the answers
// to what it sends itself.
TEST(FaultLineReplug, AnAnswerForTheUnpluggedPortNeverReachesTheNewOne) {
    PortsDirectory ports;
    devsim::FaultLine line(ports, "COM5");
    PtyDevice simulator(line.Inside(), "COM5");
    HeldFirstAnswer held(simulator);
    ASSERT_TRUE(line.Connect());
    {
        SerialPort old;
        ASSERT_TRUE(old.Open("COM5")) << old.LastError();
        std::uint32_t n = 0;
        const std::uint8_t request = 1;
        ASSERT_TRUE(old.Write(&request, 1, n));
        held.AwaitRequest();
    }
    ASSERT_TRUE(line.Unplug());
    ASSERT_TRUE(line.Replug());
    held.Release(); // the answer to the old port's request comes only now

    SerialPort port;
    ASSERT_TRUE(port.Open("COM5")) << port.LastError();
    EXPECT_EQ(devsim_test::WholeReply(port, {2, 3}, ports.Path()), (Bytes{2, 3}));
}

// With `simulator` behind COM5 in `ports`: the host sends a request through a port it holds
// open, the simulator takes it and holds its answer, `interrupt` runs, and the answer comes only
// then: the host's next exchange gets its own answer and nothing of the old one.
void ExpectAnAnswerHeldOverToBeLost(const PortsDirectory& ports, PtyDevice& simulator,
                                    const std::function<void()>& interrupt) {
    HeldFirstAnswer held(simulator);
    SerialPort port;
    ASSERT_TRUE(port.Open("COM5")) << port.LastError();
    std::uint32_t n = 0;
    const std::uint8_t request = 1;
    ASSERT_TRUE(port.Write(&request, 1, n));
    held.AwaitRequest();
    interrupt();
    held.Release();
    EXPECT_EQ(devsim_test::WholeReply(port, {2, 3}, ports.Path()), (Bytes{2, 3}));
}

// The same for a device switched off and on into another simulator and straight back: what the
// first one still says about a request from before the switch is lost with the switch.
TEST(RestartingDeviceSwitch, AnAnswerFromBeforeASwitchNeverReachesTheHost) {
    PortsDirectory ports;
    devsim::RestartingDevice device(ports, "COM5");
    PtyDevice application(device.Inside(), "COM1");
    PtyDevice bootloader(device.Inside(), "COM2");
    ASSERT_TRUE(device.SwitchTo("COM1"));
    ExpectAnAnswerHeldOverToBeLost(ports, application, [&] {
        ASSERT_TRUE(device.SwitchTo("COM2"));
        ASSERT_TRUE(device.SwitchTo("COM1"));
    });
}

// And for a line that fell silent: an answer to a request sent during the silence is lost with
// it, even when the simulator gives it after the line answers again.
TEST(FaultLineSilence, AnAnswerToARequestFromTheSilenceNeverReachesTheHost) {
    PortsDirectory ports;
    devsim::FaultLine line(ports, "COM5");
    PtyDevice simulator(line.Inside(), "COM5");
    ASSERT_TRUE(line.Connect());
    line.SetSilent(true);
    ExpectAnAnswerHeldOverToBeLost(ports, simulator, [&] { line.SetSilent(false); });
}

TEST(PtyDeviceLinks, LinkLivesAsLongAsTheDevice) {
    PortsDirectory ports;
    const std::string link = ports.Path() + "/COM12";
    {
        PtyDevice device(ports, "COM12");
        EXPECT_EQ(device.LinkPath(), link);
        EXPECT_EQ(std::filesystem::read_symlink(link), device.SlavePath());
        EXPECT_THROW(PtyDevice(ports, "COM12"), std::system_error) << "a live port was replaced";
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

    // A link left by a simulator that died is taken over.
    ASSERT_EQ(::symlink("/nonexistent/pts", link.c_str()), 0);
    PtyDevice device(ports, "COM12");
    EXPECT_EQ(std::filesystem::read_symlink(link), device.SlavePath());

    for (const char* bad : {"../COM1", "COM", "COM0", "tty1", "COM1/x"}) {
        EXPECT_THROW(PtyDevice(ports, bad), std::invalid_argument) << bad;
    }
}

TEST(PtyDeviceLinks, PortsDirectorySetsAndRestoresTheVariable) {
    ::setenv("PANTEGRA_PORTS", "/before", 1);
    std::string path;
    {
        PortsDirectory ports;
        path = ports.Path();
        EXPECT_EQ(std::string(std::getenv("PANTEGRA_PORTS")), path);
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
    EXPECT_EQ(std::string(std::getenv("PANTEGRA_PORTS")), "/before");
    EXPECT_FALSE(std::filesystem::exists(path));

    // A given folder that already exists is left in place; the variable stays untouched.
    {
        PortsDirectory kept(path + "-kept", false);
        PortsDirectory inner(kept.Path(), false);
        EXPECT_EQ(std::string(std::getenv("PANTEGRA_PORTS")), "/before");
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-kept"));
}

} // namespace
