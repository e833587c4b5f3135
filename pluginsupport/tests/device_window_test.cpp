// The device-window base: whatever closes a window (Cancel, the close box, the host's "Close
// Window(s)", the host going), a read in flight ends at its next exchange, a write in flight runs
// to its end while the window says so, the user-interface thread never waits for either (it
// answers while the exchange is still held on the line), and
// the release callback comes once, after the last exchange and after the window's port has
// closed. The device is a line whose exchanges the test lets through one at a time.
#include "device_window_fixture.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>

#include <chrono>

#include "common/wait_dialog.h"

using namespace device_window_test;

namespace {

// The window's thread answers a call queued to it while the line still holds the exchange in
// flight: the close leaves the exchange to its worker and never waits for it. A thread that
// waited would answer only once the line had given the exchange up.
void AnswersWhileTheExchangeIsHeld(const GatedLine& line) {
    bool answered = false;
    QMetaObject::invokeMethod(
        qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    ASSERT_TRUE(line.InFlight()) << "the window's thread waited for the exchange";
}

TEST_F(DeviceWindowTest, AReadInFlightEndsAtItsNextExchangeAndTheWindowGoesWithoutWaitingForIt) {
    for (Route route : {Route::CancelButton, Route::CloseBox, Route::HostCloseWindows}) {
        SCOPED_TRACE(RouteName(route));
        QPointer<TestWindow> window = OpenBusy(CDeviceWindow::Exchange::Read, 50);
        ASSERT_FALSE(window.isNull());

        Close(window, route);
        EXPECT_TRUE(window->IsClosing());
        EXPECT_FALSE(window->saidWriting);
        // The exchange in flight is still on the line: the window waits for it, painting.
        EXPECT_FALSE(WaitFor([&] { return window.isNull(); }, 100));
        ASSERT_NO_FATAL_FAILURE(AnswersWhileTheExchangeIsHeld(line));
        line.Permit(1);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));

        EXPECT_EQ(EntriesOfThisRound(),
                  (std::vector<std::string>{"closing", "read 0", "workers ended", "port closed",
                                            "released"}));
        EXPECT_EQ(release.calls, 1);
    }
}

TEST_F(DeviceWindowTest, AWriteInFlightRunsToItsEndWhileTheWindowSaysItClosesAfterIt) {
    for (Route route : {Route::CancelButton, Route::CloseBox, Route::HostCloseWindows}) {
        SCOPED_TRACE(RouteName(route));
        QPointer<TestWindow> window = OpenBusy(CDeviceWindow::Exchange::Write, 3);
        ASSERT_FALSE(window.isNull());

        Close(window, route);
        EXPECT_TRUE(window->saidWriting);
        ASSERT_NO_FATAL_FAILURE(AnswersWhileTheExchangeIsHeld(line));
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(window.isNull()) << "closed before write " << i << " had ended";
            line.Permit(1);
            const std::string written = "write " + std::to_string(i);
            ASSERT_TRUE(WaitFor([&] { return journal.Has(written); }));
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));

        EXPECT_EQ(
            EntriesOfThisRound(),
            (std::vector<std::string>{"closing after the write", "write 0", "write 1", "write 2",
                                      "workers ended", "port closed", "released"}));
        EXPECT_EQ(release.calls, 1);
    }
}

// A window's buttons and its poll results look at CommandRunning: the command counts as running
// until what it left for the window's thread has been done, not only while its worker runs.
TEST_F(DeviceWindowTest, ACommandRunsUntilItsContinuationHasRunAndGivenTheTokenBack) {
    QPointer<TestWindow> window = Open();
    EXPECT_FALSE(window->CommandRunning());
    bool runningInContinuation = false;
    bool continued = false;
    ASSERT_TRUE(window->BusToken().TryTake());
    window->RunCommand([&]() -> CDeviceWindow::Continuation {
        line.Exchange("write 0");
        return [&] {
            runningInContinuation = window->CommandRunning();
            continued = true;
        };
    });
    EXPECT_TRUE(window->CommandRunning());
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return continued; }));
    EXPECT_TRUE(runningInContinuation);
    EXPECT_FALSE(window->CommandRunning());
    EXPECT_TRUE(window->BusToken().IsFree());
    window->cancel_->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

TEST_F(DeviceWindowTest, ACommandWaitingForTheTokenWhenTheWindowClosesNeverStarts) {
    QPointer<TestWindow> window = Open();
    window->Poll();
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); })); // the poll cycle holds the token
    window->Run(CDeviceWindow::Exchange::Write, 3);
    window->cancel_->click();
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    const std::vector<std::string> entries = Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "write 0"), 0);
    EXPECT_EQ(entries.back(), "released");
    EXPECT_EQ(release.calls, 1);
}

TEST_F(DeviceWindowTest, TheHostGoingWithAWindowOpenEndsItsWorkersAndReleasesOnce) {
    QPointer<TestWindow> window = Open();
    line.Permit(1000);
    window->Poll();
    ASSERT_TRUE(WaitFor([&] { return journal.Has("poll"); }));
    host.reset();
    EXPECT_TRUE(window.isNull());
    const std::vector<std::string> entries = Entries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
              (std::vector<std::string>{"workers ended", "port closed", "released"}));
    EXPECT_EQ(release.calls, 1);
}

TEST_F(DeviceWindowTest, AStartWithoutAnMdiAreaGivesTheConnectionBackOnce) {
    QMainWindow bare;
    QPointer<TestWindow> window = new TestWindow(line, journal);
    const pluginsupport::DeviceStart start =
        pluginsupport::DeviceStart::From(&bare, 2, &Release::Callback, &release, 7);
    EXPECT_EQ(pluginsupport::ShowDeviceWindow(std::unique_ptr<CDeviceWindow>(window), start), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(release.calls, 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"workers ended", "port closed", "released"}));

    // Shown, it takes the connection with it until it goes.
    TestWindow* shown = new TestWindow(line, journal);
    EXPECT_EQ(pluginsupport::ShowDeviceWindow(std::unique_ptr<CDeviceWindow>(shown),
                                              {host.get(), 2, &Release::Callback, &release, 3}),
              1);
    EXPECT_EQ(shown->SubWindow()->pos(), uikit::CMdiChild::InstancePosition(3));
    EXPECT_EQ(release.calls, 1);
    QPointer<TestWindow> gone(shown);
    shown->cancel_->click();
    ASSERT_TRUE(WaitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(release.calls, 2);
}

// A dialog of the window runs its own event loop on this thread's stack (a page's file dialog
// or message box, built on the stack over the page): the window is never freed inside that
// loop. A dialog of the window is closed by the window's close as its close box would close it
// (a question box answers as Escape does); one that cannot be closed while it is busy, and one
// that the window's code opened over no widget of the window, are waited for: the window goes
// once they have ended.
enum class OpenDialog { Question, BusyDialog, OverNoWidgetOfTheWindow };

// A dialog that refuses to close while it is busy, as one whose transfer runs.
class BusyDialog : public QDialog {
public:
    explicit BusyDialog(QWidget* parent) : QDialog(parent) {}
    void reject() override {
        if (!busy) {
            QDialog::reject();
        }
    }
    bool busy = true;
};

TEST_F(DeviceWindowTest, TheWindowIsNeverFreedWhileADialogOfItRuns) {
    for (OpenDialog kind :
         {OpenDialog::Question, OpenDialog::BusyDialog, OpenDialog::OverNoWidgetOfTheWindow}) {
        SCOPED_TRACE(int(kind));
        journal.Add("---");
        release.calls = 0;
        line.Reopen();
        QPointer<TestWindow> window = Open();
        window->cancel_->click(); // no worker runs: nothing holds the window any more
        ASSERT_TRUE(window->IsClosing());

        {
            // As a handler of the window does: the dialog lives on its stack until it returns.
            std::optional<QMessageBox> box;
            std::optional<BusyDialog> busy;
            QDialog* dialog = nullptr;
            if (kind == OpenDialog::BusyDialog) {
                dialog = &busy.emplace(window.data());
            } else {
                dialog = &box.emplace(kind == OpenDialog::Question ? window.data() : nullptr);
                box->setText(QStringLiteral("Replace the file?"));
                box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            }
            // Once the window has had its time to go (its workers have ended and its close has
            // looked at the dialog a good few times) the busy dialog is done and the user
            // answers the box over no widget of the window.
            int checksAfterTheWorkers = 0;
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, [&] {
                if (!window.isNull() && !window->WorkersEnded()) {
                    return;
                }
                ++checksAfterTheWorkers;
                if (checksAfterTheWorkers == 10) {
                    if (!window.isNull()) {
                        uikit::test::SaveScreenshot(window,
                                                    QStringLiteral("device_window_dialog_open"));
                    }
                    if (busy) {
                        busy->busy = false;
                    } else if (kind == OpenDialog::OverNoWidgetOfTheWindow) {
                        box->button(QMessageBox::Yes)->click();
                    }
                } else if (checksAfterTheWorkers == 500) {
                    ADD_FAILURE() << "the dialog was left open";
                    dialog->done(0);
                }
            });
            user.start(20);
            const int result = dialog->exec();
            user.stop();

            EXPECT_FALSE(window.isNull()) << "freed while its dialog ran";
            switch (kind) {
            case OpenDialog::Question:
                EXPECT_EQ(box->clickedButton(), box->button(QMessageBox::No));
                break;
            case OpenDialog::BusyDialog:
                EXPECT_GE(checksAfterTheWorkers, 10) << "closed while busy";
                EXPECT_EQ(result, QDialog::Rejected);
                break;
            case OpenDialog::OverNoWidgetOfTheWindow:
                EXPECT_EQ(box->clickedButton(), box->button(QMessageBox::Yes));
                break;
            }
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(EntriesOfThisRound(), (std::vector<std::string>{"closing", "workers ended",
                                                                  "port closed", "released"}));
        EXPECT_EQ(release.calls, 1);
    }
}

} // namespace

// A close may also begin inside a dialog loop that the window does not own: the host's exit
// sweep or "Close Window(s)" while a question over the host frame is up, a handler of the window
// whose box went to the frame because the window was minimized. The code below that dialog's
// loop may still use the window once the dialog returns: the window is freed only from the loop
// that ran when it opened (here the test's own, outside every dialog), never inside one begun
// after it opened, whoever owns it.
// A handler of `self` asks a question over the frame, and the window's close begins by `route`
// inside the question's loop; the user answers once the window has had its time to go. Then
// the handler uses its window again, as the code below a question does. The question is a bare
// box, or (`asked` Program) one asked as the program asks every question.
enum class Asked { BareBox, Program };

void AskWhileTheWindowCloses(QMainWindow* frame, TestWindow* self, Route route,
                             Asked asked = Asked::BareBox) {
    QPointer<TestWindow> window = self;
    const QString text = QStringLiteral("Read the file again?");
    QMessageBox bare(frame); // over the frame: not a dialog of the window
    bare.setText(text);
    bare.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    int ticksAfterTheWorkers = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (ticksAfterTheWorkers == 0 && !window.isNull() && !window->IsClosing()) {
            DeviceWindowTest::Close(window, route); // begun inside the question's loop
            return;
        }
        if (!window.isNull() && !window->WorkersEnded()) {
            return;
        }
        // The window has had its time to go: its close looked at it a good few times.
        if (++ticksAfterTheWorkers == 10) {
            if (!window.isNull()) {
                uikit::test::SaveScreenshot(window,
                                            QStringLiteral("device_window_foreign_question"));
            }
            auto* question = asked == Asked::BareBox
                                 ? &bare
                                 : qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            question->button(QMessageBox::Yes)->click();
        }
    });
    user.start(20);
    if (asked == Asked::BareBox) {
        bare.exec();
    } else {
        EXPECT_EQ(
            uikit::MessageBox(frame, text, uikit::MsgButtons::YesNo, uikit::MsgIcon::Question),
            uikit::IDYES);
    }
    user.stop();

    EXPECT_FALSE(window.isNull()) << "freed inside a question begun after it opened";
    // What the handler does next with its window (a freed one fails here under ASan).
    EXPECT_TRUE(self->IsClosing());
    EXPECT_TRUE(self->WorkersEnded());
    // Meanwhile it looked closed: only the question held it.
    EXPECT_TRUE(self->SubWindow()->isHidden());
}

TEST_F(DeviceWindowTest, TheWindowIsNeverFreedInsideADialogLoopBegunAfterItOpened) {
    // A bare box is held by the depth of its loop alone; the program's own questions are
    // counted runs too.
    for (Asked asked : {Asked::BareBox, Asked::Program}) {
        for (Route route : {Route::CancelButton, Route::HostCloseWindows}) {
            SCOPED_TRACE(RouteName(route));
            SCOPED_TRACE(asked == Asked::BareBox ? "bare box" : "the program's question");
            journal.Add("---");
            release.calls = 0;
            line.Reopen();
            // As a handler of the window holds it: a plain pointer, used again after the
            // question.
            TestWindow* self = Open();
            QPointer<TestWindow> window = self;
            AskWhileTheWindowCloses(host.get(), self, route, asked);
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
            EXPECT_EQ(EntriesOfThisRound(), (std::vector<std::string>{"closing", "workers ended",
                                                                      "port closed", "released"}));
            EXPECT_EQ(release.calls, 1);
        }
    }
}

// Work that does not return to the event loop keeps a wait window painted between its steps:
// each pump runs above the code that called it, as a dialog's loop does, so a window closed
// meanwhile is not freed inside one, and that code finds it alive when the pump returns.
TEST_F(DeviceWindowTest, TheWindowIsNeverFreedInsideAWaitWindowsPump) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    pantegra::CWaitDialog wait(QStringLiteral("operation in progress..."));
    wait.ShowNow();
    uikit::test::SaveScreenshot(self, QStringLiteral("device_window_wait_pump"));
    self->CloseWindow();
    // The work's steps go on until the close has had every chance to free the window: its
    // workers have ended and it looked closed, then a good few pumps more.
    const QDeadlineTimer hang(std::chrono::seconds(30));
    int pumpsAfterTheClose = 0;
    while (pumpsAfterTheClose < 50 && !hang.hasExpired()) {
        wait.KeepPainted();
        ASSERT_FALSE(window.isNull()) << "freed inside a pump begun after it opened";
        // The caller's next line uses the window, as the work's next step would.
        if (self->WorkersEnded() && self->SubWindow()->isHidden()) {
            ++pumpsAfterTheClose;
        }
    }
    EXPECT_EQ(pumpsAfterTheClose, 50) << "the close never ended its workers";
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "not freed once the pumps ended";
    EXPECT_EQ(release.calls, 1);
}

// A window opened inside a loop that has ended since (the action of a context menu, which runs
// a loop of its own): a question begun later at that same depth still began after the window
// opened. Here the test's loop stands for the program's main loop.
TEST_F(DeviceWindowTest, AWindowOpenedInsideALoopThatHasEndedIsNotFreedInALaterOneAsDeep) {
    QEventLoop main;
    TestWindow* self = nullptr;
    QPointer<TestWindow> window;
    QTimer::singleShot(0, [&] {
        QEventLoop menu;
        QTimer::singleShot(0, [&] {
            self = Open();
            window = self;
            menu.quit();
        });
        menu.exec();
        // The main loop waits for the user's next step, then a handler asks its question.
        QTimer::singleShot(50, [&] {
            AskWhileTheWindowCloses(host.get(), self, Route::CancelButton);
            main.quit();
        });
    });
    main.exec();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(release.calls, 1);
}

namespace {

// A change the user confirmed while a read of the window still held the device: the read ends,
// gives the device back, the change is carried out and the window goes. The close must not
// leave the device taken by a read whose end it no longer hears of.
TEST_F(DeviceWindowTest, AConfirmedChangeBehindAReadInFlightIsCarriedOutAndTheWindowGoes) {
    TestWindow* self = OpenBusy(CDeviceWindow::Exchange::Read, 1);
    ASSERT_NE(self, nullptr);
    QPointer<TestWindow> window = self;
    bool changeStarted = false;
    self->WhenBusTakenForChange(QStringLiteral("change"), [&changeStarted, self, this] {
        changeStarted = true;
        self->RunCommand(
            [this] {
                line.Exchange("change");
                return CDeviceWindow::Continuation{};
            },
            CDeviceWindow::Exchange::Write);
    });
    self->CloseWindow();
    line.Permit(10);
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window never went";
    EXPECT_TRUE(changeStarted) << "the confirmed change never got the device";
    if (!window.isNull()) {
        window->SubWindow()->hide();
    }
}

// A confirmed change already on the line when the close begins runs to its end, and its
// outcome is said before the window goes, as for one that still waited for the device.
TEST_F(DeviceWindowTest, TheOutcomeOfAConfirmedChangeOnTheLineAtTheCloseIsSaidBeforeTheWindowGoes) {
    journal.Add("---");
    line.Reopen();
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    self->WhenBusTakenForChange(QStringLiteral("change"), [self, this] {
        self->RunCommand(
            [this] {
                line.Exchange("change");
                return CDeviceWindow::Continuation{[this] { journal.Add("outcome said"); }};
            },
            CDeviceWindow::Exchange::Write);
    });
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    self->CloseWindow();
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(journal.Has("change"));
    EXPECT_TRUE(journal.Has("outcome said")) << "the change's outcome was never said";
}

// A window opened inside a loop that has just ended (a context menu's action), and a question
// asked at that same depth at once, before the outer loop has waited for anything: that
// question still began after the window opened, and a close begun inside it must not free the
// window under it.
TEST_F(DeviceWindowTest, AQuestionAskedAsSoonAsTheLoopAWindowOpenedInEndsDoesNotFreeIt) {
    QEventLoop main;
    TestWindow* self = nullptr;
    QPointer<TestWindow> window;
    QTimer::singleShot(0, [&] {
        QEventLoop menu;
        QTimer::singleShot(0, [&] {
            self = Open();
            window = self;
            menu.quit();
        });
        menu.exec();
        AskWhileTheWindowCloses(host.get(), self, Route::CancelButton, Asked::Program);
        main.quit();
    });
    main.exec();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(release.calls, 1);
}

} // namespace
