// The audit page and its detailed accounting window in a real key-system window against the
// reader simulators, offscreen: counters and row activation for a ModBus and a legacy MDB
// reader, a reset through the button, and "Details" on a 120-line reader with its grids, the
// warning after a failed read, and the page's buttons once the window closes.
#include "window_fixture.h"

#include "model/AuditModel.h"
#include "model/KeySystemTextIds.h"
#include "ui/AuditDetailDialog.h"
#include "ui/AuditPage.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_AuditDialog;
using tolvane::CTLNReaderTabDialog_AuditDialog_DetailDialog;
using namespace tolvane::audit_page;
namespace ad = tolvane::audit_detail;

bool Enabled(QWidget* page, int id) {
    QWidget* w = uikit::FindControl(page, id);
    return w != nullptr && w->isEnabled();
}

QString LabelText(QWidget* page, int id) {
    auto* label = qobject_cast<QLabel*>(uikit::FindControl(page, id));
    return label != nullptr ? label->text() : QString("<none>");
}

std::vector<int> RowsOn(QWidget* page) {
    std::vector<int> on;
    for (int i = 0; i < 14; ++i) {
        if (Enabled(page, kPartialValue[i]) && Enabled(page, kTotalsCaption[i])) {
            on.push_back(i + 1);
        }
    }
    return on;
}

class AuditPageTest : public WindowTest {
protected:
    CTLNReaderTabDialog_AuditDialog* OpenPage(std::uint8_t kind) {
        auto* page = OpenOnPage<CTLNReaderTabDialog_AuditDialog>(kind, tolvane::PageSlot::Audit);
        window = page != nullptr ? page->Window() : nullptr;
        return page;
    }
    void Screenshot(const char* name) {
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, name);
    }

    CTolvaneNewDialog* window = nullptr;
};

TEST_F(AuditPageTest, ModBusExecutiveShowsMoneyAndItsRows) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPartialCounters + 2 * 4 + 1, 12345); // sale, low word
    sim.SetRegister(reader_map::kTotalCounters + 2 * 0, 1);           // notes, high word
    sim.SetRegisters(reader_map::kPartialResetDate, {0x0507, 0x0913, 0x001A});
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    Screenshot("keysystem_audit_page_modbus");
    EXPECT_EQ(LabelText(page, kPartialValue[4]), "     123.45");
    EXPECT_EQ(LabelText(page, kTotalsValue[0]), "     655.36");
    EXPECT_EQ(RowsOn(page), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_GE(label->width(), label->sizeHint().width())
                << "cut: " << label->text().toStdString();
        }
    }
    EXPECT_TRUE(Enabled(page, kHappyHourBox));
    EXPECT_FALSE(Enabled(page, kHappyHourResetCaption));
    EXPECT_TRUE(Enabled(page, kHappyHourResetDate));
    EXPECT_TRUE(Enabled(page, kDetails));
    // Bail is off in the reader's settings: the whole deposit group stays grey.
    EXPECT_FALSE(Enabled(page, kDepositBox));
    EXPECT_FALSE(Enabled(page, kResetDeposit));
    EXPECT_TRUE(uikit::FindControl(page, kPartialValue[13])->isHidden());
}

TEST_F(AuditPageTest, ResetTotalsClearsTheReaderAndShowsItsDate) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kTotalCounters + 1, 700);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LabelText(page, kTotalsValue[0]), "       7.00");
    sim.SetClock({0, 30, 12, 1, 2, 27});
    ASSERT_TRUE(ClickAndWait(window, page->Button(kResetTotals)));
    EXPECT_EQ(sim.Register(reader_map::kTotalCounters + 1), 0);
    EXPECT_EQ(LabelText(page, kTotalsValue[0]), "       0.00");
    EXPECT_EQ(LabelText(page, kTotalsResetDate), " 1-02-2027   12:30:00");
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    EXPECT_TRUE(page->Button(kResetTotals)->isEnabled());
}

// A reset the reader does not confirm is said; the page shows what the reader holds after it.
TEST_F(AuditPageTest, AResetTheReaderDoesNotConfirmIsSaid) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kTotalCounters + 1, 700);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // The reader never clears the command: the reset is not confirmed.
    sim.SetCommandCompletion(devsim::CommandCompletion::Never);
    boxes.Clear();
    // The poll cycle's key probes wait out the command as well: the reset may wait long for
    // its turn on a loaded machine.
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kResetTotals)));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }, kPagesReadLimitMs));
    EXPECT_EQ(boxes.Texts().front(),
              "The reader did not confirm the reset: the figures shown are the ones it holds now.");
    EXPECT_TRUE(WaitFor([&] { return window->StatusTextLabel()->text().isEmpty(); }));
}

// A reset the user asked for that still waits for the reader when the window's close begins
// is carried out before the window goes, by either way of closing it.
TEST_F(AuditPageTest, AResetAskedForBeforeTheCloseReachesTheReaderBeforeTheWindowGoes) {
    enum class Route { CancelButton, HostCloseWindows };
    for (const Route route : {Route::CancelButton, Route::HostCloseWindows}) {
        SCOPED_TRACE(route == Route::CancelButton ? "Cancel" : "Close Window(s)");
        devsim::ModbusReaderSim sim(ports, "COM1");
        SeedModBusReader(sim);
        sim.SetRegister(reader_map::kTotalCounters + 1, 700);
        CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
        ASSERT_NE(page, nullptr);
        QPointer<CTolvaneNewDialog> open = window;
        const int releasedBefore = released.calls;
        // The test holds the token while the reset can be pressed: the reset waits for it.
        QPushButton* reset = page->Button(kResetTotals);
        ASSERT_TRUE(TakeTokenWhileEnabled(window, reset));
        reset->click();
        if (route == Route::CancelButton) {
            window->CancelButton()->click();
        } else {
            EXPECT_TRUE(window->RequestClose());
        }
        ASSERT_TRUE(window->IsClosing());
        Screenshot("keysystem_audit_close_before_reset");
        window->BusToken().Release();
        ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
        window = nullptr;
        EXPECT_EQ(sim.Register(reader_map::kTotalCounters + 1), 0) << "the reset was dropped";
        EXPECT_EQ(released.calls - releasedBefore, 1);
    }
}

// One reset at a time: while a reset waits for the reader, whatever shows the page again (the
// poll cycle's reload shows the counters with the token it holds) leaves the four reset
// buttons grey, and a second reset asked for meanwhile is refused. Only the first reaches the
// reader, and the buttons come back once its outcome is shown.
TEST_F(AuditPageTest, ASecondResetIsRefusedWhileTheFirstWaits) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kTotalCounters + 1, 700);
    sim.SetRegister(reader_map::kPartialCounters + 1, 500);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    QPushButton* totals = page->Button(kResetTotals);
    ASSERT_TRUE(TakeTokenWhileEnabled(window, totals));
    const std::uint32_t done = window->CommandsDone();
    totals->click();
    // As the poll cycle's reload shows the page, with the token held.
    page->ShowCounters();
    Screenshot("keysystem_audit_reset_waiting_after_reload");
    for (int id : {kResetPartial, kResetTotals, kResetDeposit, kResetHappyHour}) {
        EXPECT_FALSE(page->Button(id)->isEnabled()) << "reset button " << id;
    }
    page->OnReset(tolvane::AuditReset::Partial);
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return !page->ResetUnderWay(); }, kPagesReadLimitMs));
    ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done && !window->CommandRunning(); },
                        kPagesReadLimitMs));
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdResetTotal), 1);
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdResetPartial), 0) << "a second reset was sent";
    EXPECT_EQ(sim.Register(reader_map::kPartialCounters + 1), 500);
    EXPECT_TRUE(WaitFor([&] { return page->Button(kResetPartial)->isEnabled(); }));
}

TEST_F(AuditPageTest, DemoReaderShowsItsFigures) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    ASSERT_TRUE(sim.ApplyOption("demo", "1"));
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    Screenshot("keysystem_audit_page_modbus_demo");
    EXPECT_EQ(LabelText(page, kTotalsValue[4]), "    7231.20");
    EXPECT_EQ(LabelText(page, kDepositKeys), "12");
    EXPECT_EQ(LabelText(page, kPeriod1), "      34.50");
}

TEST_F(AuditPageTest, LegacyMdbGreysHappyHourAndDetails) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim, tolvane::kLegacyModeMdb);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    Screenshot("keysystem_audit_page_legacy_mdb");
    EXPECT_EQ(RowsOn(page), (std::vector<int>{3, 4, 10, 12, 13}));
    EXPECT_FALSE(Enabled(page, kHappyHourBox));
    EXPECT_FALSE(Enabled(page, kResetHappyHour));
    EXPECT_FALSE(Enabled(page, kDetails));
    EXPECT_TRUE(Enabled(page, kResetPartial));
}

class AuditDetailTest : public AuditPageTest {
protected:
    // Presses "Details" once it can be pressed: the reader has a key in its field, and while a
    // poll cycle reads it the page's buttons are grey.
    void ClickDetails(CTLNReaderTabDialog_AuditDialog* page) {
        ASSERT_TRUE(WaitFor([&] { return page->Button(kDetails)->isEnabled(); }));
        page->Button(kDetails)->click();
    }
    // Opens "Details" until its read succeeds, at most `tries` times (a loaded machine can
    // starve the simulator; a failed read says so in a box and offers nothing), and runs
    // `check` on the detail window that read whole. False when no read succeeded.
    template <class Check>
    bool DetailsUntilRead(CTLNReaderTabDialog_AuditDialog* page, Check check, int tries = 10) {
        bool readOk = false;
        for (int attempt = 0; attempt < tries && !readOk; ++attempt) {
            boxes.Clear();
            bool closed = false;
            WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
                EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
                readOk = boxes.Texts().empty();
                if (readOk) {
                    check(detail);
                }
                closed = true;
                detail.reject(); // Back
            });
            ClickDetails(page);
            if (!WaitFor([&] { return closed && window->StatusTextLabel()->text().isEmpty(); },
                         40000)) {
                ADD_FAILURE() << "the detail window never closed";
                return false;
            }
        }
        return readOk;
    }
    // A legacy reader with 120 price lines (firmware 2, bugfix 50).
    // A read of "Details" fails and its warning comes up as a real box; while it is open the
    // reader falls silent, the window loses it and greys its pages (and, with `replug`, finds
    // it again); then Return answers the box and "Back" closes the detail window.
    void LoseTheReaderDuringDetails(bool replug) {
        devsim::LegacyReaderSim sim(ports, "COM1");
        SeedLegacyReader(sim);
        CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
        ASSERT_NE(page, nullptr);
        devsim::PtyDevice& device = sim.Device();
        auto silence = [&](bool silent) {
            std::lock_guard lock(device.Mutex());
            device.GetFaults().silent = silent;
        };
        const uikit::MessageBoxHook recorder = uikit::SetMessageBoxHook({}); // real boxes
        bool boxShown = false;
        bool boxAnswered = false;
        bool boxEnabled = false;
        bool backClosed = false;
        QPointer<CTLNReaderTabDialog_AuditDialog_DetailDialog> opened;
        WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
            opened = &detail;
            WhenDialogShows<QMessageBox>([&](QMessageBox& box) {
                boxShown = true;
                sim.ClearFaults(); // the detail window's reads have ended
                silence(true);
                const QString ko = QStringLiteral("Ping: KO!!!");
                EXPECT_TRUE(WaitFor(
                    [&] { return PaneText(window, CTolvaneNewDialog::kPaneConnection) == ko; },
                    30000));
                if (replug) {
                    silence(false);
                    EXPECT_TRUE(WaitForPagesShown(window));
                }
                QApplication::processEvents();
                uikit::test::SaveScreenshot(&box, replug ? "keysystem_audit_detail_lost_box_replug"
                                                         : "keysystem_audit_detail_lost_box");
                boxEnabled = box.isEnabled() && box.button(QMessageBox::Ok)->isEnabled();
                EXPECT_EQ(box.text(),
                          "Warning: data may be corrupted! Try closing window and read again.");
                QTest::keyClick(&box, Qt::Key_Return);
                boxAnswered = !box.isVisible();
                if (!boxAnswered) {
                    box.done(QMessageBox::Ok); // let the test go on
                }
            });
            EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 60000));
            QApplication::processEvents();
            uikit::test::SaveScreenshot(&detail, replug ? "keysystem_audit_detail_lost_replug"
                                                        : "keysystem_audit_detail_lost");
            qobject_cast<QPushButton*>(uikit::FindControl(&detail, 2))->click(); // Back
            backClosed = !detail.isVisible();
            if (!backClosed) {
                detail.done(QDialog::Rejected);
            }
        });
        sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                        tolvane::legacy_cmd::kReadCoinValue);
        ClickDetails(page);
        ASSERT_TRUE(WaitFor([&] { return opened.isNull() && boxShown; }, 90000));
        uikit::SetMessageBoxHook(recorder);
        EXPECT_TRUE(boxEnabled) << "the warning's OK is greyed";
        EXPECT_TRUE(boxAnswered) << "Return did not answer the warning";
        EXPECT_TRUE(backClosed) << "Back did not close the detail window";
        silence(false);
        EXPECT_TRUE(WaitForPagesShown(window));
        EXPECT_TRUE(WaitFor([&] { return page->Button(kDetails)->isEnabled(); }));
    }
    void SeedExtended(devsim::LegacyReaderSim& sim) {
        SeedLegacyReader(sim);
        sim.SetIdentity(0, 2, 50, 0x3E6F);
        sim.SetExtended(true);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadExtendedPrice, 119, 250);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadExtendedSales, 119, 4);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadCoinValue, 0, 50);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadCoinCounter, 0, 3);
    }
};

TEST_F(AuditDetailTest, DetailsOnA120LineReader) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedExtended(sim);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(window->PriceLineCount(), 120);
    bool checked = false;
    EXPECT_TRUE(DetailsUntilRead(page, [&](auto& detail) {
        EXPECT_EQ(window->StatusTextLabel()->text(), "Please wait...");
        EXPECT_FALSE(page->Button(kDetails)->isEnabled());
        uikit::CGridCtrl* cash = detail.Grid(ad::kCashGrid);
        EXPECT_EQ(cash->GetRowCount(), 121);
        EXPECT_EQ(cash->GetItemText(120, 0), "120");
        EXPECT_EQ(cash->GetItemText(120, 1), "       2.50");
        EXPECT_EQ(cash->GetItemText(120, 2), "4");
        EXPECT_EQ(cash->GetItemText(120, 3), "      10.00");
        EXPECT_EQ(detail.Grid(ad::kCoinGrid)->GetItemText(1, 3), "       1.50");
        EXPECT_EQ(detail.FieldText(ad::kCashTotal), "      10.00");
        EXPECT_EQ(detail.FieldText(ad::kCoinTotal), "       1.50");
        EXPECT_EQ(detail.FieldText(ad::kGrandTotal), "      10.00");
        EXPECT_TRUE(uikit::FindControl(&detail, ad::kResetCoins)->isEnabled());
        detail.resize(1000, 700);
        QApplication::processEvents();
        uikit::test::SaveScreenshot(&detail, "keysystem_audit_detail_120_lines");
        checked = true;
    })) << "no read of Details succeeded";
    ASSERT_TRUE(checked);
    EXPECT_TRUE(boxes.Texts().empty());
    // The buttons follow the page's rules again: bail is off, so its reset stays grey. A key
    // read that a poll cycle started meanwhile (the reader has a key in its field) greys them
    // until it ends, so this waits for the window to settle.
    EXPECT_TRUE(WaitFor([&] {
        return page->Button(kDetails)->isEnabled() && page->Button(kResetPartial)->isEnabled() &&
               page->Button(kResetHappyHour)->isEnabled();
    }));
    EXPECT_FALSE(page->Button(kResetDeposit)->isEnabled());
}

// A read of "Details" that fails leaves no figures: it warns, shows none (neither zeros nor an
// empty reset date), and offers neither the exports nor the resets, not even through their
// handlers; opened again, a read that succeeds shows the figures and offers them again.
TEST_F(AuditDetailTest, AFailedReadOffersNoDataUntilAReadSucceeds) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetEntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0, 9);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    int fileDialogs = 0;
    struct HookKept {
        uikit::FileDialogHook previous;
        ~HookKept() { uikit::SetFileDialogHook(previous); }
    } hook{uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        ++fileDialogs;
        return std::optional<QString>(); // Cancel
    })};
    constexpr int kOffersFigures[] = {ad::kEvaDts, ad::kHtml, ad::kResetCoins, ad::kResetNotes,
                                      ad::kResetProducts};
    const auto enabled = [](QWidget& detail, int id) {
        return uikit::FindControl(&detail, id)->isEnabled();
    };

    sim.InjectFault(devsim::LegacyFault::Silence, 1, tolvane::legacy_cmd::kReadCoinValue);
    bool checked = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<QString>{
                      "Warning: data may be corrupted! Try closing window and read again."}));
        EXPECT_EQ(detail.Grid(ad::kNoteGrid)->GetItemText(1, 2), "");
        EXPECT_EQ(detail.Grid(ad::kCoinGrid)->GetItemText(1, 3), "");
        EXPECT_EQ(detail.FieldText(ad::kCoinTotal), "");
        EXPECT_EQ(detail.FieldText(ad::kGrandTotal), "");
        EXPECT_EQ(detail.FieldText(ad::kCoinResetDate), "");
        for (int id : kOffersFigures) {
            EXPECT_FALSE(enabled(detail, id)) << id;
        }
        EXPECT_TRUE(uikit::FindControl(&detail, 2)->isEnabled()) << "Back";
        detail.OnEvaDts();
        EXPECT_EQ(fileDialogs, 0) << "nothing read to export";
        const std::uint32_t done = detail.OperationsDone();
        detail.OnReset(tolvane::DetailReset::Notes);
        EXPECT_FALSE(detail.Busy());
        EXPECT_EQ(detail.OperationsDone(), done);
        QApplication::processEvents();
        uikit::test::SaveScreenshot(&detail, "keysystem_audit_detail_failed_read");
        checked = true;
        QTest::keyClick(&detail, Qt::Key_Escape);
    });
    ClickDetails(page);
    ASSERT_TRUE(
        WaitFor([&] { return checked && window->StatusTextLabel()->text().isEmpty(); }, 40000));
    EXPECT_EQ(sim.EntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0), 9) << "not reset";

    // Details again until a read succeeds (a loaded machine can starve the simulator, and a
    // read that fails again still offers nothing); the second half is never skipped.
    constexpr int kReadTries = 10;
    bool readOk = false;
    for (int attempt = 0; attempt < kReadTries && !readOk; ++attempt) {
        boxes.Clear();
        checked = false;
        WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
            EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
            if (!boxes.Texts().empty()) {
                for (int id : kOffersFigures) {
                    EXPECT_FALSE(enabled(detail, id)) << id;
                }
                checked = true;
                QTest::keyClick(&detail, Qt::Key_Escape);
                return;
            }
            readOk = true;
            EXPECT_EQ(detail.Grid(ad::kNoteGrid)->GetItemText(1, 2), "9");
            for (int id : kOffersFigures) {
                EXPECT_TRUE(enabled(detail, id)) << id;
            }
            qobject_cast<QPushButton*>(uikit::FindControl(&detail, ad::kResetNotes))->click();
            EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 2; }, 30000));
            EXPECT_EQ(sim.EntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0), 0);
            EXPECT_EQ(detail.Grid(ad::kNoteGrid)->GetItemText(1, 2), "0");
            checked = true;
            QTest::keyClick(&detail, Qt::Key_Escape);
        });
        ClickDetails(page);
        ASSERT_TRUE(
            WaitFor([&] { return checked && window->StatusTextLabel()->text().isEmpty(); }, 40000));
    }
    EXPECT_TRUE(readOk) << "no read of Details succeeded in " << kReadTries << " tries";
}

// A reset in "Details" that the reader does not take is said; the figures read back stay.
TEST_F(AuditDetailTest, AResetTheReaderDoesNotConfirmIsSaid) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetEntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0, 9);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    bool checked = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
        // The reset command is dropped unanswered and not carried out.
        sim.InjectFault(devsim::LegacyFault::WrongParameterCount, devsim::LegacyReaderSim::kAlways,
                        tolvane::legacy_cmd::kResetNotes);
        boxes.Clear();
        qobject_cast<QPushButton*>(uikit::FindControl(&detail, ad::kResetNotes))->click();
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 2; }, 30000));
        // One word, whether or not the read back succeeded (it may not, under load); the
        // figures shown stay the reader's either way.
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_THAT(boxes.Texts().front(),
                    testing::AnyOf(QString("The reader did not confirm the reset: the figures "
                                           "shown are the ones it holds now."),
                                   QString("The reader did not answer: the reset may not have "
                                           "been carried out, and the figures shown are the "
                                           "ones read before it.")));
        EXPECT_EQ(detail.Grid(ad::kNoteGrid)->GetItemText(1, 2), "9");
        checked = true;
        QTest::keyClick(&detail, Qt::Key_Escape);
    });
    ClickDetails(page);
    ASSERT_TRUE(
        WaitFor([&] { return checked && window->StatusTextLabel()->text().isEmpty(); }, 40000));
}

// A reset in "Details" on a reader that has stopped answering shows no figure it did not read
// and says one thing.
TEST_F(AuditDetailTest, AResetOnASilentReaderShowsNoFigureItDidNotRead) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetEntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0, 9);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    bool checked = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
        const QString date = detail.FieldText(ad::kNoteResetDate);
        sim.InjectFault(devsim::LegacyFault::Silence);
        boxes.Clear();
        qobject_cast<QPushButton*>(uikit::FindControl(&detail, ad::kResetNotes))->click();
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 2; }, 60000));
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<QString>{"The reader did not answer: the reset may not have been "
                                        "carried out, and the figures shown are the ones read "
                                        "before it."}));
        EXPECT_EQ(detail.Grid(ad::kNoteGrid)->GetItemText(1, 2), "9");
        EXPECT_EQ(detail.FieldText(ad::kNoteResetDate), date);
        uikit::test::SaveScreenshot(&detail, "keysystem_audit_detail_reset_silent_reader");
        sim.ClearFaults();
        checked = true;
        QTest::keyClick(&detail, Qt::Key_Escape);
    });
    ClickDetails(page);
    ASSERT_TRUE(WaitFor([&] { return checked; }, 120000));
}

// A reset asked in "Details" while the reader is busy, and the window closed before it got the
// reader: the close carries it out, and says so once the window has gone.
TEST_F(AuditDetailTest, AResetAskedBeforeTheCloseIsCarriedOutAndSaid) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    // The legacy reader's replies are due within tens of milliseconds and nothing is asked
    // twice: a loaded machine that starves the simulator past that fails the read before the
    // reset (which then offers none) or the one after it (which the close then says instead).
    // The case is tried again then; the close carries out and says what was asked every time.
    const std::vector<QString> missed = {tolvane::Text(tolvane::kIdsResetNotConfirmed),
                                         tolvane::Text(tolvane::kIdsResetNotReadBack),
                                         tolvane::Text(tolvane::kIdsResetUnanswered)};
    constexpr int kTries = 10;
    bool carriedOut = false;
    for (int attempt = 1; attempt <= kTries && !carriedOut; ++attempt) {
        SCOPED_TRACE(attempt);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0, 9);
        CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
        ASSERT_NE(page, nullptr);
        const QPointer<CTolvaneNewDialog> alive(window);
        QString name;
        bool asked = false;
        WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
            EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
            auto* reset = qobject_cast<QPushButton*>(uikit::FindControl(&detail, ad::kResetNotes));
            name = reset->text().remove('&');
            asked = reset->isEnabled(); // the figures were read: a reset is offered
            // The reader busy with something else when the reset is asked for.
            ASSERT_TRUE(WaitFor([&] { return alive->BusToken().TryTake(); }));
            boxes.Clear();
            reset->click();
            alive->RequestClose();
            alive->ReleaseBus();
        });
        ClickDetails(page);
        ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }, 60000));
        EXPECT_EQ(released.calls, attempt);
        if (!asked) {
            EXPECT_EQ(sim.EntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0), 9)
                << "reset without being offered";
            continue;
        }
        ASSERT_EQ(boxes.Texts().size(), 1u) << "the close said nothing of the reset, or more";
        if (std::find(missed.begin(), missed.end(), boxes.Texts().front()) != missed.end()) {
            continue;
        }
        EXPECT_EQ(sim.EntryWord(tolvane::legacy_cmd::kReadNoteCounter, 0), 0) << "not reset";
        EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"\"" + name + "\" was carried out."}));
        carriedOut = true;
    }
    EXPECT_TRUE(carriedOut) << "no close carried the reset out with the reader answering in time";
}

// The read-only fields of "Details" (totals and reset dates) show values only: the focus
// passes them by.
TEST_F(AuditDetailTest, TheFiguresFieldsTakeNoFocus) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    bool checked = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
        for (int id :
             {ad::kCoinTotal, ad::kNoteTotal, ad::kCashTotal, ad::kKeyTotal, ad::kGrandTotal,
              ad::kCoinResetDate, ad::kNoteResetDate, ad::kProductResetDate}) {
            auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(&detail, id));
            ASSERT_NE(edit, nullptr) << id;
            EXPECT_TRUE(edit->isReadOnly()) << id;
            EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus) << id;
        }
        checked = true;
        QTest::keyClick(&detail, Qt::Key_Escape);
    });
    ClickDetails(page);
    ASSERT_TRUE(
        WaitFor([&] { return checked && window->StatusTextLabel()->text().isEmpty(); }, 40000));
}

// Tab from the coin grid, which shows figures only, goes on to the window's other controls:
// Back, EVA DTS and HTML are all reached, as from any other control.
TEST_F(AuditDetailTest, TabLeavesTheReadOnlyGridsForTheButtons) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    bool checked = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
        EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
        QWidget* back = uikit::FindControl(&detail, 2);
        QWidget* eva = uikit::FindControl(&detail, ad::kEvaDts);
        QWidget* html = uikit::FindControl(&detail, ad::kHtml);
        ASSERT_TRUE(back != nullptr && eva != nullptr && html != nullptr);
        ASSERT_TRUE(WaitFor([&] { return eva->isEnabled() && html->isEnabled(); }));
        detail.activateWindow();
        uikit::CGridCtrl* coins = detail.Grid(ad::kCoinGrid);
        coins->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return coins->hasFocus(); }));
        std::set<QWidget*> reached;
        // More presses than the grids have cells: a grid that keeps Tab never lets go.
        for (int i = 0; i < 200 && reached.size() < 3; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab);
            for (QWidget* w : {back, eva, html}) {
                if (w->hasFocus()) {
                    reached.insert(w);
                }
            }
        }
        QApplication::processEvents();
        uikit::test::SaveScreenshot(&detail, "keysystem_audit_detail_tab");
        EXPECT_EQ(reached.size(), 3u) << "Tab stayed in a grid";
        checked = true;
        QTest::keyClick(&detail, Qt::Key_Escape);
    });
    ClickDetails(page);
    ASSERT_TRUE(
        WaitFor([&] { return checked && window->StatusTextLabel()->text().isEmpty(); }, 40000));
}

// The host closes the window while the detail window's worker is inside a read that the
// reader does not answer: the close ends that worker before it frees the reader's session.
TEST_F(AuditDetailTest, ClosingTheWindowDuringDetailsReadsEndsTheirWorkerFirst) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTLNReaderTabDialog_AuditDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    const QPointer<CTolvaneNewDialog> alive(window);
    sim.ClearExchanges();
    sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    tolvane::legacy_cmd::kReadCoinValue);
    bool closed = false;
    WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& shown) {
        const QPointer<CTLNReaderTabDialog_AuditDialog_DetailDialog> detail(&shown);
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<std::uint8_t> sent = sim.Commands();
            return std::count(sent.begin(), sent.end(), tolvane::legacy_cmd::kReadCoinValue) > 0;
        }));
        alive->RequestClose(); // the host's "Close Window(s)"
        // Should the window wait for its dialog, "Back" ends it once its read has ended.
        closed = WaitFor(
            [&] {
                if (detail.isNull() || !detail->isVisible()) {
                    return true;
                }
                detail->reject();
                return false;
            },
            60000);
    });
    ClickDetails(page);
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }, 60000));
    EXPECT_TRUE(closed);
    EXPECT_EQ(released.calls, 1);
}

TEST_F(AuditDetailTest, ReaderLostDuringDetailsLeavesTheWarningAnswerable) {
    LoseTheReaderDuringDetails(/*replug=*/false);
}

TEST_F(AuditDetailTest, ReaderBackBeforeTheWarningIsAnsweredLeavesItAnswerable) {
    LoseTheReaderDuringDetails(/*replug=*/true);
}

} // namespace
} // namespace window_test
