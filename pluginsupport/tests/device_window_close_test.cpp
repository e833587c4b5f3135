// The device-window base's close against what could hold it for ever: the bus token comes back
// whatever drops it (a result the close drops on its way, a command the close refuses, a
// confirmed change that ends during the close), every confirmed change that ends during the
// close has its outcome said, in order, and every wait of the close ends within the window's
// limit, after which the window says which confirmed change it did not carry out and goes.
#include "device_window_fixture.h"

#include "uikit/test/message_box_recorder.h"

using namespace device_window_test;

namespace {

class DeviceWindowCloseTest : public DeviceWindowTest {
protected:
    // Entries of the journal (of this round only, with `thisRound`) that are one of `names`, in
    // order.
    std::vector<std::string> Only(std::initializer_list<std::string> names,
                                  bool thisRound = false) const {
        std::vector<std::string> kept;
        for (const std::string& entry : thisRound ? EntriesOfThisRound() : Entries()) {
            if (std::find(names.begin(), names.end(), entry) != names.end()) {
                kept.push_back(entry);
            }
        }
        return kept;
    }

    uikit::test::MessageBoxRecorder boxes;
};

// The poll cycle holds the token, inside an exchange, when a change is confirmed and the window
// closed: the poll's result, with the token, is posted to a window whose close has detached the
// bridge, and is dropped. The token comes back with it: the change is carried out and its
// outcome said, and the window goes.
TEST_F(DeviceWindowCloseTest, ATokenHandedOverInAResultTheCloseDropsComesBack) {
    for (Route route : {Route::CancelButton, Route::HostCloseWindows}) {
        SCOPED_TRACE(RouteName(route));
        journal.Add("---");
        line.Reopen();
        TestWindow* self = Open();
        QPointer<TestWindow> window = self;
        self->PollHandingOver();
        ASSERT_TRUE(WaitFor([&] { return line.InFlight(); })); // the poll holds the token
        self->Change("change");
        Close(self, route);
        uikit::test::SaveScreenshot(self, QStringLiteral("device_window_close_poll_holds"));
        line.Permit(1); // the poll's exchange ends; its result is dropped by the close
        ASSERT_TRUE(WaitFor([&] { return line.InFlight() || window.isNull(); }));
        line.Permit(1); // the change's
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        const std::vector<std::string> round = EntriesOfThisRound();
        EXPECT_EQ(std::count(round.begin(), round.end(), "poll shown"), 0);
        EXPECT_TRUE(std::find(round.begin(), round.end(), "change said") != round.end())
            << "the change never got the token";
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

// A caller holds the token (a question between the steps of a sequence) while a confirmed
// change waits behind it, and the window closes meanwhile: the caller's next command is refused
// by the close, which gives the token back, so the change is carried out.
TEST_F(DeviceWindowCloseTest, ACommandTheCloseRefusesGivesItsCallersTokenBack) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    ASSERT_TRUE(self->BusToken().TryTake()); // the caller, asking the user
    self->Change("change");
    self->CloseWindow();
    bool ran = false;
    self->RunCommand([&ran] {
        ran = true;
        return CDeviceWindow::Continuation{};
    });
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_FALSE(ran) << "a command started during the close";
    EXPECT_EQ(Only({"change", "change said"}), (std::vector<std::string>{"change", "change said"}));
    EXPECT_TRUE(boxes.Texts().empty()) << "the change was said not to be carried out";
}

// Three confirmed changes: the first on the line, the others waiting, when the window closes.
// Each ends during the close and gives the token to the next; each outcome is said, in the order
// the changes were carried out, before the window goes.
TEST_F(DeviceWindowCloseTest, EveryConfirmedChangeEndingDuringTheCloseIsCarriedOutAndSaidInOrder) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    self->Change("first");
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    self->Change("second");
    self->Change("third");
    self->CloseWindow();
    EXPECT_TRUE(self->saidWriting);
    for (const char* name : {"first", "second", "third"}) {
        ASSERT_TRUE(WaitFor([&] { return line.InFlight() || window.isNull(); }))
            << name << " never got the token";
        ASSERT_FALSE(window.isNull()) << "the window went before " << name << " was carried out";
        line.Permit(1);
        ASSERT_TRUE(WaitFor([&] { return journal.Has(name); }));
    }
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Only({"first", "second", "third", "first said", "second said", "third said",
                    "workers ended"}),
              (std::vector<std::string>{"first", "second", "third", "first said", "second said",
                                        "third said", "workers ended"}));
}

// Whatever the close waits for, it waits no longer than the window's limit: a confirmed change
// whose token never comes back is dropped and said not to have been carried out, by its name;
// a window whose command stays on a silent line is hidden at once, so that to the user and the
// host it has gone, and is freed once the command has ended. Never before: the worker uses it.
TEST_F(DeviceWindowCloseTest, EveryWaitOfTheCloseEndsWithinTheWindowsLimit) {
    enum class Wait { TokenNeverBack, WriteOnASilentLine, ReadOnASilentLine };
    const struct {
        const char* name;
        Wait wait;
    } cases[] = {
        {"token never back", Wait::TokenNeverBack},
        {"write on a silent line", Wait::WriteOnASilentLine},
        {"read on a silent line", Wait::ReadOnASilentLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Add("---");
        line.Reopen();
        boxes.Clear();
        release.calls = 0;
        TestWindow* self = Open();
        QPointer<TestWindow> window = self;
        self->SetCloseLimit(std::chrono::milliseconds(200));
        switch (c.wait) {
        case Wait::TokenNeverBack:
            // Taken by something that never gives it back: a worker stuck with it.
            ASSERT_TRUE(self->BusToken().TryTake());
            self->Change("Reset counters");
            break;
        case Wait::WriteOnASilentLine:
            self->Change("Reset counters");
            break;
        case Wait::ReadOnASilentLine:
            self->Run(CDeviceWindow::Exchange::Read, 1);
            break;
        }
        if (c.wait != Wait::TokenNeverBack) {
            ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
        }
        self->CloseWindow();
        if (c.wait == Wait::TokenNeverBack) {
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the close waited for ever";
            EXPECT_EQ(boxes.Texts(),
                      (std::vector<QString>{"The window closed before \"Reset counters\" could be "
                                            "carried out: it was not sent to the device."}));
            EXPECT_FALSE(journal.Has("Reset counters"));
            EXPECT_EQ(release.calls, 1);
            continue;
        }
        // The line stays silent: past the limit the window has gone for the user and the host.
        ASSERT_TRUE(WaitFor([&] { return self->SubWindow()->isHidden(); }))
            << "the close waited for ever";
        EXPECT_FALSE(window.isNull()) << "freed while its worker used it";
        EXPECT_EQ(release.calls, 0);
        line.Permit(1); // the exchange ends at last
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(release.calls, 1);
        if (c.wait == Wait::WriteOnASilentLine) {
            EXPECT_TRUE(journal.Has("Reset counters said")) << "its outcome was never said";
        }
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

// A write's outcome is said whatever close comes while it is on the line, as a confirmed
// change's is; a read's is not (the read stops at its next exchange).
TEST_F(DeviceWindowCloseTest, AWritesOutcomeIsSaidBeforeTheWindowGoesAReadsIsNot) {
    for (auto kind : {CDeviceWindow::Exchange::Write, CDeviceWindow::Exchange::Read}) {
        const bool write = kind == CDeviceWindow::Exchange::Write;
        SCOPED_TRACE(write ? "write" : "read");
        journal.Add("---");
        line.Reopen();
        TestWindow* self = Open();
        QPointer<TestWindow> window = self;
        ASSERT_TRUE(self->BusToken().TryTake());
        self->RunSaying(kind);
        ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
        self->CloseWindow();
        EXPECT_EQ(self->saidWriting, write);
        line.Permit(1);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        const std::vector<std::string> round = EntriesOfThisRound();
        EXPECT_EQ(std::count(round.begin(), round.end(), write ? "write said" : "read said"),
                  write ? 1 : 0);
    }
}

// A box goes over the widget that says it while the window is open, and over the host's frame
// once the window closes (the window closes the boxes over it as it goes).
TEST_F(DeviceWindowCloseTest, ABoxGoesOverTheHostsFrameOnceTheWindowCloses) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    QWidget page; // stands for a page of the window (never freed with it here)
    EXPECT_EQ(self->BoxParent(), self);
    EXPECT_EQ(self->BoxParent(&page), &page);
    ASSERT_TRUE(self->BusToken().TryTake());
    self->RunSaying(CDeviceWindow::Exchange::Write);
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    self->CloseWindow();
    EXPECT_EQ(self->BoxParent(), host.get());
    EXPECT_EQ(self->BoxParent(&page), host.get());
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

// A command refused because another is still on the worker leaves the window as it was: the
// read on the line is still a read for the close, which stops it instead of waiting for it.
TEST_F(DeviceWindowCloseTest, ACommandRefusedWhileAnotherRunsChangesNothingOfTheWindow) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    ASSERT_TRUE(self->BusToken().TryTake());
    self->RunSaying(CDeviceWindow::Exchange::Read);
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    bool ran = false;
    self->RunCommand(
        [&ran] {
            ran = true;
            return CDeviceWindow::Continuation{};
        },
        CDeviceWindow::Exchange::Write);
    self->CloseWindow();
    EXPECT_FALSE(self->saidWriting) << "the refused write was taken for the command on the line";
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_FALSE(ran);
}

// The host's exit has stopped waiting for a window still writing: its exchanges stop now, the
// write's too, so the worker ends at its next exchange; a change still waiting is named as not
// completed at once, and never sent; the write on the line is named once its exchange has ended
// short of the write's end, and the window stays until the exit has asked.
TEST_F(DeviceWindowCloseTest, AnExitThatNoLongerWaitsStopsTheWriteAtItsNextExchangeAndNamesIt) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    self->Change("Write Settings", 5);
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    self->Change("Reset counters");
    self->CloseWindow();
    EXPECT_TRUE(self->saidWriting);
    EXPECT_EQ(self->StopForExit(), QStringList{"Reset counters"});
    EXPECT_FALSE(self->ExitStopSettled());
    line.Permit(1); // the exchange on the line ends; no other is sent
    ASSERT_TRUE(WaitFor([&] { return self->ExitStopSettled(); }));
    ASSERT_TRUE(WaitFor([&] { return self->WorkersEnded(); }));
    EXPECT_FALSE(window.isNull()) << "gone before the exit asked how its write ended";
    EXPECT_EQ(self->TakeExitOutcome(), QStringList{"Write Settings"});
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(journal.Has("Write Settings 0"));
    EXPECT_FALSE(journal.Has("Write Settings 1")) << "the write went on after the exit stopped it";
    EXPECT_FALSE(journal.Has("Reset counters"));
    EXPECT_FALSE(journal.Has("Write Settings said failed")) << "said twice: the exit names it";
    EXPECT_EQ(release.calls, 1);
}

// The exit's stop came while the write's last exchange was on the line, and the device took it:
// the write is not named as not completed, and its own outcome is said.
TEST_F(DeviceWindowCloseTest, AWriteThatEndsWholeDespiteTheExitsStopIsNotNamed) {
    TestWindow* self = Open();
    QPointer<TestWindow> window = self;
    self->Change("Write Settings");
    ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
    self->CloseWindow();
    EXPECT_EQ(self->StopForExit(), QStringList{});
    line.Permit(1);
    ASSERT_TRUE(WaitFor([&] { return self->ExitStopSettled(); }));
    EXPECT_EQ(self->TakeExitOutcome(), QStringList{});
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(journal.Has("Write Settings said"));
}

// The window's line (its port, its session) ends once, after every worker, and never on the
// window's thread when the window closes: closing a port may wait until what it still sends has
// left. The outcome of a write said at the close comes after it (it must not use the line). A
// window the host destroys without the close ends its line there, once.
TEST_F(DeviceWindowCloseTest, TheLineEndsOnceAfterTheWorkersAndOffTheWindowsThreadAtTheClose) {
    for (Route route : {Route::CancelButton, Route::CloseBox, Route::HostCloseWindows}) {
        SCOPED_TRACE(RouteName(route));
        journal.Add("---");
        line.Reopen();
        TestWindow* self = Open();
        QPointer<TestWindow> window = self;
        self->journalLineEnd = true;
        ASSERT_TRUE(self->BusToken().TryTake());
        self->RunSaying(CDeviceWindow::Exchange::Write);
        ASSERT_TRUE(WaitFor([&] { return line.InFlight(); }));
        Close(self, route);
        uikit::test::SaveScreenshot(self, QStringLiteral("device_window_close_line_end"));
        line.Permit(1);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(
            Only({"write", "line ended on another thread", "line ended on the window's thread",
                  "line ended during an exchange", "write said", "workers ended"},
                 /*thisRound=*/true),
            (std::vector<std::string>{"write", "line ended on another thread", "write said",
                                      "workers ended"}));
    }

    journal.Add("---");
    line.Reopen();
    QPointer<TestWindow> window = Open();
    window->journalLineEnd = true;
    line.Permit(1000);
    window->Poll();
    ASSERT_TRUE(WaitFor([&] { return journal.Has("poll"); }));
    host.reset();
    ASSERT_TRUE(window.isNull());
    const std::vector<std::string> round = EntriesOfThisRound();
    ASSERT_GE(round.size(), 4u);
    EXPECT_EQ(std::count(round.begin(), round.end(), "line ended on the window's thread"), 1);
    EXPECT_EQ(std::vector<std::string>(round.end() - 4, round.end()),
              (std::vector<std::string>{"line ended on the window's thread", "workers ended",
                                        "port closed", "released"}));
}

} // namespace
