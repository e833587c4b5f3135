// The watch that window tests use to show the user-interface thread never goes to the wire: a
// call on a serial line made on the watched thread is named, through the program's serial layer
// and through the ccTalk library's own copy of it; the same calls on another thread are not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_device.h"
#include "platform/serial_port.h"
#include "serilon/Serilon.h"
#include "uikit/test/ui_thread_wire_calls.h"

namespace uikit {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

// A device that never answers: every call below goes to the line and ends by its time-out.
struct SilentDevice {
    devsim::PortsDirectory ports;
    devsim::PtyDevice device{ports, "COM1"};
};

// Opens the port through the program's serial layer and reads one byte.
void ReadThroughTheSerialLayer() {
    platform::SerialPort port;
    ASSERT_TRUE(port.Open("COM1")) << port.LastError();
    ASSERT_TRUE(port.SetTimeouts({0, 0, 20, 0, 0}));
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    EXPECT_TRUE(port.Read(&byte, 1, got));
    EXPECT_EQ(got, 0u);
}

// A ccTalk session on the port and one simple poll, through the ccTalk library.
void PollThroughTheCcTalkLibrary() {
    std::uint8_t session = 0xFF;
    ASSERT_EQ(CCT_StartSession(0, 0, 1, &session, 2), 1);
    EXPECT_EQ(CCT_SimplePoll(session), 0);
    EXPECT_EQ(CCT_EndSession(session), 1);
}

TEST(UiThreadWireCalls, NamesEachCallOnTheLineMadeOnTheWatchedThread) {
    SilentDevice silent;
    {
        test::UiThreadWireCalls watch;
        ReadThroughTheSerialLayer();
        EXPECT_THAT(watch.Calls(), ElementsAre("Open", "Read", "Close"));
    }
    {
        test::UiThreadWireCalls watch;
        PollThroughTheCcTalkLibrary();
        EXPECT_THAT(watch.Calls(),
                    IsSupersetOf({"Open", "SetRtsControl", "Write", "Read", "Close"}));
    }
}

// The line's control signal, its input queue and its closing go to the device too (closing a
// serial port waits for what is still to be sent).
TEST(UiThreadWireCalls, NamesTheControlQueueAndCloseCalls) {
    SilentDevice silent;
    platform::SerialPort port;
    ASSERT_TRUE(port.Open("COM1")) << port.LastError();
    test::UiThreadWireCalls watch;
    EXPECT_TRUE(port.SetRtsControl(platform::RtsControl::Disable));
    EXPECT_EQ(port.InputQueued(), 0);
    port.Close();
    port.Close(); // nothing left to close: no call goes to the line
    EXPECT_THAT(watch.Calls(), ElementsAre("SetRtsControl", "SetRts", "InputQueued", "Close"));
}

TEST(UiThreadWireCalls, CallsOnAnotherThreadAreNotNamed) {
    SilentDevice silent;
    for (const auto& work : {std::function<void()>(ReadThroughTheSerialLayer),
                             std::function<void()>(PollThroughTheCcTalkLibrary)}) {
        test::UiThreadWireCalls watch;
        std::thread worker(work);
        worker.join();
        EXPECT_THAT(watch.Calls(), IsEmpty());
    }
}

} // namespace
} // namespace uikit
