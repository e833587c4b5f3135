// The key-system window against the reader simulators, through the real serial layer: it
// identifies the reader, polls it, shows its identity and the connection state, notices a
// reader that went silent and one that came back, and gives its port back when it closes.
#include "window_fixture.h"

#include "uikit/test/screenshot.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace {

using namespace window_test;
using tolvane::CTolvaneNewDialog;

// The connection pane's text while pings succeed; WaitForPing compares it whole, so it must match
// what the window writes exactly.
const QString kPingOk = QStringLiteral("Ping: OK");
// The connection pane's text once the reader counts as lost, which SilenceAndRestore expects only
// after at least two failed pings.
const QString kPingKo = QStringLiteral("Ping: KO!!!");

// The status bar's background colour from its palette: red (255, 0, 0) while the reader is lost,
// grey (190, 190, 190) once it answers again.
QColor StatusBarColour(const CTolvaneNewDialog* window) {
    return window->StatusBar()->palette().color(QPalette::Window);
}

// Silences the reader, waits for the lost connection, and brings it back.
void SilenceAndRestore(CTolvaneNewDialog* window, devsim::PtyDevice& device) {
    {
        // The fault flags belong to the simulated device and are set under its mutex; the inner
        // scope drops the lock before the wait, so it is not held while the window polls.
        std::lock_guard lock(device.Mutex());
        device.GetFaults().silent = true;
    }
    ASSERT_TRUE(
        WaitFor([&] { return PaneText(window, CTolvaneNewDialog::kPaneConnection) == kPingKo; }));
    EXPECT_GE(window->Poll().PingFailures(), 2) << "a single failed cycle shows nothing";
    EXPECT_EQ(StatusBarColour(window), QColor(255, 0, 0));
    // A lost reader leaves the pages counted as unread, so once it answers again they must be read
    // anew before the window is usable.
    EXPECT_FALSE(window->Poll().pagesLoaded);
    EXPECT_TRUE(window->CancelButton()->isEnabled()) << "a silent reader's window can be closed";
    EXPECT_FALSE(window->ConfigurationButton()->isEnabled());
    {
        // Cleared under the same mutex, again released before waiting for the ping to come back.
        std::lock_guard lock(device.Mutex());
        device.GetFaults().silent = false;
    }
    ASSERT_TRUE(
        WaitFor([&] { return PaneText(window, CTolvaneNewDialog::kPaneConnection) == kPingOk; }));
    EXPECT_EQ(StatusBarColour(window), QColor(190, 190, 190));
    // Returns only after the poll cycle has read and shown the pages again and re-enabled the
    // buttons, since losing the reader took them away.
    ASSERT_TRUE(WaitForPagesShown(window));
}

// Closes the window by its Cancel button as a user would, then checks that the host heard of
// exactly one release and that COM1 can be opened exclusively again.
void CancelAndCheckRelease(CTolvaneNewDialog* window, const ReleaseCounter& released) {
    QPointer<CTolvaneNewDialog> alive(window);
    // Waits for Cancel to be enabled first: a poll cycle may grey the buttons for a moment, and a
    // click on a disabled button is lost.
    ASSERT_TRUE(WaitFor([&] { return window->CancelButton()->isEnabled(); }));
    window->CancelButton()->click();
    // The window goes by itself after the click; only the QPointer is looked at from here on,
    // never the raw `window`.
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(released.calls, 1);
    // PortIsFree reserves and opens a probe of its own, so it is false while any handle still
    // holds the port.
    EXPECT_TRUE(PortIsFree());
}

// What a window shows of its reader once the pages are loaded.
struct Shown {
    QString title;
    QPoint position;
    QStringList panes; // panes 0 to 4
    // The price line count the window reports: 50 for the seeded ModBus reader, 10 for the seeded
    // legacy one.
    int priceLines;
};

// Compares title, position inside the MDI area, the identity panes and the price line count; the
// window must have no close box, leaving Cancel as the way to close it.
void ExpectShown(CTolvaneNewDialog* window, const Shown& shown) {
    EXPECT_EQ(window->windowTitle(), shown.title);
    EXPECT_EQ(window->SubWindow()->pos(), shown.position);
    EXPECT_FALSE(window->HasCloseBox());
    // The identification shows the plain mode; a legacy reader's polls then name its price
    // lines, so the panes are compared once they have settled.
    QStringList panes;
    const bool settled = WaitFor([&] {
        // Rebuilt from empty on each try, so after a time-out `panes` holds the last texts read,
        // which the failure message prints.
        panes.clear();
        // Only the panes below kPaneConnection are compared here; the connection pane is checked
        // by WaitForPing.
        for (int pane = 0; pane < CTolvaneNewDialog::kPaneConnection; ++pane) {
            panes << PaneText(window, pane);
        }
        return panes == shown.panes;
    });
    EXPECT_TRUE(settled) << panes.join(" | ").toStdString();
    EXPECT_EQ(window->PriceLineCount(), shown.priceLines);
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    // A key read in the field holds the buttons off for a moment; they come back.
    EXPECT_TRUE(WaitFor([&] {
        return window->CancelButton()->isEnabled() && window->ConfigurationButton()->isEnabled();
    }));
}

// Opens without waiting for identification so that the window can be seen still waiting, then
// waits for the ping and the pages.
TEST_F(WindowTest, ModBusReaderIsPolledAndShown) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, {}, 3, /*waitIdentified=*/false);
    // Read straight after Open returns, before any command has ended, while the window still waits
    // for the reader.
    EXPECT_EQ(window->StatusTextLabel()->text(), "Please wait...");
    uikit::test::SaveScreenshot(window, "keysystem_window_starting");
    ASSERT_TRUE(WaitForPing(window, kPingOk));
    ASSERT_TRUE(WaitForPagesShown(window));
    // The seeded firmware register 0x0207 shows as "FW: 02.07" and the bugfix register 0x0105 as
    // "Bugfix: 01.05": high byte, dot, low byte, each two digits.
    ExpectShown(window, {"Tolvane New",
                         QPoint(60, 100),
                         {"Tolvane-NEW @ COM1", "Executive", "FW: 02.07", "Date: 15/3/2031",
                          "Bugfix: 01.05"},
                         50});
    EXPECT_EQ(window->Sizes().blackListColumns, 5u);
    EXPECT_TRUE(boxes.Boxes().empty());
    uikit::test::SaveScreenshot(window, "keysystem_window_modbus");

    // The same window then loses its reader and gets it back before it is closed.
    SilenceAndRestore(window, sim.Device());
    CancelAndCheckRelease(window, released);
}

// Open waits for identification here; the key seeded into the field lets the legacy reader answer
// its key probes instead of letting each run into its time-out.
TEST_F(WindowTest, LegacyReaderIsPolledAndShown) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy);
    ASSERT_TRUE(WaitForPing(window, kPingOk));
    // Waits until the poll cycle has seen the seeded key, after which the mode pane names the
    // price lines.
    ASSERT_TRUE(WaitFor([&] { return window->Poll().keyPresent.load(); }));
    ExpectShown(window, {"Tolvane+",
                         QPoint(0, 0),
                         {"Tolvane+ @ COM1", "Executive - 10 Prices", "FW: 2", "Date: 15/3/2031",
                          "Bugfix: 49"},
                         10});
    EXPECT_TRUE(boxes.Boxes().empty());
    uikit::test::SaveScreenshot(window, "keysystem_window_legacy");

    SilenceAndRestore(window, sim.Device());
    CancelAndCheckRelease(window, released);
}

// The reader is silent before the window opens, so identification fails: one error message, the
// window gone, one release, the port free again.
TEST_F(WindowTest, UnidentifiedReaderClosesTheWindowAndGivesThePortBack) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    {
        std::lock_guard lock(sim.Device().Mutex());
        sim.Device().GetFaults().silent = true;
    }
    // Open accepts a window that has already gone, so this may be null at once; the QPointer
    // reports it either way.
    QPointer<CTolvaneNewDialog> window = Open(tolvane::kDeviceModBus);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    // Exactly one message box, with this text and no other.
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error reading from device!"});
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(PortIsFree());
}

TEST_F(WindowTest, SilentFromTheStartCanStillBeCancelled) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    // Open returns once the reader has been identified, so the silence set next begins only after
    // identification.
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy);
    {
        std::lock_guard lock(sim.Device().Mutex());
        sim.Device().GetFaults().silent = true;
    }
    // Identified, then silent: the window says so, and only Cancel stays usable.
    ASSERT_TRUE(WaitForPing(window, kPingKo));
    EXPECT_TRUE(window->CancelButton()->isEnabled());
    EXPECT_FALSE(window->ConfigurationButton()->isEnabled());
    uikit::test::SaveScreenshot(window, "keysystem_window_silent");
    CancelAndCheckRelease(window, released);
}

TEST_F(WindowTest, ClosingTheHostClosesTheWindowAndReleasesOnce) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    QPointer<CTolvaneNewDialog> window = Open(tolvane::kDeviceModBus);
    ASSERT_TRUE(WaitForPing(window, kPingOk));
    // Destroying the host closes the window within this call: no events are processed before the
    // QPointer is checked.
    host.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(PortIsFree());
}

TEST_F(WindowTest, EnterAndEscapeCloseNothing) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    QPointer<CTolvaneNewDialog> window = Open(tolvane::kDeviceModBus);
    ASSERT_TRUE(WaitForPing(window, kPingOk));
    // Return, Enter and Escape are sent straight to the window, as a user could press them while
    // it has the focus.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.data(), &press);
    }
    // Lets any close those keys may have queued run before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isNull());
    // No release: the window still holds its port.
    EXPECT_EQ(released.calls, 0);
}

TEST_F(WindowTest, ExtendedLegacyReaderWorksWith120PricesOnlyWhenItsLastPriceAnswers) {
    // Each round builds its own simulator and window; the simulator goes at the end of the round,
    // after the window has been cancelled.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "price 119 answers" : "price 119 silent");
        devsim::LegacyReaderSim sim(ports, "COM1");
        SeedLegacyReader(sim);
        // Bugfix 50 in place of the seeded 49, the value the seed's own comment calls one short of
        // the 120-price readers.
        sim.SetIdentity(0, 2, 50, 0x3E6F);
        sim.SetExtended(answers);
        CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy);
        ASSERT_TRUE(WaitForPing(window, kPingOk));
        ASSERT_TRUE(WaitForPagesShown(window));
        // Extended in both rounds: that follows from the identity, while the sizes follow from
        // whether price 119 answers.
        EXPECT_TRUE(window->ExtendedReader());
        EXPECT_EQ(window->Sizes(), answers ? (tolvane::ReaderSizes{120, 5, 100})
                                           : (tolvane::ReaderSizes{10, 1, 20}));
        EXPECT_TRUE(WaitFor([&] {
            return PaneText(window, CTolvaneNewDialog::kPaneMode) ==
                   (answers ? "Executive - 120 prices" : "Executive - 10 Prices");
        })) << PaneText(window, CTolvaneNewDialog::kPaneMode).toStdString();
        CancelAndCheckRelease(window, released);
        // The counter is a fixture member shared by both rounds; set back to zero so that the
        // second round again expects exactly one release.
        released.calls = 0;
    }
}

} // namespace
