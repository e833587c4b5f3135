// The validator window offscreen inside a host-like frame, through Device_StartDialog, Serilon
// and the real serial layer against the validator simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

#include <chrono>
#include <functional>

#include <QPointer>

#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/ui_thread_wire_calls.h"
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
    ASSERT_TRUE(WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; }))
        << "the ping never showed KO";
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kBad);
    EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
    EXPECT_FALSE(w->ButtonEnabled(kIdClone));
    uikit::test::SaveScreenshot(w, "validator_window_silent");
    sim.Replug();
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite) && w->PaneText(6) == "Ping OK"; }))
        << "never held: w->ButtonEnabled(kIdWrite) && w->PaneText(6) == \"Ping OK\"";
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ValidatorWindow, FailedAuxiliaryDataClosesTheStartOnceWithoutTabs) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    sim.FailField("aux");
    QPointer<CQV7MainDialog> w = StartWindow();
    ASSERT_FALSE(w.isNull());
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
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
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error connecting to device"}));
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ValidatorWindow, MissingDeviceFailsTheStartAndFreesTheSlot) {
    QPointer<CQV7MainDialog> w = StartWindow(); // nothing on COM3
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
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
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    EXPECT_EQ(w->PaneText(4), "Program date: 3/3/2013");
    EXPECT_EQ(sim.Field("aux")[0], 3);
    EXPECT_EQ(sim.Field("aux")[2], 13);
    // The write looks first at which validator is on the line (a read of the auxiliary data);
    // the stamp's read and write then follow each other with no poll in between.
    const auto requests = sim.Slave().Requests();
    std::vector<std::size_t> reads;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].header == 25) {
            reads.push_back(i);
        }
    }
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(requests.at(reads[0] + 1).header, 28) << "then the first page's write";
    EXPECT_EQ(requests.at(reads[1] + 1).header, 24);
    CloseWindow();
}

TEST_F(ValidatorWindow, ResetResetsTheDeviceAndReadsItAgain) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.Slave().ClearRequests();
    w->OnReset();
    EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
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

// What a write that met a silent validator at its first exchange says.
const QString kNothingWritten =
    QStringLiteral("The validator stopped answering: the write is incomplete.\n"
                   "Not written: Status, Test, Coins, Sorting, Channels, program date.");

// Every request a silent device saw during a write: the teach abort of the Stop that comes
// first, the first exchange's attempts (the look at which validator is on the line) and the
// polls that found it silent, nothing of a later exchange or page.
void ExpectOnlyTheFirstExchange(devsim::validator::ValidatorSim& sim) {
    constexpr std::uint8_t kTeachAbort = 201;
    constexpr std::uint8_t kAuxRead = 25;
    constexpr std::uint8_t kSimplePoll = 254;
    for (const auto& r : sim.Slave().Requests()) {
        EXPECT_TRUE(r.header == kTeachAbort || r.header == kAuxRead || r.header == kSimplePoll)
            << int(r.header);
    }
}

// A lost device greys every page whole: no button, box, field or grid of any page stays
// enabled (the T-parameters button of a T validator and the coin choices among them), and each
// takes its own enabling again once the device answers.
TEST_F(ValidatorWindow, ALostDeviceLeavesNoControlOfAnyPageEnabled) {
    constexpr int kTParameters = 7142; // Coins page
    for (const char* preset : {"validator-t", "validator-full"}) {
        SCOPED_TRACE(preset);
        devsim::validator::ValidatorSim sim(ports, "COM3",
                                            *devsim::validator::FindValidatorPreset(preset));
        CQV7MainDialog* w = OpenWindow();
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < w->Tabs()->count(); ++i) {
            w->Tabs()->setCurrentIndex(i); // every page built
        }
        const bool tVariant = w->UiContext().tVariant;
        if (tVariant) {
            ASSERT_TRUE(
                uikit::FindControl(w->Tabs()->Page(PageSlot::Coins), kTParameters)->isEnabled());
        }
        sim.Unplug();
        ASSERT_TRUE(WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; }))
            << "the ping never showed KO";
        ASSERT_TRUE(WaitFor([&] { return w->DeviceLock().IsFree(); }))
            << "the lost poll never gave the device lock back";
        QCoreApplication::processEvents();
        for (int i = 0; i < w->Tabs()->count(); ++i) {
            QWidget* page = w->Tabs()->Page(PageSlot(i));
            ASSERT_NE(page, nullptr);
            for (QWidget* control : page->findChildren<QWidget*>()) {
                // What takes input: labels and group frames only show.
                if (uikit::ControlId(control) > 0 && control->isVisibleTo(page) &&
                    qobject_cast<QGroupBox*>(control) == nullptr &&
                    qobject_cast<QLabel*>(control) == nullptr) {
                    EXPECT_FALSE(control->isEnabled())
                        << "page " << i << ", control " << uikit::ControlId(control) << " "
                        << control->metaObject()->className();
                }
            }
        }
        w->Tabs()->setCurrentIndex(int(PageSlot::Coins));
        uikit::test::SaveScreenshot(w, QStringLiteral("validator_lost_pages_") + preset);
        sim.Replug();
        ASSERT_TRUE(WaitFor([&] {
            return w->ButtonEnabled(kIdWrite) && w->PaneText(6) == "Ping OK";
        })) << "the pages never came back after the device answered";
        EXPECT_EQ(uikit::FindControl(w->Tabs()->Page(PageSlot::Coins), kTParameters)->isEnabled(),
                  tVariant);
        CloseWindow();
    }
}

TEST_F(ValidatorWindow, WriteToASilentDeviceStopsAtItsFirstUnansweredExchange) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.Unplug(); // the device goes silent
    ASSERT_TRUE(WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; }))
        << "the ping never showed KO";
    sim.Slave().ClearRequests();
    w->OnWrite();
    EXPECT_TRUE(w->CommandRunning());
    EXPECT_TRUE(w->ButtonEnabled(kIdCancel));
    ASSERT_TRUE(WaitFor([&] { return !w->CommandRunning(); }))
        << "the window's command never ended";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kNothingWritten});
    EXPECT_EQ(w->PaneText(6), "Ping KO!!");
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kBad);
    ExpectOnlyTheFirstExchange(sim);
    uikit::test::SaveScreenshot(w, "validator_write_silent");
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

// A validator that stops answering during a Write's second change and answers again from the
// monitor's next poll on (no poll of the monitor ever failed): the write says it is incomplete,
// and the window then finds the validator again as after any loss: identified, read, shown,
// its commands enabled.
TEST_F(ValidatorWindow, AValidatorAnsweringAgainAfterAWriteFoundItSilentIsFoundAgain) {
    constexpr std::uint8_t kSimplePoll = 254;
    constexpr std::uint8_t kBuildCode = 192;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CQV7MainDialog* w = OpenWindow();
    sim.SilenceAtChange(2, kSimplePoll);
    sim.Slave().ClearRequests();
    w->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); })) << "the write said nothing";
    EXPECT_TRUE(boxes.Texts()[0].startsWith("The validator stopped answering: the write is "
                                            "incomplete."))
        << boxes.Texts()[0].toStdString();
    ASSERT_TRUE(WaitFor([&] {
        return w->PaneText(6) == "Ping OK" && w->ButtonEnabled(kIdWrite) && !w->CommandRunning();
    })) << "still greyed with \""
        << w->PaneText(6).toStdString() << "\" though the validator answered "
        << sim.Slave().RequestCount(kSimplePoll) << " polls";
    EXPECT_GE(sim.Slave().RequestCount(kBuildCode), 1u) << "identified again";
    EXPECT_EQ(w->StatusColour(), CQV7MainDialog::kGood);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    uikit::test::SaveScreenshot(w, "validator_found_again_after_silent_write");
    CloseWindow();
}

TEST_F(ValidatorWindow, CancelDuringAWriteToASilentDeviceClosesAtOnce) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    QPointer<CQV7MainDialog> w = OpenWindow();
    sim.Unplug();
    sim.Slave().ClearRequests();
    w->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().RequestCount(25) >= 1; }))
        << "never held: sim.Slave().RequestCount(25) >= 1"; // the first exchange is out
    ASSERT_TRUE(w->ButtonEnabled(kIdCancel));
    EXPECT_TRUE(w->RequestClose());
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
    window = nullptr;
    EXPECT_EQ(released.calls, 1);
    ExpectOnlyTheFirstExchange(sim);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kNothingWritten}) << "said before it went";
    EXPECT_TRUE(AllSessionSlotsFree());
}

// A Write asked just as a silent validator answers again waits for the monitor, which
// identifies the device and reads every page first; a second Write asked at once (both from
// the window's queue, as clicks come) starts nothing of its own. While the write waits no
// button offers another command, and Cancel during its first exchange closes the window once
// the write has run to its end (its outcome said), without the window's thread going to the
// wire.
TEST_F(ValidatorWindow, CancelAfterTwoWritesAskedAsTheDeviceAnswersAgainClosesAfterTheWrite) {
    constexpr std::uint8_t kBuildCode = 192;
    constexpr std::uint8_t kOptionWrite = 28;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    QPointer<CQV7MainDialog> w = OpenWindow();
    sim.Unplug();
    ASSERT_TRUE(WaitFor([&] { return w->PaneText(6) == "Ping KO!!"; }))
        << "the ping never showed KO";
    sim.Slave().ClearRequests();
    sim.Slave().SetHeaderDelay(kOptionWrite, 300); // the write's first exchange is in flight
    sim.Replug();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().RequestCount(kBuildCode) >= 1; }))
        << "never held: sim.Slave().RequestCount(kBuildCode) >= 1"; // identified again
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

    uikit::test::UiThreadWireCalls wireCalls;
    w->Button(kIdCancel)->click();
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
    EXPECT_EQ(wireCalls.Calls(), std::vector<std::string>{}) << "on the window's thread";
    window = nullptr;
    EXPECT_EQ(sim.Slave().RequestCount(kOptionWrite), 1u) << "the second Write wrote";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"The values have been written to the validator."})
        << "the write was cut, or its end not said";
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(AllSessionSlotsFree());
}

} // namespace
} // namespace qv4hd
