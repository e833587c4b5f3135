// The writes of the reader page asked for while the poll cycle holds the bus token, then the
// window closed (Cancel, the host's Close Window(s)): each reaches the reader before the window
// goes, and its outcome is said in a box, as the window's outcome line and grid go with it.
// Empty List closed while it reads the list it is to delete deletes it all. Reset Totals on a
// reader that stopped answering changes no figure it did not read, and says so once.
#include "black_list_reads.h"
#include "window_fixture.h"

#include "ui/AuditPage.h"
#include "ui/BlackListEntryDialog.h"
#include "ui/BlackListPage.h"
#include "ui/ModePage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_AuditDialog;
using tolvane::CTLNReaderTabDialog_BlackListDialog;
using tolvane::PageSlot;
using Serials = std::vector<std::uint32_t>;

enum class Route { CancelButton, HostClose };

const char* RouteName(Route route) {
    return route == Route::CancelButton ? "Cancel" : "Close Window(s)";
}

// A write's last exchange: the request naming `address` once the command of `coil` has been
// carried out `times` times.
struct LastExchange {
    std::uint16_t coil;
    int times;
    std::uint16_t address;
};

// A write of the reader page: what the test prepares on the page and the reader, the button
// that asks for it, and what the reader holds once it went through.
struct WriteCase {
    const char* name;
    PageSlot page;
    std::function<void(devsim::ModbusReaderSim&)> seed;
    // Prepares the page (the window's pages shown); the button to press.
    std::function<QAbstractButton*(CTolvaneNewDialog*, tolvane::CTLNPage*)> prepare;
    std::function<bool(const devsim::ModbusReaderSim&)> written;
    QString said; // the box that says the outcome as the window goes
    // How the box begins when the reader, starved by a loaded machine, missed its time: the
    // write was not taken, and says so; the case is tried again.
    QString missed;
    LastExchange last;
};

class CloseWritesTest : public WindowTest {
protected:
    static CTLNReaderTabDialog_BlackListDialog* BlackList(tolvane::CTLNPage* page) {
        return dynamic_cast<CTLNReaderTabDialog_BlackListDialog*>(page);
    }
    void Close(CTolvaneNewDialog* window, Route route) {
        if (route == Route::CancelButton) {
            ASSERT_TRUE(window->CancelButton()->isEnabled());
            window->CancelButton()->click();
        } else {
            EXPECT_TRUE(window->RequestClose());
        }
    }
    // A window on a ModBus reader holding `serials`, its black-list page showing them read.
    CTLNReaderTabDialog_BlackListDialog* OpenBlackListRead(devsim::ModbusReaderSim& sim,
                                                           const Serials& serials) {
        SeedModBusReader(sim);
        sim.SetBlackList(serials);
        auto* page = OpenOnPage<CTLNReaderTabDialog_BlackListDialog>(tolvane::kDeviceModBus,
                                                                     PageSlot::BlackList);
        if (page == nullptr || !ReadListWhole(page->Window(), page, boxes)) {
            return nullptr;
        }
        boxes.Clear();
        return page;
    }
    // A window on a ModBus reader prepared for `c`, on the case's page.
    tolvane::CTLNPage* OpenFor(const WriteCase& c, devsim::ModbusReaderSim& sim) {
        SeedModBusReader(sim);
        if (c.seed) {
            c.seed(sim);
        }
        return OpenOnPage<tolvane::CTLNPage>(tolvane::kDeviceModBus, c.page);
    }
    std::vector<WriteCase> Cases() {
        const auto blackList = [this](CTolvaneNewDialog* window, tolvane::CTLNPage* page,
                                      int button) -> QAbstractButton* {
            CTLNReaderTabDialog_BlackListDialog* list = BlackList(page);
            if (!ReadListWhole(window, list, boxes)) {
                return nullptr;
            }
            list->Grid()->SetFocusCell(2, 1);
            return list->Button(button);
        };
        const auto seedList = [](devsim::ModbusReaderSim& sim) {
            sim.SetBlackList({501, 502, 503});
        };
        return {
            {"Write M / P / V",
             PageSlot::Mode,
             nullptr,
             [](CTolvaneNewDialog* window, tolvane::CTLNPage* page) -> QAbstractButton* {
                 qobject_cast<QLineEdit*>(uikit::FindControl(page, tolvane::mode_page::kOperator))
                     ->setText("4321");
                 return window->ReaderPage()->WriteAllButton();
             },
             [](const devsim::ModbusReaderSim& sim) {
                 return sim.Register(reader_map::kOperatorCode) == 4321;
             },
             "Written: Mode, Price, Validators.",
             "Not taken by the reader",
             {reader_map::kCmdStoreSettings, 1, reader_map::kCommandResult}},
            {"Synch Time",
             PageSlot::Mode,
             [](devsim::ModbusReaderSim& sim) {
                 sim.SetClock({0, 0, 0, 1, 1, 1});
             },
             [](CTolvaneNewDialog* window, tolvane::CTLNPage*) -> QAbstractButton* {
                 return window->ReaderPage()->SynchTimeButton();
             },
             [](const devsim::ModbusReaderSim& sim) { return sim.Clock()[5] != 1; },
             "The reader's clock was set to the PC's time.",
             "The reader did not take the PC's time.",
             {reader_map::kCmdSetClock, 1, reader_map::kCmdSetClock}},
            {"Delete Serial",
             PageSlot::BlackList,
             seedList,
             [blackList](CTolvaneNewDialog* window, tolvane::CTLNPage* page) {
                 return blackList(window, page, tolvane::black_list_page::kDelete);
             },
             [](const devsim::ModbusReaderSim& sim) {
                 return sim.BlackList() == Serials{501, 503};
             },
             "\"Delete Serial\" was carried out.",
             "1 of 1 serials were not deleted",
             {reader_map::kCmdDeleteBlackList, 1, reader_map::kCommandResult}},
            {"Empty List",
             PageSlot::BlackList,
             seedList,
             [blackList](CTolvaneNewDialog* window, tolvane::CTLNPage* page) {
                 return blackList(window, page, tolvane::black_list_page::kEmpty);
             },
             [](const devsim::ModbusReaderSim& sim) { return sim.BlackList().empty(); },
             "\"Empty List\" was carried out.",
             "The reader's list could not be read",
             {reader_map::kCmdDeleteBlackList, 3, reader_map::kCommandResult}},
        };
    }
};

// The poll cycle (here the test) holds the token as the button is pressed: the write waits for
// it, and the close begins meanwhile. The token comes back, the write is sent whole, and the
// box says how it ended; the window then goes.
TEST_F(CloseWritesTest, AWriteWaitingForTheReaderWhenTheCloseBeginsIsCarriedOutAndSaid) {
    for (const WriteCase& c : Cases()) {
        int routesDone = 0;
        for (int attempt = 0; routesDone < 2 && attempt < 10; ++attempt) {
            const Route route = routesDone == 0 ? Route::CancelButton : Route::HostClose;
            SCOPED_TRACE(std::string(c.name) + ", " + RouteName(route));
            devsim::ModbusReaderSim sim(ports, "COM1");
            auto* page = OpenFor(c, sim);
            ASSERT_NE(page, nullptr);
            CTolvaneNewDialog* window = page->Window();
            QPointer<CTolvaneNewDialog> open = window;
            const int releasedBefore = released.calls;
            QAbstractButton* button = c.prepare(window, page);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(TakeTokenWhileEnabled(window, button));
            boxes.Clear();
            button->click();
            EXPECT_TRUE(window->CancelButton()->isEnabled()) << "Cancel greyed by the write";
            Close(window, route);
            ASSERT_TRUE(window->IsClosing());
            QApplication::processEvents();
            uikit::test::SaveScreenshot(window, "keysystem_close_while_write_waits");
            window->BusToken().Release();

            ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
            const std::vector<QString> said = boxes.Texts();
            if (!c.written(sim) && said.size() == 1 && said.front().startsWith(c.missed)) {
                continue; // the reader missed its time: tried again
            }
            ++routesDone;
            EXPECT_TRUE(c.written(sim)) << "the write was dropped by the close";
            EXPECT_EQ(boxes.Texts(), std::vector<QString>{c.said});
            EXPECT_EQ(released.calls - releasedBefore, 1);
        }
        EXPECT_EQ(routesDone, 2) << c.name << ": the reader missed its time at every attempt";
    }
}

// The host's exit has waited its limit while a write's last exchange is on the line (the reader
// holds its reply): the exit's stop comes, then the reply. The reader took the write whole, so
// the exit does not name it as not completed, and the window says its outcome as usual.
TEST_F(CloseWritesTest, AWriteThatEndsWholeDespiteTheExitsStopIsNotNamed) {
    for (const WriteCase& c : Cases()) {
        bool done = false;
        for (int attempt = 0; !done && attempt < 10; ++attempt) {
            SCOPED_TRACE(c.name);
            devsim::ModbusReaderSim sim(ports, "COM1");
            auto* page = OpenFor(c, sim);
            ASSERT_NE(page, nullptr);
            CTolvaneNewDialog* window = page->Window();
            QPointer<CTolvaneNewDialog> open = window;
            QAbstractButton* button = c.prepare(window, page);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(TakeTokenWhileEnabled(window, button));
            boxes.Clear();
            sim.HoldReplyAfterCommand(c.last.coil, c.last.times, c.last.address);
            button->click();
            window->BusToken().Release();
            ASSERT_TRUE(WaitFor([&] { return sim.ReplyHeld(); }, kPagesReadLimitMs))
                << "the write's last exchange never came";
            EXPECT_TRUE(window->RequestClose());
            EXPECT_EQ(window->StopForExit(), QStringList{});
            sim.ReleaseHeldReply();
            ASSERT_TRUE(WaitFor([&] { return window->ExitStopSettled(); }, kPagesReadLimitMs));
            const QStringList named = window->TakeExitOutcome();
            ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
            const std::vector<QString> said = boxes.Texts();
            if (!c.written(sim) && said.size() == 1 && said.front().startsWith(c.missed)) {
                continue; // the reader missed its time: tried again
            }
            done = true;
            EXPECT_TRUE(c.written(sim));
            EXPECT_EQ(named, QStringList{}) << "a write the reader took whole was named";
            EXPECT_EQ(said, std::vector<QString>{c.said});
        }
        EXPECT_TRUE(done) << c.name << ": the reader missed its time at every attempt";
    }
}

// Add Serial's write starts as the entry dialog is answered; the window is closed at once. The
// reader takes the serial, and the box says so rather than that the list's read-back, which the
// close stops, failed.
TEST_F(CloseWritesTest, AddSerialClosedAsItWritesIsSaidCarriedOut) {
    for (const Route route : {Route::CancelButton, Route::HostClose}) {
        SCOPED_TRACE(RouteName(route));
        devsim::ModbusReaderSim sim(ports, "COM1");
        auto* page = OpenBlackListRead(sim, {501, 502});
        ASSERT_NE(page, nullptr);
        CTolvaneNewDialog* window = page->Window();
        QPointer<CTolvaneNewDialog> open = window;
        bool closed = false;
        WhenDialogShows<tolvane::CBlackListEntryDialog>([&](auto& dialog) {
            dialog.SerialEdit()->setText("9999");
            dialog.accept();
            // The write is on the line once the dialog's loop has returned.
            QTimer::singleShot(0, window, [&] {
                closed = true;
                Close(window, route);
            });
        });
        ASSERT_TRUE(ClickWhenEnabled(page->Button(tolvane::black_list_page::kAdd)));
        ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
        EXPECT_TRUE(closed);
        EXPECT_EQ(sim.BlackList(), (Serials{501, 502, 9999}));
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"\"Add Serial\" was carried out."});
    }
}

// Empty List reads the reader's list to know what to delete; a close during that read lets it
// end, and every entry goes.
TEST_F(CloseWritesTest, EmptyListClosedDuringItsReadDeletesEveryEntry) {
    for (const Route route : {Route::CancelButton, Route::HostClose}) {
        SCOPED_TRACE(RouteName(route));
        devsim::ModbusReaderSim sim(ports, "COM1");
        Serials serials;
        for (std::uint32_t i = 1; i <= 30; ++i) {
            serials.push_back(500 + i);
        }
        auto* page = OpenBlackListRead(sim, serials);
        ASSERT_NE(page, nullptr);
        CTolvaneNewDialog* window = page->Window();
        QPointer<CTolvaneNewDialog> open = window;
        const auto reads = [&] {
            const std::vector<devsim::ModbusRequest> requests = sim.Requests();
            return std::count_if(requests.begin(), requests.end(), [](const auto& r) {
                return r.function == 0x06 && r.address == reader_map::kBlackListIndex;
            });
        };
        // Each entry's read takes a few polls of its command: the read lasts long enough for the
        // close to come in the middle of it.
        sim.SetCommandCompletion(devsim::CommandCompletion::AfterPolls, 3);
        sim.ClearRequests();
        ASSERT_TRUE(ClickWhenEnabled(page->Button(tolvane::black_list_page::kEmpty)));
        ASSERT_TRUE(WaitFor([&] { return reads() >= 2; }));
        ASSERT_EQ(sim.CommandCount(reader_map::kCmdDeleteBlackList), 0)
            << "the close came after the read";
        Close(window, route);
        ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
        EXPECT_EQ(sim.BlackList(), Serials{});
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"\"Empty List\" was carried out."});
    }
}

// Reset Totals on a legacy reader that stopped answering: the reset is not confirmed and nothing
// can be read back. The page keeps every figure it read before (the deposit's reset date does
// not turn into the 1-01-2000 of a reader that cannot tell it), and says so in one message.
TEST_F(CloseWritesTest, AResetOnASilentReaderChangesNoFigureAndSaysSoOnce) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    auto* page =
        OpenOnPage<CTLNReaderTabDialog_AuditDialog>(tolvane::kDeviceLegacy, PageSlot::Audit);
    ASSERT_NE(page, nullptr);
    CTolvaneNewDialog* window = page->Window();
    QPushButton* reset = page->Button(tolvane::audit_page::kResetTotals);
    ASSERT_TRUE(TakeTokenWhileEnabled(window, reset));
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    std::vector<QString> before;
    for (QLabel* label : labels) {
        before.push_back(label->text());
    }
    sim.InjectFault(devsim::LegacyFault::Silence);
    boxes.Clear();
    reset->click();
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return !page->ResetUnderWay(); }, kPagesReadLimitMs));
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_audit_reset_silent_reader");
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->text(), before[static_cast<std::size_t>(i)])
            << "a figure not read: control " << uikit::ControlId(labels[i]);
    }
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"The reader did not answer: the reset may not have been "
                                   "carried out, and the figures shown are the ones read before "
                                   "it."});
    sim.ClearFaults();
}

} // namespace
} // namespace window_test
