// The validator window offscreen inside a host-like frame, through Device_StartDialog, Serilon
// and the real serial layer against the validator simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>

#include <QPointer>

#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/ui_heartbeat.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::AllSessionSlotsFree;
using validator_test::WaitFor;

class ValidatorWindow : public validator_test::ValidatorWindowTest {
protected:
    ValidatorWindow() : ValidatorWindowTest({.size = {1100, 800}}) {}
};

TEST_F(ValidatorWindow, ProfessionalValidatorIsIdentifiedReadAndShown) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    EXPECT_EQ(w->PaneText(0), "QV4 HD PRO @ COM3");
    EXPECT_EQ(w->PaneText(1), "QV7PRO");
    EXPECT_EQ(w->PaneText(2), "FW: 02.01.30 - (QV4HD-2.13)");
    EXPECT_EQ(w->PaneText(3), "Serial: 1234567");
    EXPECT_EQ(w->PaneText(4), "Program date: 12/3/2013");
    EXPECT_EQ(w->PaneText(5), "Production date: 5/2/2012");
    EXPECT_EQ(w->PaneText(6), "Ping OK");
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kGood);
    EXPECT_EQ(w->windowTitle(), "Pantegra");
    EXPECT_TRUE(w->ButtonEnabled(kIdClone));
    ASSERT_EQ(w->Tabs()->count(), 6);
    EXPECT_EQ(w->Tabs()->tabText(5), "Channels");
    EXPECT_TRUE(w->UiContext().secondOptionWord);
    EXPECT_TRUE(w->UiContext().deckOpenCredit);
    uikit::test::SaveScreenshot(w, "validator_window_class1");
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(AllSessionSlotsFree());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ValidatorWindow, ChangeGiverValidatorAndRestrictedModel) {
    devsim::validator::ValidatorSim sim(ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator-kg"));
    CQV7MainDialog* w = OpenWindow();
    EXPECT_EQ(w->windowTitle(), "Changegiver");
    EXPECT_EQ(w->PaneText(0), "KG6 VAL @ COM3");
    EXPECT_FALSE(w->UiContext().secondOptionWord);
    EXPECT_FALSE(w->UiContext().deckOpenCredit);
    uikit::test::SaveScreenshot(w, "validator_window_class4");
    CloseWindow();

    sim.ApplyPreset(*devsim::validator::FindValidatorPreset("validator-restricted"));
    w = OpenWindow();
    EXPECT_EQ(w->ModelClass(), 3);
    EXPECT_FALSE(w->ButtonEnabled(kIdClone));
    EXPECT_TRUE(w->ButtonEnabled(kIdRead));
    CloseWindow();
    EXPECT_EQ(released.calls, 2);
}

TEST_F(ValidatorWindow, SilenceShowsPingKoAndAReplugReadsAgain) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.Unplug();
    WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; });
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kBad);
    EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
    EXPECT_FALSE(w->ButtonEnabled(kIdClone));
    uikit::test::SaveScreenshot(w, "validator_window_silent");
    sim.Replug();
    WaitFor([&] { return w->ButtonEnabled(kIdWrite) && w->PaneText(6) == "Ping OK"; });
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ValidatorWindow, FailedAuxiliaryDataClosesTheStartOnceWithoutTabs) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    sim.FailField("aux");
    QPointer<CQV7MainDialog> w = StartWindow();
    ASSERT_FALSE(w.isNull());
    WaitFor([&] { return w.isNull(); });
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error connecting to device"}));
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(AllSessionSlotsFree());
}

TEST_F(ValidatorWindow, BaseYearOfMoreThanFourDigitsFailsTheStart) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.Slave().Model().baseYear = "20000";
    }
    QPointer<CQV7MainDialog> w = StartWindow();
    WaitFor([&] { return w.isNull(); });
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error connecting to device"}));
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ValidatorWindow, MissingDeviceFailsTheStartAndFreesTheSlot) {
    QPointer<CQV7MainDialog> w = StartWindow(); // nothing on COM3
    WaitFor([&] { return w.isNull(); });
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error connecting to device"}));
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(AllSessionSlotsFree());
}

TEST_F(ValidatorWindow, WriteStampsTheProgramDateAndNoPollComesInside) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    w->SetToday([] { return Date{3, 3, 2013}; });
    sim.Slave().ClearRequests();
    w->OnWrite();
    WaitFor([&] { return w->ButtonEnabled(kIdWrite); });
    EXPECT_EQ(w->PaneText(4), "Program date: 3/3/2013");
    EXPECT_EQ(sim.Field("aux")[0], 3);
    EXPECT_EQ(sim.Field("aux")[2], 13);
    // The stamp's read and write follow each other with no poll in between.
    const auto requests = sim.Slave().Requests();
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
        if (requests[i].header == 25) {
            EXPECT_EQ(requests[i + 1].header, 24);
        }
    }
    CloseWindow();
}

TEST_F(ValidatorWindow, ResetResetsTheDeviceAndReadsItAgain) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.Slave().ClearRequests();
    w->OnReset();
    EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
    WaitFor([&] { return w->ButtonEnabled(kIdWrite); });
    {
        std::lock_guard lock(sim.Slave().Mutex());
        EXPECT_EQ(sim.State().resets, 1u);
    }
    // Identified again after the reset: the build code was asked for once more.
    EXPECT_EQ(sim.Slave().RequestCount(192), 2u); // its length, then the code
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

} // namespace
} // namespace qv4hd

namespace qv4hd {
namespace {

// Every request a silent device saw during a write: the teach abort of the Stop that comes
// first, the first exchange's attempts and the polls that found it silent, nothing of a later
// exchange or page.
void ExpectOnlyTheFirstExchange(devsim::validator::ValidatorSim& sim) {
    constexpr std::uint8_t kTeachAbort = 201;
    constexpr std::uint8_t kOptionWrite = 28;
    constexpr std::uint8_t kSimplePoll = 254;
    for (const auto& r : sim.Slave().Requests()) {
        EXPECT_TRUE(r.header == kTeachAbort || r.header == kOptionWrite || r.header == kSimplePoll)
            << int(r.header);
    }
}

TEST_F(ValidatorWindow, WriteToASilentDeviceStopsAtItsFirstUnansweredExchange) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.Unplug(); // the device goes silent
    WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; });
    sim.Slave().ClearRequests();
    w->OnWrite();
    EXPECT_TRUE(w->CommandRunning());
    EXPECT_TRUE(w->ButtonEnabled(kIdCancel));
    WaitFor([&] { return !w->CommandRunning(); });
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error executing Command"});
    EXPECT_EQ(w->PaneText(6), "Ping KO!!");
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kBad);
    ExpectOnlyTheFirstExchange(sim);
    uikit::test::SaveScreenshot(w, "validator_write_silent");
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ValidatorWindow, CancelDuringAWriteToASilentDeviceClosesAtOnce) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    QPointer<CQV7MainDialog> w = OpenWindow();
    sim.Unplug();
    sim.Slave().ClearRequests();
    w->OnWrite();
    WaitFor([&] { return sim.Slave().RequestCount(28) >= 1; }); // the first exchange is out
    ASSERT_TRUE(w->ButtonEnabled(kIdCancel));
    EXPECT_TRUE(w->RequestClose());
    WaitFor([&] { return w.isNull(); });
    window = nullptr;
    EXPECT_EQ(released.calls, 1);
    ExpectOnlyTheFirstExchange(sim);
    EXPECT_TRUE(AllSessionSlotsFree());
}

// A Write asked just as a silent validator answers again waits for the monitor, which
// identifies the device and reads every page first; a second Write asked at once (both from
// the window's queue, as clicks come) starts nothing of its own. While the write waits no
// button offers another command, and Cancel during its first exchange closes the window once
// that exchange has ended, well within one exchange's time-out (three attempts of a second and
// their echoes), without holding the window's thread up and without a request after the click.
TEST_F(ValidatorWindow, CancelAfterTwoWritesAskedAsTheDeviceAnswersAgainClosesAtOnce) {
    constexpr std::uint8_t kBuildCode = 192;
    constexpr std::uint8_t kOptionWrite = 28;
    constexpr auto kExchangeTimeOut = std::chrono::milliseconds(3 * (1000 + 100));
    devsim::validator::ValidatorSim sim(ports, "COM3");
    QPointer<CQV7MainDialog> w = OpenWindow();
    sim.Unplug();
    WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; });
    sim.Slave().ClearRequests();
    sim.Slave().SetHeaderDelay(kOptionWrite, 300); // the write's first exchange is in flight
    sim.Replug();
    WaitFor([&] { return sim.Slave().RequestCount(kBuildCode) >= 1; }); // identified again
    for (int i = 0; i < 2; ++i) {
        QMetaObject::invokeMethod(
            w, [w] { w->OnWrite(); }, Qt::QueuedConnection);
    }
    bool offered = false;
    ASSERT_TRUE(uikit::test::WaitFor(
        [&] {
            offered = offered || w->ButtonEnabled(kIdWrite) || w->ButtonEnabled(kIdRead);
            return sim.Slave().RequestCount(kOptionWrite) >= 1;
        },
        60000))
        << "the write never started";
    EXPECT_FALSE(offered) << "a button offered another command while the write waited";
    ASSERT_TRUE(w->ButtonEnabled(kIdCancel));
    uikit::test::SaveScreenshot(w, "validator_write_waiting_cancel");

    uikit::test::UiHeartbeat heartbeat;
    const std::size_t requestsAtClick = sim.Slave().Requests().size();
    QElapsedTimer sinceClick;
    sinceClick.start();
    w->Button(kIdCancel)->click();
    WaitFor([&] { return w.isNull(); });
    EXPECT_LT(std::chrono::milliseconds(sinceClick.elapsed()), kExchangeTimeOut);
    EXPECT_LT(heartbeat.LongestWait(), std::chrono::milliseconds(100));
    window = nullptr;
    EXPECT_EQ(sim.Slave().Requests().size(), requestsAtClick) << "a request after the click";
    EXPECT_EQ(sim.Slave().RequestCount(kOptionWrite), 1u) << "the second Write wrote";
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(AllSessionSlotsFree());
}

} // namespace
} // namespace qv4hd
