// The serial port against a real pseudo-terminal with a simulator on the other side.
#include "platform/serial_port.h"

#include "platform/com_numbers.h"
#include "platform/registry.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestHive.h"

#include "harness/fault_line.h"
#include "harness/pty_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using devsim::PortsDirectory;
using devsim::PtyDevice;
using platform::Parity;
using platform::SerialPort;
using platform::SerialTimeouts;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One simulated device on COM3 and a port opened on it.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port.Open("\\\\.\\COM3")) << port.LastError(); }

    // Makes the device answer every chunk it receives with `reply`.
    void AnswerWith(Bytes reply) {
        device.Start(
            [reply](PtyDevice& dev, const std::uint8_t*, std::size_t) { dev.Send(reply); });
    }

    void WriteAll(const Bytes& bytes) {
        std::uint32_t written = 0;
        ASSERT_TRUE(port.Write(bytes.data(), std::uint32_t(bytes.size()), written));
        ASSERT_EQ(written, bytes.size());
    }

    // Waits until the port holds `count` received bytes, so a test can start a read with
    // the bytes already there.
    void AwaitQueued(int count) {
        const auto start = Clock::now();
        while (port.InputQueued() < count && MsSince(start) < 5000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(port.InputQueued(), count);
    }

    // Reads up to `count` bytes: what came and how long the read took.
    struct Timed {
        Bytes bytes;
        long long ms;
    };
    Timed TimedRead(std::uint32_t count) {
        Bytes buffer(count);
        std::uint32_t got = 0;
        const auto start = Clock::now();
        EXPECT_TRUE(port.Read(buffer.data(), count, got)) << port.LastError();
        const long long ms = MsSince(start);
        buffer.resize(std::min(got, count));
        return {buffer, ms};
    }

    PortsDirectory ports;
    PtyDevice device{ports, "COM3"};
    SerialPort port;
};

TEST_F(SerialPortTest, ReadEndsAsSoonAsAllRequestedBytesAreIn) {
    AnswerWith({1, 2, 3, 4, 5});
    ASSERT_TRUE(port.SetTimeouts({0, 0, 10000, 0, 0}));
    WriteAll({0x42});
    const Timed r = TimedRead(5);
    EXPECT_EQ(r.bytes, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_LT(r.ms, 5000) << "the read waited for its time-out";
}

TEST_F(SerialPortTest, TotalTimeoutEndsAReadThatFallsShortAndNotEarlier) {
    struct Case {
        SerialTimeouts timeouts;
        std::uint32_t count;
        long long atLeastMs;
    };
    const Case cases[] = {
        {{0, 0, 200, 0, 0}, 4, 200},  // constant only
        {{0, 50, 100, 0, 0}, 4, 300}, // 50 ms per byte plus 100 ms
        {{0, 80, 0, 0, 0}, 3, 240},   // multiplier only
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(port.SetTimeouts(c.timeouts));
        const Timed r = TimedRead(c.count);
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_GE(r.ms, c.atLeastMs) << "read ended before its total time-out";
    }
}

// Bytes already waiting, then silence: whichever time-out is set ends the read, not earlier,
// and what arrived is kept.
TEST_F(SerialPortTest, ReadThatFallsShortKeepsWhatArrived) {
    struct Case {
        const char* what;
        SerialTimeouts timeouts;
    };
    for (const Case& c : {Case{"total", {0, 0, 150, 0, 0}}, Case{"interval", {150, 0, 0, 0, 0}}}) {
        device.Send(Bytes{7, 8, 9});
        AwaitQueued(3);
        ASSERT_TRUE(port.SetTimeouts(c.timeouts));
        const Timed r = TimedRead(10);
        EXPECT_EQ(r.bytes, (Bytes{7, 8, 9})) << c.what;
        EXPECT_GE(r.ms, 150) << c.what << " time-out ended the read too early";
    }
}

// Multiplier x bytes can exceed what the clock can count ahead (about 292 years in
// nanoseconds); such a time-out is as good as none, never one that has already passed.
TEST_F(SerialPortTest, HugeTotalTimeoutWaitsForTheReply) {
    device.GetFaults().delayMs = 50;
    const Bytes reply(4096, 0x5A);
    AnswerWith(reply);
    ASSERT_TRUE(port.SetTimeouts({0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    WriteAll({0x01});
    EXPECT_EQ(TimedRead(std::uint32_t(reply.size())).bytes, reply);
}

TEST_F(SerialPortTest, IntervalTimeoutDoesNotRunBeforeTheFirstByte) {
    device.GetFaults().delayMs = 300;
    AnswerWith({9, 9});
    ASSERT_TRUE(port.SetTimeouts({50, 0, 0, 0, 0}));
    WriteAll({0x01});
    const Timed r = TimedRead(4);
    EXPECT_EQ(r.bytes, (Bytes{9, 9})) << "the interval time-out ended the read before any byte";
    EXPECT_GE(r.ms, 250);
}

TEST_F(SerialPortTest, ReplyInPiecesWithShortGapsIsReadWhole) {
    device.GetFaults().splitEvery = 2;
    device.GetFaults().splitGapMs = 30;
    AnswerWith({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(port.SetTimeouts({300, 0, 0, 0, 0}));
    WriteAll({0x01});
    EXPECT_EQ(TimedRead(8).bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SerialPortTest, GapLongerThanTheIntervalEndsTheRead) {
    device.GetFaults().splitEvery = 2;
    device.GetFaults().splitGapMs = 600;
    AnswerWith({1, 2, 3, 4});
    ASSERT_TRUE(port.SetTimeouts({50, 0, 0, 0, 0}));
    WriteAll({0x01});
    EXPECT_EQ(TimedRead(4).bytes, (Bytes{1, 2}));
}

// A USB-serial adapter delivers a reply in packets a few milliseconds apart; a 1 ms interval
// time-out (what the key-system plug-in sets) must not cut the reply at a packet boundary.
// A loaded test machine can hold a pseudo-terminal's bytes back far longer than the gap the
// simulator keeps, so a case has three tries, each on a quiet line; a floor that cuts packets
// apart fails all three.
TEST_F(SerialPortTest, ReplyInUsbPacketsIsReadWholeWithAOneMillisecondInterval) {
    struct Case {
        std::uint32_t baud;
        std::uint32_t gapMs;
    };
    const Bytes reply{1, 2, 3, 4, 5, 6, 7, 8, 9};
    AnswerWith(reply);
    for (const Case c : {Case{115200, 2}, Case{115200, 5}, Case{9600, 2}, Case{9600, 5}}) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud, " << c.gapMs << " ms gaps");
        {
            std::lock_guard<std::mutex> hold(device.Mutex());
            device.GetFaults().splitEvery = 4;
            device.GetFaults().splitGapMs = c.gapMs;
        }
        ASSERT_TRUE(port.Configure(c.baud, Parity::None)) << port.LastError();
        Bytes read;
        for (int attempt = 0; attempt < 3 && read != reply; ++attempt) {
            std::uint32_t discarded = 0;
            ASSERT_TRUE(port.DrainUntilSilent(200, 5000, discarded)) << port.LastError();
            ASSERT_TRUE(port.SetTimeouts({1, 0, 2000, 0, 0}));
            WriteAll({0x01});
            read = TimedRead(std::uint32_t(reply.size())).bytes;
        }
        EXPECT_EQ(read, reply);
    }
}

// An interval shorter than two character times would end reads inside a frame at low
// speeds; it is raised to two character times plus 1 ms, and never below the floor that
// USB packet gaps need.
TEST_F(SerialPortTest, ShortIntervalIsRaisedToTwoCharacterTimes) {
    struct Case {
        std::uint32_t baud;
        Parity parity;
        std::uint32_t intervalMs;
        long long atLeastMs;
    };
    const Case cases[] = {
        {300, Parity::None, 1, 67},    // 2 x 10 bits at 300 baud = 66.7 ms, + 1 ms
        {300, Parity::Even, 1, 74},    // 2 x 11 bits = 73.3 ms, + 1 ms
        {300, Parity::None, 120, 120}, // long enough already: kept
        {115200, Parity::None, 1, SerialPort::kMinimumIntervalMs}, // the USB packet-gap floor
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(port.Configure(c.baud, c.parity)) << port.LastError();
        ASSERT_TRUE(port.SetTimeouts({c.intervalMs, 0, 0, 0, 0}));
        device.Send(Bytes{0x55});
        AwaitQueued(1);
        const Timed r = TimedRead(3);
        EXPECT_EQ(r.bytes.size(), 1u);
        EXPECT_GE(r.ms, c.atLeastMs) << c.baud << " baud, interval " << c.intervalMs;
    }
}

// Late bytes keep a drain going until the line has been quiet for the silence time; a
// quiet line costs exactly that time.
TEST_F(SerialPortTest, DrainDiscardsLateBytesUntilTheLineIsQuiet) {
    {
        std::lock_guard<std::mutex> hold(device.Mutex());
        device.GetFaults().delayMs = 40;
        device.GetFaults().splitEvery = 1;
        device.GetFaults().splitGapMs = 30;
    }
    AnswerWith({1, 2, 3});
    WriteAll({0x01});
    std::uint32_t discarded = 0;
    const auto start = Clock::now();
    ASSERT_TRUE(port.DrainUntilSilent(100, 10000, discarded)) << port.LastError();
    EXPECT_EQ(discarded, 3u);
    EXPECT_GE(MsSince(start), 40 + 2 * 30 + 100);
    EXPECT_EQ(port.InputQueued(), 0);

    const auto quiet = Clock::now();
    ASSERT_TRUE(port.DrainUntilSilent(60, 10000, discarded));
    EXPECT_EQ(discarded, 0u);
    EXPECT_GE(MsSince(quiet), 60);
}

TEST_F(SerialPortTest, PurgeBeforeWriteKeepsAnImmediateReply) {
    device.Send(Bytes{0xEE, 0xEE, 0xEE}); // stale bytes from an earlier exchange
    AwaitQueued(3);
    device.Start([](PtyDevice& dev, const std::uint8_t* data, std::size_t len) {
        dev.Send(data, len); // answers at once
    });
    ASSERT_TRUE(port.PurgeInput());
    WriteAll({0x10, 0x20});
    ASSERT_TRUE(port.WaitTransmitted());
    ASSERT_TRUE(port.SetTimeouts({0, 0, 3000, 0, 0}));
    EXPECT_EQ(TimedRead(2).bytes, (Bytes{0x10, 0x20}));
}

TEST_F(SerialPortTest, ExclusiveOpenRefusesASecondOpenAtOnce) {
    SerialPort second;
    const auto start = Clock::now();
    EXPECT_FALSE(second.Open("COM3"));
    EXPECT_LT(MsSince(start), 2000) << "a busy port must fail at once, not hang";
    EXPECT_FALSE(second.LastError().empty());
    EXPECT_FALSE(second.IsOpen());
    // Also by the device path behind the link.
    EXPECT_FALSE(second.Open(device.SlavePath()));

    port.Close();
    ASSERT_TRUE(second.Open("COM3")) << second.LastError();
    second.Close();
    ASSERT_TRUE(port.Open("COM3")) << "the port could not be opened again after a close";
}

// The time of the last byte on a line is the line's: another object that opens the same device
// after this one closed it knows it; a port on another device does not.
TEST_F(SerialPortTest, LastByteOnTheLineOutlivesThePortObject) {
    AnswerWith({0x55, 0x66});
    ASSERT_TRUE(port.SetTimeouts({0, 0, 3000, 0, 0}));
    const Clock::time_point before = Clock::now();
    WriteAll({0x01});
    ASSERT_TRUE(port.WaitTransmitted());
    ASSERT_EQ(TimedRead(2).bytes, (Bytes{0x55, 0x66}));
    const Clock::time_point after = Clock::now();
    const Clock::time_point last = port.LastLineActivity();
    EXPECT_GE(last, before);
    EXPECT_LE(last, after);
    port.Close();

    SerialPort next;
    EXPECT_EQ(next.LastLineActivity(), Clock::time_point{}) << "nothing known before opening";
    ASSERT_TRUE(next.Open("COM3")) << next.LastError();
    EXPECT_EQ(next.LastLineActivity(), last);

    PtyDevice other{ports, "COM4"};
    SerialPort com4;
    ASSERT_TRUE(com4.Open("COM4")) << com4.LastError();
    EXPECT_LT(com4.LastLineActivity(), before) << "another line knows nothing of this exchange";
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice) {
    EXPECT_EQ(device.LineBaud(), 9600u); // the state after opening
    EXPECT_EQ(device.LineParity(), 0);
    struct Case {
        std::uint32_t baud;
        Parity parity;
        int seenParity;
    };
    // A pseudo-terminal shows odd parity only; even parity is accepted but reads as none.
    for (const Case& c : {Case{19200, Parity::Odd, 1}, Case{115200, Parity::Even, 0},
                          Case{38400, Parity::Mark, 1}, Case{57600, Parity::None, 0}}) {
        ASSERT_TRUE(port.Configure(c.baud, c.parity)) << port.LastError();
        EXPECT_EQ(port.GetParity(), c.parity);
        EXPECT_EQ(device.LineBaud(), c.baud);
        EXPECT_TRUE(device.AtBaud(c.baud));
        EXPECT_EQ(device.LineParity(), c.seenParity);
        EXPECT_EQ(port.Baud(), c.baud);
    }
    EXPECT_FALSE(port.Configure(12345));
    EXPECT_EQ(port.Baud(), 57600u);
    EXPECT_EQ(device.LineBaud(), 57600u);
}

TEST_F(SerialPortTest, RtsCallsSucceedWithoutModemLines) {
    EXPECT_TRUE(port.SetRts(true));
    EXPECT_TRUE(port.SetRts(false));
    EXPECT_TRUE(port.SetRtsControl(platform::RtsControl::Enable));
    EXPECT_TRUE(port.SetRtsControl(platform::RtsControl::Disable));
}

TEST_F(SerialPortTest, WriteEndsAtItsTimeoutWhenTheLineStalls) {
    // Nobody reads the device side, so the pseudo-terminal's buffers fill up.
    ASSERT_TRUE(port.SetTimeouts({0, 0, 0, 0, 200}));
    const Bytes big(4 * 1024 * 1024, 0xA5);
    std::uint32_t written = 0;
    const auto start = Clock::now();
    ASSERT_TRUE(port.Write(big.data(), std::uint32_t(big.size()), written));
    EXPECT_LT(written, big.size());
    EXPECT_GE(MsSince(start), 200);
}

TEST_F(SerialPortTest, CallsOnAClosedPortFail) {
    port.Close();
    std::uint8_t b = 0;
    std::uint32_t n = 77;
    EXPECT_FALSE(port.Read(&b, 1, n));
    EXPECT_EQ(n, 77u);
    EXPECT_FALSE(port.Write(&b, 1, n));
    EXPECT_FALSE(port.PurgeInput());
    EXPECT_FALSE(port.SetRts(true));
    EXPECT_EQ(port.InputQueued(), -1);
}

// An adapter pulled out and plugged in again is the same port: a port held open notices the
// device gone, fails while it is away, and goes on with its settings once it is back.
TEST(SerialPortReplug, PortHeldOpenTakesUpTheReturningDevice) {
    PortsDirectory ports;
    devsim::FaultLine line(ports, "COM5");
    PtyDevice echo(line.Inside(), "COM5");
    echo.Start(
        [](PtyDevice& dev, const std::uint8_t* data, std::size_t len) { dev.Send(data, len); });
    ASSERT_TRUE(line.Connect());
    SerialPort port;
    ASSERT_TRUE(port.Open("COM5")) << port.LastError();
    ASSERT_TRUE(port.Configure(19200, Parity::Odd));
    ASSERT_TRUE(port.SetTimeouts({50, 0, 1000, 0, 0}));
    // The bytes that came back, or nothing when a call failed.
    const auto exchange = [&](const Bytes& request) -> std::optional<Bytes> {
        std::uint32_t n = 0;
        Bytes reply(request.size());
        if (!port.Write(request.data(), std::uint32_t(request.size()), n) ||
            !port.Read(reply.data(), std::uint32_t(reply.size()), n)) {
            return std::nullopt;
        }
        reply.resize(n);
        return reply;
    };
    EXPECT_EQ(exchange({1, 2}), Bytes({1, 2}));

    ASSERT_TRUE(line.Unplug());
    Bytes buffer(1);
    std::uint32_t got = 0;
    EXPECT_FALSE(port.Read(buffer.data(), 1, got)) << "the hang-up did not reach the port";
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(exchange({3}), std::nullopt);

    ASSERT_TRUE(line.Replug());
    EXPECT_EQ(exchange({4, 5}), Bytes({4, 5})) << port.LastError();
    EXPECT_EQ(port.Baud(), 19200u);
    EXPECT_EQ(echo.LineBaud(), 19200u);
    EXPECT_EQ(echo.LineParity(), 1);

    // A port closed on purpose stays closed.
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(exchange({6}), std::nullopt);
}

TEST(SerialPortNames, IndexNamesAndResolution) {
    EXPECT_EQ(SerialPort::NameForIndex(0), "\\\\.\\COM1");
    EXPECT_EQ(SerialPort::NameForIndex(2), "\\\\.\\COM3");
    EXPECT_EQ(SerialPort::NameForIndex(9), "\\\\.\\COM10");

    PortsDirectory ports;
    PtyDevice com10(ports, "COM10");
    const std::string link = ports.Path() + "/COM10";
    EXPECT_EQ(SerialPort::ResolveDevicePath("\\\\.\\COM10"), link);
    EXPECT_EQ(SerialPort::ResolveDevicePath("COM10"), link);
    EXPECT_EQ(SerialPort::ResolveDevicePath("com10"), link);
    EXPECT_EQ(SerialPort::ResolveDevicePath("COM1"), "") << "COM10 must not answer for COM1";
    EXPECT_EQ(SerialPort::ResolveDevicePath("COM100"), "");
    EXPECT_EQ(SerialPort::ResolveDevicePath("COM0"), "");
    EXPECT_EQ(SerialPort::ResolveDevicePath("COMx"), "");
    EXPECT_EQ(SerialPort::ResolveDevicePath("/dev/null"), "/dev/null");

    SerialPort port;
    ASSERT_TRUE(port.Open(SerialPort::NameForIndex(9))) << port.LastError();
    SerialPort missing;
    EXPECT_FALSE(missing.Open(SerialPort::NameForIndex(0)));
    EXPECT_FALSE(missing.LastError().empty());
    EXPECT_FALSE(missing.Open("/dev/null")) << "a file that is no terminal was opened as a port";
}

TEST(SerialPortNames, ListingFollowsThePortsDirectory) {
    PortsDirectory ports;
    PtyDevice com10(ports, "COM10");
    PtyDevice com2(ports, "COM2");
    PtyDevice com3(ports, "COM3");
    // A link whose device has gone and files that are no port names are not listed.
    ASSERT_EQ(::symlink("/nonexistent/tty", (ports.Path() + "/COM7").c_str()), 0);
    std::ofstream(ports.Path() + "/notes.txt") << "x";
    std::ofstream(ports.Path() + "/COM0") << "x";
    EXPECT_EQ(SerialPort::ListPorts(), (std::vector<std::string>{"COM2", "COM3", "COM10"}));
}

TEST(SerialPortNames, PortsDirectoryFromTheUserConfiguration) {
    PortsDirectory scratch; // only for its temporary folder
    const std::string config = scratch.Path() + "/config";
    PortsDirectory userPorts(config + "/pantegra/ports", false);
    PtyDevice com4(userPorts, "COM4");
    ::unsetenv("PANTEGRA_PORTS");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(SerialPort::ListPorts(), (std::vector<std::string>{"COM4"}));
    EXPECT_EQ(SerialPort::ResolveDevicePath("COM4"), config + "/pantegra/ports/COM4");
}

// Without a ports folder an adapter keeps its COM number across unplugging, as on Windows:
// the numbers live in the user's hive, keyed by the adapter's /dev/serial/by-id name (its
// path where it has none), and a new adapter never takes a number an absent one holds.
TEST(SerialPortNames, AdaptersKeepTheirComNumbersAcrossUnplugging) {
    testsupport::TempDir dir;
    testsupport::TestHive hkcu(testsupport::TestHive::Root::CurrentUser);
    const std::string dev = dir.File("dev");
    const std::string byId = dir.File("by-id");
    std::filesystem::create_directories(dev);
    std::filesystem::create_directories(byId);
    const auto plug = [&](const std::string& tty, const std::string& id) {
        std::ofstream(dev + "/" + tty) << "";
        if (!id.empty()) {
            std::filesystem::create_symlink("../dev/" + tty, byId + "/" + id);
        }
    };
    const auto unplug = [&](const std::string& tty, const std::string& id) {
        std::filesystem::remove(dev + "/" + tty);
        if (!id.empty()) {
            std::filesystem::remove(byId + "/" + id);
        }
    };
    // tty name and the COM number of each present port, in scan order
    const auto numbers = [&] {
        const std::vector<platform::MachinePort> ports = platform::ScanMachinePorts(dev, byId);
        const std::vector<unsigned> n = platform::AssignComNumbers(ports);
        std::vector<std::pair<std::string, unsigned>> out;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            out.emplace_back(std::filesystem::path(ports[i].path).filename().string(), n.at(i));
        }
        return out;
    };
    using Numbers = std::vector<std::pair<std::string, unsigned>>;

    plug("ttyUSB0", "usb-FTDI_A-if00-port0");
    plug("ttyUSB1", "usb-Prolific_B-if00-port0");
    plug("ttyACM0", "");
    EXPECT_EQ(numbers(), (Numbers{{"ttyUSB0", 1}, {"ttyUSB1", 2}, {"ttyACM0", 3}}));

    // Adapter A goes; B is renamed ttyUSB0 by the kernel but stays COM2.
    unplug("ttyUSB0", "usb-FTDI_A-if00-port0");
    unplug("ttyUSB1", "usb-Prolific_B-if00-port0");
    plug("ttyUSB0", "usb-Prolific_B-if00-port0");
    EXPECT_EQ(numbers(), (Numbers{{"ttyUSB0", 2}, {"ttyACM0", 3}}));

    // A new adapter C takes the lowest number nobody holds: COM4, not A's COM1.
    plug("ttyUSB1", "usb-CH340_C-if00-port0");
    EXPECT_EQ(numbers(), (Numbers{{"ttyUSB0", 2}, {"ttyUSB1", 4}, {"ttyACM0", 3}}));

    // A comes back under yet another tty name and is COM1 again.
    plug("ttyUSB2", "usb-FTDI_A-if00-port0");
    EXPECT_EQ(numbers(), (Numbers{{"ttyUSB0", 2}, {"ttyUSB1", 4}, {"ttyUSB2", 1}, {"ttyACM0", 3}}));
    EXPECT_EQ(platform::Registry::QueryDword(platform::Hive::CurrentUser, platform::kComNumbersKey,
                                             "usb-FTDI_A-if00-port0"),
              1u);
}

} // namespace
