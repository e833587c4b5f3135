// The device lock between the window's commands and the pages' commands, and Cancel during a
// page's command: a page command and a window command never share the line, the buttons that
// would start another command are disabled while one runs, and Cancel closes the window
// without the user-interface thread waiting on the wire, the connection given back once after
// the last exchange.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>

#include "model/ChannelsPageIds.h"
#include "model/TestPageIds.h"
#include "model/TuningModel.h"
#include "model/TuningPageIds.h"
#include "testsupport/TempDir.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TuningDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/ui_thread_wire_calls.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;

// ccTalk headers the commands below send.
constexpr std::uint8_t kResetHeader = 1;
constexpr std::uint8_t kClearCommsHeader = 3;
constexpr std::uint8_t kCommsStatusHeader = 2;
constexpr std::uint8_t kCreditCounterHeader = 79;
constexpr std::uint8_t kBufferedCreditHeader = 229;
constexpr std::uint8_t kChannelTypeHeader = 71;
constexpr std::uint8_t kTeachStatusHeader = 201;
constexpr std::uint8_t kOptionWriteHeader = 28;
constexpr std::uint8_t kAuxWriteHeader = 24;
// Control ids of page buttons.
constexpr int kCommsResetId = 7018;  // Status: "Reset" of the comms status (clear, then read)
constexpr int kCounterReadId = 7141; // Coins: the credit counter's "Read"

// The release callback of this test records how many requests the device had seen by then.
struct ReleaseProbe {
    static void Callback(void* arg) {
        auto* probe = static_cast<ReleaseProbe*>(arg);
        probe->requestsAtRelease = probe->sim->Slave().Requests().size();
        ++probe->calls;
    }
    devsim::validator::ValidatorSim* sim = nullptr;
    std::size_t requestsAtRelease = 0;
    int calls = 0;
};

class CommandLock : public validator_test::ValidatorSimWindowTest {
protected:
    CommandLock() : ValidatorSimWindowTest({.size = {1250, 900}}, "validator-full") {}

    void TearDown() override {
        uikit::SetFileDialogHook({});
        if (window) {
            CloseWindow();
        }
    }

    // Opened as the host does, with the probing release callback.
    void Open() {
        probe.sim = &sim;
        ASSERT_EQ(
            Device_StartDialog(&frame, validator_test::kCom3, &ReleaseProbe::Callback, &probe, 1),
            1);
        window = area->findChildren<CQV7MainDialog*>().last();
        ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
            << "Write never came back enabled";
    }
    QAbstractButton* PageButton(PageSlot slot, int id) {
        window->Tabs()->setCurrentIndex(int(slot));
        auto* b =
            qobject_cast<QAbstractButton*>(uikit::FindControl(window->Tabs()->Page(slot), id));
        EXPECT_NE(b, nullptr) << id;
        return b;
    }
    std::vector<std::uint8_t> Headers() {
        std::vector<std::uint8_t> out;
        for (const auto& r : sim.Slave().Requests()) {
            out.push_back(r.header);
        }
        return out;
    }
    std::size_t Count(std::uint8_t header) { return sim.Slave().RequestCount(header); }
    // Cancel while each page's command is inside its exchange; the window's thread never goes
    // to the wire meanwhile.
    void CancelDuringEachPageCommand();

    ReleaseProbe probe;
    testsupport::TempDir dir;
};

TEST_F(CommandLock, APageCommandAndAWindowCommandNeverShareTheLine) {
    Open();
    // The page command clears the comms status, then reads it: two exchanges, the first slow.
    sim.Slave().SetHeaderDelay(kClearCommsHeader, 300);
    sim.Slave().ClearRequests();
    emit PageButton(PageSlot::Status, kCommsResetId)->clicked();
    ASSERT_TRUE(WaitFor([&] { return Count(kClearCommsHeader) == 1; }))
        << "never held: Count(kClearCommsHeader) == 1";
    EXPECT_TRUE(window->CommandRunning());
    EXPECT_FALSE(window->ButtonEnabled(kIdReset)) << "no other command starts";
    EXPECT_FALSE(window->ButtonEnabled(kIdWrite));
    EXPECT_FALSE(window->Tabs()->Page(PageSlot::Coins)->isEnabled()) << "nor a page's";
    EXPECT_TRUE(window->ButtonEnabled(kIdCancel));
    // A Reset asked meanwhile (as a queued click would) waits for the page command's end.
    window->OnReset();
    ASSERT_TRUE(WaitFor([&] { return Count(kResetHeader) == 1; }))
        << "never held: Count(kResetHeader) == 1";
    const auto headers = Headers();
    const auto at = [&](std::uint8_t h) {
        return std::find(headers.begin(), headers.end(), h) - headers.begin();
    };
    EXPECT_LT(at(kClearCommsHeader), at(kCommsStatusHeader));
    EXPECT_LT(at(kCommsStatusHeader), at(kResetHeader)) << "the reset came between the two";

    // The other way round: a page command asked during Write (the click queued before the
    // page was disabled) waits for the write's end, its program-date stamp included.
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    sim.Slave().SetHeaderDelay(kClearCommsHeader, 0);
    sim.Slave().SetHeaderDelay(kOptionWriteHeader, 300);
    sim.Slave().ClearRequests();
    window->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return Count(kOptionWriteHeader) == 1; }))
        << "never held: Count(kOptionWriteHeader) == 1";
    EXPECT_FALSE(window->Tabs()->Page(PageSlot::Status)->isEnabled());
    emit PageButton(PageSlot::Status, kCommsResetId)->clicked();
    ASSERT_TRUE(WaitFor([&] {
        return Count(kCommsStatusHeader) == 1 && !window->CommandRunning();
    })) << "never held: Count(kCommsStatusHeader) == 1 && !window->CommandRunning()";
    const auto after = Headers();
    const auto stamp = std::find(after.rbegin(), after.rend(), kAuxWriteHeader);
    ASSERT_NE(stamp, after.rend());
    EXPECT_LT(std::distance(stamp, after.rend()) - 1,
              std::find(after.begin(), after.end(), kClearCommsHeader) - after.begin());
    EXPECT_TRUE(window->Tabs()->Page(PageSlot::Status)->isEnabled());
}

void CommandLock::CancelDuringEachPageCommand() {
    struct Case {
        const char* name;
        PageSlot page;
        std::uint8_t header; // slowed down, so Cancel comes while it is answered
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Status", PageSlot::Status, kClearCommsHeader,
         [this] { emit PageButton(PageSlot::Status, kCommsResetId)->clicked(); }},
        {"Coins", PageSlot::Coins, kCreditCounterHeader,
         [this] { emit PageButton(PageSlot::Coins, kCounterReadId)->clicked(); }},
        {"Test", PageSlot::Test, kBufferedCreditHeader,
         [this] { emit PageButton(PageSlot::Test, test_page::kEventsUpdate)->clicked(); }},
        {"Channels", PageSlot::Channels, kChannelTypeHeader,
         [this] {
             const std::string path = dir.File("channels.csv");
             uikit::SetFileDialogHook([path](const uikit::FileDialogRequest&) {
                 return std::optional<QString>(QString::fromStdString(path));
             });
             emit PageButton(PageSlot::Channels, channels_page::kSaveChannels)->clicked();
         }},
        {"Tuning", PageSlot::Tuning, kTeachStatusHeader,
         [this] {
             {
                 std::lock_guard lock(sim.Slave().Mutex());
                 sim.Tuning().holdTeach = true;
             }
             emit PageButton(PageSlot::Tuning, tuning_page::kTeachStart)->clicked();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe = {};
        Open();
        sim.Slave().SetHeaderDelay(c.header, 600);
        sim.Slave().ClearRequests();
        c.start();
        ASSERT_TRUE(WaitFor([&] { return Count(c.header) >= 1; }))
            << "never held: Count(c.header) >= 1";
        QPointer<CQV7MainDialog> w(window);
        {
            // While the workers are stopped and joined (the exchange in flight ends first),
            // the window's thread keeps running and leaves the line to them.
            EXPECT_TRUE(w->ButtonEnabled(kIdCancel));
            uikit::test::UiThreadWireCalls wireCalls;
            EXPECT_TRUE(w->RequestClose());
            ASSERT_TRUE(WaitFor([&] { return w.isNull() || w->WorkersEnded(); }))
                << "never held: w.isNull() || w->WorkersEnded()";
            EXPECT_EQ(wireCalls.Calls(), std::vector<std::string>{}) << "on the window's thread";
        }
        // Once the command has given the device back, the closing window's page is as the close
        // left it, greyed (unless the window has gone already).
        ASSERT_TRUE(WaitFor([&] { return w.isNull() || !w->CommandRunning(); }))
            << "never held: w.isNull() || !w->CommandRunning()";
        if (!w.isNull()) {
            EXPECT_FALSE(w->Tabs()->Page(c.page)->isEnabled());
            EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
        }
        ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
        window = nullptr;
        EXPECT_EQ(probe.calls, 1);
        EXPECT_EQ(probe.requestsAtRelease, sim.Slave().Requests().size())
            << "an exchange after the release";
        sim.Slave().SetHeaderDelay(c.header, 0);
        {
            std::lock_guard lock(sim.Slave().Mutex());
            sim.Tuning().holdTeach = false;
        }
    }
}

// The command ending during the close must not enable the pages again: restyling and
// repainting the whole window kept its thread from its events for more than 100 ms.
TEST_F(CommandLock, CancelDuringAPageCommandClosesWithoutTheWindowWaiting) {
    CancelDuringEachPageCommand();
}

} // namespace
} // namespace qv4hd
