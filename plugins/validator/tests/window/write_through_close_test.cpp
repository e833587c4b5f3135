// A write the user asked for (Write, Reset) is carried out whole, and its outcome said, whatever
// close comes (Cancel, the close box, the host's Close Window(s) and exit): one asked while the
// monitor holds the validator waits its turn through the close, one already on a slow line runs
// to its last exchange (the program-date stamp) before the window goes, and one the close cannot
// carry out within its limit is said by name not to have been sent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

#include <chrono>
#include <cstdint>
#include <vector>

#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/resources.h"
#include "uikit/test/close_route.h"
#include "uikit/test/screenshot.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;

constexpr std::uint8_t kOptionWriteHeader = 28; // the write's first exchange
constexpr std::uint8_t kClearCommsHeader = 3;
constexpr int kCommsResetId = 7018; // Status: "Reset" of the comms status

const Date kToday{3, 3, 2013};
// The program date as the validator stores it once Write has stamped it (year from 2000).
const std::vector<std::uint8_t> kStamped{3, 3, 13};

using uikit::test::CloseRoute;
using uikit::test::CloseRouteName;
using uikit::test::kCloseRoutes;

class WriteThroughClose : public validator_test::ValidatorSimWindowTest {
protected:
    WriteThroughClose() : ValidatorSimWindowTest({.size = {1100, 800}}) {}

    // Opens the window on a validator programmed long ago.
    void Open() {
        sim.SetAuxiliaryData(1, 1, 10, 2, 2, 9, 4711);
        OpenWindow();
        ASSERT_NE(window, nullptr);
        window->SetToday([] { return kToday; });
        boxes.Clear();
    }
    void WaitUntilGone() {
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
        window = nullptr;
    }
    std::vector<std::uint8_t> ProgramDate() {
        const std::vector<std::uint8_t> aux = sim.Field("aux");
        return {aux.begin(), aux.begin() + 3};
    }
    std::uint32_t Resets() {
        std::lock_guard lock(sim.Slave().Mutex());
        return sim.State().resets;
    }
};

TEST_F(WriteThroughClose, AWriteOnASlowLineClosedMidwayRunsToItsEndAndIsSaid) {
    int releases = 0;
    for (const CloseRoute route : kCloseRoutes) {
        SCOPED_TRACE(CloseRouteName(route));
        Open();
        sim.Slave().SetReplyDelay(30); // each exchange of the write takes its time
        sim.Slave().ClearRequests();
        window->Button(kIdWrite)->click();
        ASSERT_TRUE(WaitFor([&] { return sim.Slave().RequestCount(kOptionWriteHeader) >= 1; }))
            << "the write never reached the validator";
        uikit::test::CloseBy(*window, route);
        ASSERT_TRUE(window->IsClosing());
        EXPECT_EQ(window->ProgressText(), "Please wait...");
        if (route == CloseRoute::Cancel) {
            uikit::test::SaveScreenshot(window, QStringLiteral("validator_closing_during_write"));
        }
        WaitUntilGone();
        sim.Slave().SetReplyDelay(0);
        EXPECT_EQ(ProgramDate(), kStamped) << "the write was cut before its last exchange";
        EXPECT_EQ(boxes.Texts(),
                  std::vector<QString>{"The values have been written to the validator."});
        EXPECT_EQ(released.calls, ++releases);
    }
}

// The host's exit has waited its limit for a window still writing: the write ends at its next
// exchange, so that the program ends at once, and is named as not completed once the exchange
// on the line has ended; the program date, the write's last exchange, is not stamped, and the
// window says nothing more of the write.
TEST_F(WriteThroughClose, AWriteTheExitNoLongerWaitsForEndsAtItsNextExchangeAndIsNamed) {
    Open();
    sim.Slave().SetReplyDelay(30);
    sim.Slave().ClearRequests();
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().RequestCount(kOptionWriteHeader) >= 1; }))
        << "the write never reached the validator";
    EXPECT_TRUE(window->RequestClose());
    EXPECT_EQ(window->StopForExit(), QStringList{});
    const std::size_t atStop = sim.Slave().Requests().size();
    ASSERT_TRUE(WaitFor([&] { return window->ExitStopSettled(); }));
    EXPECT_EQ(window->TakeExitOutcome(), QStringList{"Write"});
    WaitUntilGone();
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front().toStdString();
    sim.Slave().SetReplyDelay(0);
    EXPECT_LE(sim.Slave().Requests().size(), atStop + 1) << "the write went on";
    EXPECT_NE(ProgramDate(), kStamped);
}

// The test holds the device lock as the monitor's cycle does while the user clicks; the close
// comes before the command's turn.
TEST_F(WriteThroughClose, AWriteAskedWhileTheMonitorHoldsTheValidatorIsCarriedOutThroughTheClose) {
    struct Case {
        const char* name;
        int button;
        bool givenBackInTime;      // the monitor gives the lock back within the close's limit
        bool onStatusPage = false; // the button is the Status page's
    };
    const Case cases[] = {
        {"Write", kIdWrite, true},
        {"Reset", kIdReset, true},
        {"Status page's comms Reset", kCommsResetId, true, true},
        {"Write past the limit", kIdWrite, false},
    };
    int releases = 0;
    for (const Case& c : cases) {
        for (const CloseRoute route : kCloseRoutes) {
            SCOPED_TRACE(std::string(c.name) + ", " + CloseRouteName(route));
            Open();
            const std::uint32_t resetsBefore = Resets();
            sim.Slave().ClearRequests();
            int monitor = 0; // the holder's name
            ASSERT_TRUE(WaitFor([&] { return window->DeviceLock().TryLock(&monitor); }));
            if (!c.givenBackInTime) {
                window->SetCloseLimit(std::chrono::milliseconds(200));
            }
            QAbstractButton* button = c.onStatusPage
                                          ? qobject_cast<QAbstractButton*>(uikit::FindControl(
                                                window->Tabs()->Page(PageSlot::Status), c.button))
                                          : window->Button(c.button);
            ASSERT_NE(button, nullptr);
            button->click();
            EXPECT_TRUE(window->CommandRunning()) << "the click did nothing";
            EXPECT_TRUE(window->ButtonEnabled(kIdCancel));
            uikit::test::CloseBy(*window, route);
            ASSERT_TRUE(window->IsClosing()) << "the close was refused";
            EXPECT_EQ(window->ProgressText(), "Please wait...");
            if (c.givenBackInTime) {
                window->DeviceLock().Unlock(&monitor);
            }
            WaitUntilGone();
            const bool write = c.button == kIdWrite;
            if (c.onStatusPage) {
                EXPECT_EQ(sim.Slave().RequestCount(kClearCommsHeader), 1u) << "dropped";
                EXPECT_EQ(boxes.Texts(), std::vector<QString>{"The command has been carried out."});
            } else if (!c.givenBackInTime) {
                EXPECT_EQ(ProgramDate(), (std::vector<std::uint8_t>{1, 1, 10}));
                EXPECT_EQ(boxes.Texts(),
                          std::vector<QString>{"The window closed before \"Write\" could be "
                                               "carried out: it was not sent to the device."});
            } else if (write) {
                EXPECT_EQ(ProgramDate(), kStamped) << "the write was dropped";
                EXPECT_EQ(boxes.Texts(),
                          std::vector<QString>{"The values have been written to the validator."});
            } else {
                EXPECT_EQ(Resets(), resetsBefore + 1) << "the reset was dropped";
                EXPECT_EQ(boxes.Texts(), std::vector<QString>{"The validator has been reset."});
            }
            EXPECT_EQ(released.calls, ++releases);
        }
    }
}

} // namespace
} // namespace qv4hd
