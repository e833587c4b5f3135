// The serial handler against simulated devices on pseudo-terminals.
#include "pluginsupport/RS232Handler.h"

#include "harness/pty_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using devsim::PortsDirectory;
using devsim::PtyDevice;

constexpr std::int32_t kCom3 = 2;

class RS232HandlerTest : public ::testing::Test {
protected:
    void SetUp() override { handler.portIndex = kCom3; }

    // Opens the port with read time-outs that leave room for a loaded machine.
    void OpenWithRoomyTimeouts() {
        ASSERT_TRUE(handler.Reserve());
        ASSERT_TRUE(handler.Open());
        ASSERT_TRUE(handler.SetReadTimeouts(50, 0, 2000));
    }

    void Echo() {
        device.Start([](PtyDevice& dev, const std::uint8_t* d, std::size_t n) { dev.Send(d, n); });
    }

    // Waits (at most 5 s) until the open port holds `count` received bytes.
    void AwaitQueued(int count) {
        const auto start = Clock::now();
        while (handler.Port().InputQueued() < count &&
               Clock::now() - start < std::chrono::seconds(5)) {
        }
        ASSERT_GE(handler.Port().InputQueued(), count);
    }

    // True when someone else can open COM3 now, i.e. the handler holds no port.
    static bool PortIsFree() {
        platform::SerialPort other;
        return other.Open("COM3");
    }

    PortsDirectory ports;
    PtyDevice device{ports, "COM3"};
    CRS232Handler handler;
};

TEST_F(RS232HandlerTest, DefaultsBeforeOpen) {
    EXPECT_EQ(handler.purgeAfterWrite, 1);
    EXPECT_EQ(handler.baudIndex, 4);
    EXPECT_EQ(handler.parity, 0);
    std::uint32_t interval = 0, multiplier = 9, constant = 0;
    handler.GetReadTimeouts(interval, multiplier, constant);
    EXPECT_EQ(interval, 1u);
    EXPECT_EQ(multiplier, 0u);
    EXPECT_EQ(constant, 3u);
    EXPECT_EQ(handler.closed, 1);
    EXPECT_EQ(handler.useCount, 0);
    EXPECT_FALSE(handler.Port().IsOpen());
}

TEST_F(RS232HandlerTest, OpensThePortOfItsIndexWithTheTableBaud) {
    PtyDevice com10(ports, "COM10");
    struct Case {
        std::int32_t portIndex;
        std::int32_t baudIndex;
        PtyDevice* dev;
        std::uint32_t baud;
    };
    for (const Case& c : {Case{kCom3, 4, &device, 115200}, Case{kCom3, 0, &device, 9600},
                          Case{9, 2, &com10, 38400}}) {
        CRS232Handler h;
        h.SetPortIndex(c.portIndex);
        h.SetBaudIndex(c.baudIndex);
        ASSERT_TRUE(h.Reserve());
        ASSERT_TRUE(h.Open()) << "port index " << c.portIndex;
        EXPECT_EQ(h.closed, 0);
        EXPECT_EQ(c.dev->LineBaud(), c.baud);
        h.Release();
    }
}

TEST_F(RS232HandlerTest, ReservationIsExclusiveAndTheLastReleaseCloses) {
    ASSERT_TRUE(handler.Reserve());
    EXPECT_FALSE(handler.Reserve()) << "a second user got the port";
    EXPECT_EQ(handler.useCount, 1);
    ASSERT_TRUE(handler.Open());
    EXPECT_FALSE(PortIsFree());

    handler.Release();
    EXPECT_EQ(handler.useCount, 0);
    EXPECT_EQ(handler.closed, 1);
    EXPECT_TRUE(PortIsFree());

    ASSERT_TRUE(handler.Reserve());
    EXPECT_TRUE(handler.Open()) << "the port did not open again after a release";
}

TEST_F(RS232HandlerTest, LockIsReentrantForItsHolder) {
    std::lock_guard<platform::CCriticalSection> transaction(handler.lock);
    ASSERT_TRUE(handler.Reserve());
    handler.Release();
    EXPECT_EQ(handler.useCount, 0);
}

TEST_F(RS232HandlerTest, UnbalancedReleaseDoesNotKeepTheNextUsersPortOpen) {
    handler.Release(); // a stray release
    ASSERT_TRUE(handler.Reserve());
    EXPECT_EQ(handler.useCount, 1);
    ASSERT_TRUE(handler.Open());
    handler.Release();
    EXPECT_TRUE(PortIsFree());
}

TEST_F(RS232HandlerTest, OpenOnAnOpenHandlerIsRefusedAndKeepsThePort) {
    OpenWithRoomyTimeouts();
    EXPECT_FALSE(handler.Open());
    EXPECT_EQ(handler.closed, 0);
    Echo();
    const Bytes request{1, 2, 3};
    ASSERT_TRUE(handler.Write(request.data(), 3));
    Bytes reply(3);
    std::uint32_t count = 3;
    EXPECT_TRUE(handler.Read(reply.data(), count));
    EXPECT_EQ(reply, request);
}

TEST_F(RS232HandlerTest, BusyPortFailsAndARetryOpensItOnceFree) {
    auto other = std::make_unique<platform::SerialPort>();
    ASSERT_TRUE(other->Open("COM3"));
    ASSERT_TRUE(handler.Reserve());
    const auto start = Clock::now();
    EXPECT_FALSE(handler.Open());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "a busy port must fail at once";
    EXPECT_EQ(handler.closed, 1);
    EXPECT_FALSE(handler.Port().IsOpen());
    other.reset();
    EXPECT_TRUE(handler.Open());
}

// A step after opening fails: the handler lets the port go, so the caller's retry (with
// corrected settings) can open it.
TEST_F(RS232HandlerTest, FailedSetupFreesThePortForTheRetry) {
    ASSERT_TRUE(handler.Reserve());
    handler.SetParity(7); // no such parity code
    EXPECT_FALSE(handler.Open());
    EXPECT_EQ(handler.closed, 1);
    EXPECT_TRUE(PortIsFree()) << "a failed Open kept the port";
    handler.SetParity(0);
    EXPECT_TRUE(handler.Open());
}

TEST_F(RS232HandlerTest, SettingsOutsideTheirRangeAreRefused) {
    struct Case {
        std::int32_t portIndex;
        std::int32_t baudIndex;
    };
    for (const Case& c : {Case{kCom3, 5}, Case{kCom3, -1}, Case{-1, 4}, Case{9999, 4}}) {
        CRS232Handler h;
        h.SetPortIndex(c.portIndex);
        h.SetBaudIndex(c.baudIndex);
        EXPECT_FALSE(h.Open()) << c.portIndex << "/" << c.baudIndex;
        EXPECT_EQ(h.closed, 1);
    }
    EXPECT_TRUE(PortIsFree());
}

TEST_F(RS232HandlerTest, ReadReportsHowManyBytesCame) {
    OpenWithRoomyTimeouts();
    ASSERT_TRUE(handler.SetReadTimeouts(50, 0, 300));
    device.Start([](PtyDevice& dev, const std::uint8_t*, std::size_t) {
        dev.Send(Bytes{1, 2, 3});
    });
    struct Case {
        std::uint32_t asked;
        bool complete;
        std::uint32_t counted;
    };
    for (const Case& c : {Case{3, true, 3}, Case{5, false, 3}}) {
        const std::uint8_t request = 0x10;
        ASSERT_TRUE(handler.Write(&request, 1));
        Bytes buffer(c.asked);
        std::uint32_t count = c.asked;
        EXPECT_EQ(handler.Read(buffer.data(), count), c.complete) << "asked " << c.asked;
        EXPECT_EQ(count, c.counted) << "asked " << c.asked;
    }
    // Nothing at all: the count becomes 0.
    Bytes buffer(5);
    std::uint32_t count = 5;
    EXPECT_FALSE(handler.Read(buffer.data(), count));
    EXPECT_EQ(count, 0u);
}

// A read call that fails is no time-out: the count stays as asked, which tells the two apart.
TEST_F(RS232HandlerTest, FailedReadLeavesTheCountAsAsked) {
    Bytes buffer(4);
    std::uint32_t count = 4;
    EXPECT_FALSE(handler.Read(buffer.data(), count)) << "read on a port that is not open";
    EXPECT_EQ(count, 4u);
}

TEST_F(RS232HandlerTest, StaleInputIsDroppedBeforeTheWriteAndTheReplyKept) {
    OpenWithRoomyTimeouts();
    device.Send(Bytes{0xEE, 0xEE}); // left over from an earlier exchange
    AwaitQueued(2);
    Echo(); // answers at once, possibly before the write call has returned
    const Bytes request{0x31, 0x32, 0x33, 0x34};
    ASSERT_TRUE(handler.Write(request.data(), 4));
    Bytes reply(4);
    std::uint32_t count = 4;
    EXPECT_TRUE(handler.Read(reply.data(), count));
    EXPECT_EQ(reply, request);

    // With the flag clear, earlier input stays and comes first. The stale byte is there when
    // the read starts; no interval time-out, so the echo may come as late as it likes.
    handler.purgeAfterWrite = 0;
    ASSERT_TRUE(handler.SetReadTimeouts(0, 0, 2000));
    device.Stop();
    device.Send(Bytes{0xEE});
    AwaitQueued(1);
    Echo();
    ASSERT_TRUE(handler.Write(request.data(), 4));
    Bytes both(5);
    count = 5;
    EXPECT_TRUE(handler.Read(both.data(), count));
    EXPECT_EQ(both, (Bytes{0xEE, 0x31, 0x32, 0x33, 0x34}));
}

TEST_F(RS232HandlerTest, ReadTimeoutsChangeOnTheOpenPort) {
    ASSERT_TRUE(handler.Reserve());
    ASSERT_TRUE(handler.Open()); // defaults: a read returns almost at once
    ASSERT_TRUE(handler.SetReadTimeouts(0, 0, 300));
    std::uint32_t interval = 0, multiplier = 0, constant = 0;
    handler.GetReadTimeouts(interval, multiplier, constant);
    EXPECT_EQ(constant, 300u);
    EXPECT_EQ(handler.Port().GetTimeouts().readTotalConstant, 300u);
    Bytes buffer(2);
    std::uint32_t count = 2;
    const auto start = Clock::now();
    EXPECT_FALSE(handler.Read(buffer.data(), count));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    // The write time-outs stay as Open set them.
    EXPECT_EQ(handler.Port().GetTimeouts().writeTotalConstant, 1000u);
}

TEST_F(RS232HandlerTest, WriteEdgeCases) {
    const std::uint8_t byte = 0x55;
    EXPECT_FALSE(handler.Write(&byte, 1)) << "write on a port that is not open";
    OpenWithRoomyTimeouts();
    EXPECT_TRUE(handler.Write(&byte, 0));
    device.Start(nullptr);
    EXPECT_TRUE(handler.Write(&byte, 1));
    EXPECT_TRUE(device.WaitHostBytes(1, 5000));
}

TEST_F(RS232HandlerTest, Rs485WriteDropsItsOwnEchoAndKeepsTheReply) {
    std::vector<std::string> warnings;
    handler.SetWarningCallback(
        [&](const std::string& text, const std::string&) { warnings.push_back(text); });
    ASSERT_TRUE(handler.Reserve());
    handler.rs485Mode = 1;
    ASSERT_TRUE(handler.Open());
    ASSERT_TRUE(handler.SetReadTimeouts(50, 0, 2000));
    EXPECT_GT(handler.ticksPerMicrosecond, 0u);
    EXPECT_TRUE(warnings.empty());

    // The echo of our own bytes is in the input before the write returns; the device's
    // reply comes once the line is free.
    device.Send(Bytes{0xA1, 0xA2}); // stands for the echo
    AwaitQueued(2);
    handler.purgeAfterWrite = 0;
    device.GetFaults().delayMs = 200;
    device.Start([](PtyDevice& dev, const std::uint8_t*, std::size_t) { dev.Send(Bytes{0x06}); });
    const Bytes request{0xA1, 0xA2};
    ASSERT_TRUE(handler.Write(request.data(), 2));
    EXPECT_EQ(handler.Port().InputQueued(), 0) << "the echo was not discarded";
    Bytes reply(1);
    std::uint32_t count = 1;
    EXPECT_TRUE(handler.Read(reply.data(), count));
    EXPECT_EQ(reply[0], 0x06);

    handler.Release();
    EXPECT_EQ(handler.rs485Mode, 0);
}

} // namespace
