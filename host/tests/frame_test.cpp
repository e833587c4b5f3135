// The program end to end, offscreen: the real frame, dialog, wait window and message boxes
// (answered through uikit's hook), real plug-in libraries opening device windows in the MDI
// area, a real hive file and serial ports on pseudo-terminals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "connect_dialog_answer.h"
#include "fixture_control.h"
#include "harness/pty_device.h"
#include "host/connect_new_device_dlg.h"
#include "host/pantegra_program.h"
#include "test_hive.h"
#include "uikit/message_box.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace {

using hosttest::AnswerNextDialog;
using hosttest::FixtureCalls;
using hosttest::Items;
using hosttest::kFile;
using hosttest::kSerial;
using hosttest::Pick;
using hosttest::SetFixture;
using pantegra::CConnectNewDeviceDlg;
using pantegra::CPantegraProgram;
using testing::ElementsAre;
using testing::IsEmpty;

// The word that heads both dialog lists and that Connect passes to ask for autodetection; it is
// compared as plain text, so these tests expect the English word.
constexpr const char* kAuto = "Autodetect";

// Copies the recorder's texts, in the order it holds them, into a QStringList so they can be
// indexed and compared with ElementsAre or a QStringList literal.
QStringList BoxTexts(const uikit::test::MessageBoxRecorder& boxes) {
    QStringList texts;
    for (const auto& text : boxes.Texts()) {
        texts << text;
    }
    return texts;
}

// Each test adds plug-ins to the hive before calling Start, because Start writes the hive and only
// then builds the program that reads it.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        // Cleared here so that FixtureCalls in a test lists only the calls made by that test.
        hosttest::ResetFixtures();
    }
    void TearDown() override {
        program.reset(); // windows still open give their connections back here
        // Cleared again after the program is gone, so calls made while its windows closed do not
        // reach the next test.
        hosttest::ResetFixtures();
    }

    void Start() {
        hive.Write();
        program = std::make_unique<CPantegraProgram>();
        // An ASSERT inside this helper returns only from Start, so a test whose start fails still
        // runs its own checks afterwards.
        ASSERT_TRUE(program->InitInstance());
    }
    // Queues the answer for the next Connect New Device dialog, then triggers File New so that the
    // frame opens it; inspect, when given, runs on that open dialog, and passing kAuto as the
    // connection asks for autodetection.
    void Connect(const QString& device, const QString& connection,
                 std::function<void(CConnectNewDeviceDlg&)> inspect = {}) {
        AnswerNextDialog(device, connection, std::move(inspect));
        program->Frame().Command(pantegra::kIdFileNew)->trigger();
    }
    QList<QMdiSubWindow*> Windows() const {
        // Creation order makes index 0 the first window opened, which the position checks and
        // CloseWindow depend on.
        return program->Frame().MdiArea()->subWindowList(QMdiArea::CreationOrder);
    }
    // Closes a device window as the user does; it goes from the event loop.
    void CloseWindow(int index) {
        Windows()[index]->close();
        // Runs the pending deferred delete now, so the subwindow is destroyed and its connection
        // handed back before the caller checks Windows() or Mark.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::uint8_t Mark(const std::string& connection) const {
        // As the tests read it, a serial port held by a window gives 1 and a free one gives 0,
        // while "File" stays 0 even while windows use it.
        return program->App().Connections().at(connection)->InUse();
    }

    hosttest::TestHive hive;
    devsim::PortsDirectory ports;
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<CPantegraProgram> program;
};

// Only the file plug-in loads: the other one lacks Device_UpdateFirmware, which gives three OK
// boxes owned by the frame. The frame is still shown with one device.
TEST_F(FrameTest, StartUpReportsAPluginMissingAnExportAndShowsTheFrame) {
    hive.AddPlugin("File-Release", kFile.name, kFile.path, 3);
    hive.AddPlugin("NoUpdate-Release", hosttest::kNoUpdate.name, hosttest::kNoUpdate.path, 1);
    Start();
    const QStringList texts = BoxTexts(boxes);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains("Device_UpdateFirmware"));
    EXPECT_EQ(texts[1], "Error some expected functions are not exported from registered dll "
                        "for device No Update Device");
    EXPECT_EQ(texts[2], "Not all registered devices have been linked correctly");
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.buttons, uikit::MsgButtons::Ok);
        EXPECT_EQ(box.owner, &program->Frame());
    }
    EXPECT_EQ(program->App().Devices().size(), 1u);
    EXPECT_TRUE(program->Frame().isVisible());
    // The whole work area of the screen, border included: maximised, so that a window
    // manager puts the title bar inside it too.
    EXPECT_TRUE(program->Frame().isMaximized());
    // Lets the maximised geometry take effect before frameGeometry is compared with the screen's
    // available area.
    QCoreApplication::processEvents();
    EXPECT_EQ(program->Frame().frameGeometry(),
              QGuiApplication::primaryScreen()->availableGeometry());
}

// The hive holds the registered key but no plug-in; the local program leaves the fixture's program
// null, so TearDown has nothing to reset.
TEST_F(FrameTest, NothingRegisteredEndsTheProgram) {
    hive.AddKey(hosttest::kRegistered);
    hive.Write();
    CPantegraProgram failing;
    EXPECT_FALSE(failing.InitInstance());
    EXPECT_THAT(BoxTexts(boxes), ElementsAre("No managed devices registered"));
    EXPECT_FALSE(failing.Frame().isVisible());
}

TEST_F(FrameTest, DialogOffersFreeConnectionsOfTheChosenDevicesType) {
    devsim::PtyDevice com3(ports, "COM3");
    devsim::PtyDevice com5(ports, "COM5");
    hive.AddPlugin("File-Release", kFile.name, kFile.path, 3);
    hive.AddPlugin("Serial-Release", kSerial.name, kSerial.path, 1);
    hive.AddPlugin("Serial2-Release", hosttest::kSerial2.name, hosttest::kSerial2.path, 1);
    Start();
    program->App().Connections().at("COM3")->TryAcquire(); // held by a device window

    // Built directly instead of through Connect, so the lists can be checked after OnInitDialog
    // without answering the dialog.
    CConnectNewDeviceDlg dialog(pantegra::ConnectDialogMode::ConnectNewDevice, &program->Frame());
    dialog.SetCollections(program->App().Devices(), program->App().Connections());
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "Connect New Device");
    EXPECT_EQ(Items(dialog.DeviceList()),
              QStringList({kAuto, "Another Serial Device", "File Device", "Serial Device"}));
    EXPECT_EQ(dialog.DeviceList()->currentText(), kAuto);
    // COM3 is missing because it was acquired above; COM5 and File are free.
    EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "COM5", "File"}));
    EXPECT_EQ(dialog.ConnectionList()->currentText(), kAuto);
    EXPECT_TRUE(dialog.ConnectionGroup()->isEnabled());
    dialog.show();
    uikit::test::SaveScreenshot(&dialog, "host_connect_new_device_dialog");
    // The groups fill the dialog down to its buttons: no empty band above OK and Cancel.
    const QWidget* ok = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(ok, nullptr);
    // The gap between the connection group and the buttons may be at most 16 pixels, and the two
    // groups must be within 2 pixels of each other in height.
    EXPECT_LE(ok->geometry().top() - dialog.ConnectionGroup()->geometry().bottom(), 16);
    EXPECT_NEAR(dialog.DeviceGroup()->height(), dialog.ConnectionGroup()->height(), 2);

    // Choosing a device narrows the connection list to that device's kind (File alone for the file
    // device, COM5 alone for the serial one), and the selection goes back to kAuto.
    Pick(dialog.DeviceList(), "File Device");
    EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "File"}));
    Pick(dialog.DeviceList(), "Serial Device");
    EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "COM5"}));
    EXPECT_EQ(dialog.ConnectionList()->currentText(), kAuto);

    // Compared with the connect mode, this test checks only the title of the firmware-update mode.
    CConnectNewDeviceDlg update(pantegra::ConnectDialogMode::FirmwareUpdate, &program->Frame());
    update.SetCollections(program->App().Devices(), program->App().Connections());
    update.OnInitDialog();
    EXPECT_EQ(update.windowTitle(), "Device Firmware Update");
}

TEST_F(FrameTest, WindowsOnFileGetPortZeroAndStepDownByInstance) {
    SetFixture(kFile, "START", "window");
    hive.AddPlugin("File-Release", kFile.name, kFile.path, 3);
    Start();

    // The first window logs "start 0 1": port 0 and instance 1.
    Connect(kFile.name, "File");
    // "File" is still offered while a window uses it.
    Connect(kFile.name, kAuto, [](CConnectNewDeviceDlg& dialog) {
        Pick(dialog.DeviceList(), kFile.name);
        EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "File"}));
    });
    // Until PING is set, autodetection on File gets no answer and shows the box checked below;
    // once it is set, the same choice starts the second window.
    SetFixture(kFile, "PING", "*");
    EXPECT_THAT(BoxTexts(boxes), ElementsAre("No valid connection found for specificed device"));
    boxes.Clear();
    Connect(kFile.name, kAuto);

    const std::string waiting = "waiting: scanning ports and protocols...";
    EXPECT_THAT(FixtureCalls(kFile),
                ElementsAre("start 0 1", waiting, "ping 0", waiting, "ping 0", "start 0 2"));
    EXPECT_THAT(BoxTexts(boxes), IsEmpty());
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->pos(), QPoint(0, 0));
    // Each new window is placed 30 pixels right and 50 pixels down from the one before.
    EXPECT_EQ(windows[1]->pos(), QPoint(30, 50));
    EXPECT_EQ(Mark("File"), 0);
    EXPECT_EQ(program->App().InstanceCounter(), 3);
    uikit::test::SaveScreenshot(&program->Frame(), "host_frame_with_device_windows");
}

TEST_F(FrameTest, EleventhWindowStartsAgainAtTheCorner) {
    SetFixture(kFile, "START", "window");
    hive.AddPlugin("File-Release", kFile.name, kFile.path, 3);
    Start();
    for (int i = 0; i < 11; ++i) {
        Connect(kFile.name, "File");
    }
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 11);
    // Worked: index 9 sits at 9×30 = 270 and 9×50 = 450; the eleventh window wraps back to 0,0,
    // while its instance number still climbs to 11.
    EXPECT_EQ(windows[9]->pos(), QPoint(270, 450));
    EXPECT_EQ(windows[10]->pos(), QPoint(0, 0));
    EXPECT_EQ(FixtureCalls(kFile).back(), "start 0 11");
}

TEST_F(FrameTest, ClosingADeviceWindowFreesItsSerialConnection) {
    devsim::PtyDevice com3(ports, "COM3");
    SetFixture(kSerial, "START", "window");
    SetFixture(kSerial, "OPEN", "1");
    hive.AddPlugin("Serial-Release", kSerial.name, kSerial.path, 1);
    Start();

    Connect(kSerial.name, "COM3");
    ASSERT_EQ(Windows().size(), 1);
    EXPECT_EQ(Mark("COM3"), 1);
    // No device is picked, so the list shows every free connection: held COM3 is left out. The
    // clear discards whatever that attempt reported.
    Connect(kSerial.name, kAuto, [](CConnectNewDeviceDlg& dialog) {
        EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "File"}));
    });
    boxes.Clear();

    CloseWindow(0);
    EXPECT_TRUE(Windows().isEmpty());
    EXPECT_EQ(Mark("COM3"), 0);
    // COM3 is port index 2 in the plug-in's calls; closing the window logs "closed 1" for instance
    // 1 and marks the port free.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 2 1", "closed 1"));

    // The port is free again, for the host and on the line.
    Connect(kSerial.name, "COM3");
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_THAT(BoxTexts(boxes), IsEmpty());
}

TEST_F(FrameTest, APluginThatNeverReleasesKeepsItsConnectionMarked) {
    devsim::PtyDevice com3(ports, "COM3");
    // With this START value the plug-in still reports the close, but the host's mark stays at 1.
    SetFixture(kSerial, "START", "window-norelease");
    SetFixture(kSerial, "PING", "*");
    hive.AddPlugin("Serial-Release", kSerial.name, kSerial.path, 1);
    Start();
    Connect(kSerial.name, "COM3");
    CloseWindow(0);
    ASSERT_TRUE(Windows().isEmpty());
    EXPECT_EQ(Mark("COM3"), 1);

    // The connection is no longer offered, and autodetection passes it by.
    Connect(kSerial.name, kAuto, [](CConnectNewDeviceDlg& dialog) {
        EXPECT_EQ(Items(dialog.ConnectionList()), QStringList({kAuto, "File"}));
    });
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 2 1", "closed 1"));
    // Although PING answers, the only serial port is still marked, so autodetection has nothing to
    // ask and reports failure.
    EXPECT_THAT(BoxTexts(boxes), ElementsAre("No valid connection found for specificed device"));
}

TEST_F(FrameTest, AutodetectSkipsABusyPortBehindTheWaitWindow) {
    devsim::PtyDevice com3(ports, "COM3");
    devsim::PtyDevice com5(ports, "COM5");
    SetFixture(kSerial, "START", "window");
    SetFixture(kSerial, "OPEN", "1");
    SetFixture(kSerial, "PING", "*");
    hive.AddPlugin("Serial-Release", kSerial.name, kSerial.path, 1);
    Start();
    Connect(kSerial.name, "COM3");

    Connect(kSerial.name, kAuto);

    // COM3 is skipped; the plug-in, asked on COM5, finds the wait window up and painted.
    EXPECT_EQ(program->Ui().WaitWindow(), nullptr);
    EXPECT_THAT(FixtureCalls(kSerial),
                ElementsAre("start 2 1", "waiting: scanning ports and protocols...", "ping 4",
                            "start 4 2"));
    EXPECT_EQ(Mark("COM3"), 1);
    EXPECT_EQ(Mark("COM5"), 1);
    EXPECT_EQ(Windows().size(), 2);
    EXPECT_THAT(BoxTexts(boxes), IsEmpty());
}

TEST_F(FrameTest, FirmwareUpdateWarnsFirstAndTypedNamesAreLookedUp) {
    SetFixture(kFile, "UPDATE", "release-ok");
    hive.AddPlugin("File-Release", kFile.name, kFile.path, 3);
    Start();
    QAction* update = program->Frame().Command(pantegra::kIdFirmwareUpdate);

    // Answering No to the warning leaves only the Yes/No question, and no dialog is left open.
    boxes.QueueAnswer(uikit::IDNO);
    update->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].buttons, uikit::MsgButtons::YesNo);
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Question);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    AnswerNextDialog(kFile.name, "File", [](CConnectNewDeviceDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Device Firmware Update");
    });
    update->trigger();
    EXPECT_THAT(FixtureCalls(kFile), ElementsAre("update 0 1"));
    // The update used instance number 1, so the counter moves on to 2.
    EXPECT_EQ(program->App().InstanceCounter(), 2);

    boxes.Clear();
    Connect(kFile.name, "COM77"); // typed, not in the list
    EXPECT_THAT(BoxTexts(boxes),
                ElementsAre("Error retrieving device or connection for registered collection"));
}

TEST_F(FrameTest, ExitClosesTheFrameAndTheWindowsGiveTheirConnectionsBack) {
    devsim::PtyDevice com3(ports, "COM3");
    SetFixture(kSerial, "START", "window");
    hive.AddPlugin("Serial-Release", kSerial.name, kSerial.path, 1);
    Start();
    Connect(kSerial.name, "COM3");
    ASSERT_EQ(Mark("COM3"), 1);

    program->Frame().Command(pantegra::kIdAppExit)->trigger();
    // Exit only hides the frame here; the plug-in's close is checked once the program itself is
    // destroyed.
    EXPECT_FALSE(program->Frame().isVisible());
    program.reset(); // the frame goes first, the connection records after it
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 2 1", "closed 1"));
}

} // namespace
