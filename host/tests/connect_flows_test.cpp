// The Connect New Device and Firmware Update flows on real plug-in libraries, a real hive
// and serial ports on pseudo-terminals, with the windows replaced by a recording stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "fake_host_ui.h"
#include "fixture_control.h"
#include "harness/pty_device.h"
#include "host/pantegra_app.h"
#include "test_hive.h"

namespace {

using hosttest::FakeHostUi;
using hosttest::FixtureCalls;
using hosttest::kFile;
using hosttest::kSerial;
using hosttest::kSerial2;
using hosttest::SetFixture;
using pantegra::CPantegraApp;
using testing::ElementsAre;
using testing::IsEmpty;

// The choice that means "search" for a device or a connection. The other constants are the exact
// texts compared with the messages the recording UI collected.
constexpr const char* kAuto = "Autodetect";
constexpr const char* kStartFailed = "Device connection initialization failed";
constexpr const char* kUpdateFailed = "Firmware Update Failed";
constexpr const char* kMissing = "Error retrieving device or connection for registered collection";
constexpr const char* kInUse = "Connection already in use";
constexpr const char* kNoConnection = "No valid connection found for specificed device";
constexpr const char* kNoDeviceHere = "No device found on the specified connection";
constexpr const char* kNoDevice = "No device found on any connection";

// Three plug-ins (two serial, one for "File") and the connections COM10, COM3 and File.
// COM10 has port index 9 and COM3 index 2; the tables are walked in name order.
class FlowTest : public testing::Test {
protected:
    // Plug-ins must be in the hive before LoadRegisteredDevices. Both pseudo-terminals must exist
    // before ScanConnections so it finds COM3 and COM10, and each test starts with no messages
    // shown.
    void SetUp() override {
        hosttest::ResetFixtures();
        hive.AddPlugin("SER-Release", kSerial.name, kSerial.path, 1);
        hive.AddPlugin("SER2-Release", kSerial2.name, kSerial2.path, 1);
        hive.AddPlugin("FILE-Release", kFile.name, kFile.path, 3);
        hive.Write();
        // ports is declared before the devices, so it outlives them.
        com3 = std::make_unique<devsim::PtyDevice>(ports, "COM3");
        com10 = std::make_unique<devsim::PtyDevice>(ports, "COM10");
        ASSERT_TRUE(app.LoadRegisteredDevices());
        ASSERT_TRUE(app.ScanConnections());
        ASSERT_THAT(ui.messages, IsEmpty());
    }

    // Cleared again so fixture settings do not reach the next test.
    void TearDown() override { hosttest::ResetFixtures(); }

    pantegra::CConnectionEntry& Connection(const std::string& name) {
        // at throws if the scan did not find the name.
        return *app.Connections().at(name);
    }
    // Names come in the map's order, so "COM10" sorts before "COM3". A connection counts as marked
    // while InUse is nonzero.
    std::vector<std::string> Marked() {
        std::vector<std::string> marked;
        for (const auto& [name, entry] : app.Connections()) {
            if (entry->InUse() != 0) {
                marked.push_back(name);
            }
        }
        return marked;
    }
    void Connect(const std::string& device, const std::string& connection) {
        // The recording UI answers the next connect dialog with this pair.
        ui.Choose(device, connection);
        app.OnConnectNewDevice();
    }
    void Update(const std::string& device, const std::string& connection) {
        ui.Choose(device, connection);
        app.OnFirmwareUpdate();
    }

    hosttest::TestHive hive;
    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::PtyDevice> com3;
    std::unique_ptr<devsim::PtyDevice> com10;
    // ui is declared before app because app is built on it, so it is also destroyed after it.
    FakeHostUi ui;
    CPantegraApp app{ui};
};

// --- Connect New Device, both named -----------------------------------------------------

TEST_F(FlowTest, NamedFileConnectionStartsWithPortZeroAndIsNeverMarked) {
    // "hold" makes start succeed and keep the connection, as an open device window does.
    SetFixture(kFile, "START", "hold");
    Connect(kFile.name, "File");
    Connect(kFile.name, "File");
    // Calls read "start <port index> <instance>". File has port index 0, and each successful start
    // takes the next instance number, 1 then 2.
    EXPECT_THAT(FixtureCalls(kFile), ElementsAre("start 0 1", "start 0 2"));
    EXPECT_THAT(ui.messages, IsEmpty());
    // The File connection is not marked, even while two windows use it.
    EXPECT_THAT(Marked(), IsEmpty());
    // The counter starts at 1 and rose once per successful start: 1 + 2 = 3.
    EXPECT_EQ(app.InstanceCounter(), 3);
    EXPECT_EQ(ui.waitShown, 0);
    EXPECT_THAT(ui.dialogModes, ElementsAre(pantegra::ConnectDialogMode::ConnectNewDevice,
                                            pantegra::ConnectDialogMode::ConnectNewDevice));
}

TEST_F(FlowTest, NamedSerialConnectionIsHeldUntilReleased) {
    SetFixture(kSerial, "START", "hold");
    Connect(kSerial.name, "COM10");
    EXPECT_THAT(Marked(), ElementsAre("COM10"));
    // While COM10 is marked, the second request stops with the in-use message before the plug-in
    // is called.
    Connect(kSerial.name, "COM10");
    EXPECT_THAT(ui.messages, ElementsAre(kInUse));
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 9 1")); // no ping when both named

    ReleaseConnection(&Connection("COM10")); // what the plug-in does when its window closes
    Connect(kSerial.name, "COM10");
    // The refused attempt used no instance number, so the next start gets 2.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 9 1", "start 9 2"));
    EXPECT_EQ(app.InstanceCounter(), 3);
}

TEST_F(FlowTest, NamedPairIsStartedWithoutComparingConnectionTypes) {
    SetFixture(kSerial, "START", "hold");
    // A serial plug-in paired with the File connection is started on port 0, as asked.
    Connect(kSerial.name, "File");
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 0 1"));
    EXPECT_THAT(ui.messages, IsEmpty());
}

TEST_F(FlowTest, FailedStartIsReportedOnceAndFreesTheConnection) {
    // Returning 0 without releasing, and releasing first then returning 0.
    for (const char* mode : {"fail", "release-fail"}) {
        ui.messages.clear();
        SetFixture(kSerial, "START", mode);
        Connect(kSerial.name, "COM3");
        EXPECT_THAT(ui.messages, ElementsAre(kStartFailed)) << mode;
        EXPECT_THAT(Marked(), IsEmpty()) << mode;
    }
    // Failed starts do not advance the counter.
    EXPECT_EQ(app.InstanceCounter(), 1);
}

TEST_F(FlowTest, UnknownNamesGiveTheLookupMessage) {
    // COM77 was never scanned, so the lookup fails.
    Connect(kSerial.name, "COM77");
    EXPECT_EQ(ui.waitShown, 0); // both named: no search, no wait window
    Connect("Toaster", "COM3");
    Connect(kAuto, "COM77");
    // Of the requests so far, only the one pairing a searched device with COM77 opened the wait
    // window, and it was closed again.
    EXPECT_EQ(ui.waitShown, 1); // connection named: a brief wait window
    EXPECT_EQ(ui.waitClosed, 1);
    Connect("Toaster", kAuto);
    EXPECT_THAT(ui.messages, ElementsAre(kMissing, kMissing, kMissing, kMissing));
    EXPECT_THAT(Marked(), IsEmpty());
}

TEST_F(FlowTest, CancelledDialogChangesNothing) {
    // With no choice, the dialog reports cancel.
    ui.choice.reset();
    app.OnConnectNewDevice();
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_THAT(FixtureCalls(kSerial), IsEmpty());
    EXPECT_EQ(ui.waitShown, 0);
}

// --- Connect New Device, device named ---------------------------------------------------

TEST_F(FlowTest, NamedDeviceSkipsABusySerialConnection) {
    SetFixture(kSerial, "START", "hold");
    // "*" makes the ping answer on any port.
    SetFixture(kSerial, "PING", "*");
    Connect(kSerial.name, "COM10"); // an open device window holds COM10
    Connect(kSerial.name, kAuto);
    // COM10 was skipped, "File" is not a serial device's connection type.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("start 9 1", "ping 2", "start 2 2"));
    EXPECT_THAT(Marked(), ElementsAre("COM10", "COM3"));
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_EQ(ui.waitShown, 1);
    EXPECT_EQ(ui.waitClosed, 1);
    EXPECT_GE(ui.paints, 1);
    // One entry per start: the wait window was already closed each time a device window was
    // launched.
    EXPECT_THAT(ui.waitOpenAtLaunch, ElementsAre(false, false));

    // With every matching connection held: nothing is pinged any more.
    Connect(kSerial.name, kAuto);
    EXPECT_THAT(ui.messages, ElementsAre(kNoConnection));
    // Still three calls: every serial connection is held, so nothing was pinged.
    EXPECT_EQ(FixtureCalls(kSerial).size(), 3u);
    EXPECT_EQ(ui.waitClosed, 2);
}

TEST_F(FlowTest, NamedDeviceTriesEveryConnectionAndFreesThoseWithoutAnswer) {
    // The plug-in answers pings only on port index 2, and its start fails.
    SetFixture(kSerial, "PING", "2");
    SetFixture(kSerial, "START", "fail");
    Connect(kSerial.name, kAuto);
    // COM10 gives no answer and is freed. COM3 answers, the start fails and the search stops
    // there.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("ping 9", "ping 2", "start 2 1"));
    EXPECT_THAT(ui.messages, ElementsAre(kStartFailed)); // once, and the command ends
    EXPECT_THAT(Marked(), IsEmpty());

    ui.messages.clear();
    // An empty setting answers on no port.
    SetFixture(kSerial, "PING", "");
    Connect(kSerial.name, kAuto);
    EXPECT_THAT(ui.messages, ElementsAre(kNoConnection));
    EXPECT_THAT(Marked(), IsEmpty());
}

TEST_F(FlowTest, FileDeviceIsOfferedFileEvenWhileItIsUsed) {
    SetFixture(kFile, "PING", "*");
    SetFixture(kFile, "START", "hold");
    Connect(kFile.name, kAuto);
    Connect(kFile.name, kAuto);
    // File is pinged and started again, on port 0, although a window already uses it.
    EXPECT_THAT(FixtureCalls(kFile), ElementsAre("ping 0", "start 0 1", "ping 0", "start 0 2"));
    EXPECT_THAT(Marked(), IsEmpty());
}

// --- Connect New Device, connection named -----------------------------------------------

TEST_F(FlowTest, NamedConnectionPingsMatchingDevicesInTableOrder) {
    SetFixture(kSerial2, "PING", "");
    SetFixture(kSerial, "PING", "2");
    SetFixture(kSerial, "START", "hold");
    SetFixture(kFile, "PING", "*");
    Connect(kAuto, "COM3");
    // The second serial plug-in is pinged on COM3 and gives no answer.
    EXPECT_THAT(FixtureCalls(kSerial2), ElementsAre("ping 2"));
    EXPECT_THAT(FixtureCalls(kFile), IsEmpty()); // another connection type
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("ping 2", "start 2 1"));
    EXPECT_THAT(Marked(), ElementsAre("COM3"));
    EXPECT_THAT(ui.waitOpenAtLaunch, ElementsAre(false));

    Connect(kAuto, "COM3"); // held by the window just opened
    EXPECT_THAT(ui.messages, ElementsAre(kInUse));
    // The in-use case still opened and closed the wait window.
    EXPECT_EQ(ui.waitShown, 2);
    EXPECT_EQ(ui.waitClosed, 2);
}

TEST_F(FlowTest, NamedConnectionWithoutAnswerIsFreedAgain) {
    Connect(kAuto, "COM10");
    // No device answered on COM10, and the connection is not left marked.
    EXPECT_THAT(ui.messages, ElementsAre(kNoDeviceHere));
    EXPECT_THAT(Marked(), IsEmpty());

    ui.messages.clear();
    // The second serial plug-in answers on COM10, then releases the connection and reports
    // failure.
    SetFixture(kSerial2, "PING", "9");
    SetFixture(kSerial2, "START", "release-fail");
    Connect(kAuto, "COM10");
    EXPECT_THAT(ui.messages, ElementsAre(kStartFailed));
    EXPECT_THAT(Marked(), IsEmpty());
}

// --- Connect New Device, both autodetect ------------------------------------------------

TEST_F(FlowTest, BothAutodetectStartsTheFirstAnsweringPair) {
    SetFixture(kSerial, "PING", "2");
    SetFixture(kSerial, "START", "hold");
    SetFixture(kFile, "PING", "*");
    Connect(kAuto, kAuto);
    // COM10: both serial plug-ins asked, no answer; COM3: the first serial plug-in in
    // table order answers only after the second one was asked.
    EXPECT_THAT(FixtureCalls(kSerial2), ElementsAre("ping 9", "ping 2"));
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("ping 9", "ping 2", "start 2 1"));
    EXPECT_THAT(FixtureCalls(kFile), IsEmpty());
    EXPECT_THAT(Marked(), ElementsAre("COM3"));

    // COM3 is now busy and skipped; COM10 gives nothing; File answers.
    SetFixture(kFile, "START", "hold");
    Connect(kAuto, kAuto);
    // Only COM10 is tried again, because COM3 is held.
    EXPECT_THAT(FixtureCalls(kSerial2), ElementsAre("ping 9", "ping 2", "ping 9"));
    // File's start gets instance 2 because the first start took 1.
    EXPECT_THAT(FixtureCalls(kFile), ElementsAre("ping 0", "start 0 2"));
    // File is never marked, so COM3 stays the only mark.
    EXPECT_THAT(Marked(), ElementsAre("COM3"));
    EXPECT_EQ(app.InstanceCounter(), 3);
}

TEST_F(FlowTest, BothAutodetectWithoutAnswerLeavesNoMark) {
    Connect(kAuto, kAuto);
    EXPECT_THAT(ui.messages, ElementsAre(kNoDevice));
    EXPECT_THAT(Marked(), IsEmpty());
    EXPECT_EQ(ui.waitShown, 1);
    EXPECT_EQ(ui.waitClosed, 1);
    EXPECT_GE(ui.paints, 4); // kept painted between the pings

    ui.messages.clear();
    SetFixture(kSerial2, "PING", "9");
    SetFixture(kSerial2, "START", "fail");
    Connect(kAuto, kAuto);
    EXPECT_THAT(ui.messages, ElementsAre(kStartFailed));
    EXPECT_THAT(Marked(), IsEmpty());
    // No start succeeded, so the counter is still 1.
    EXPECT_EQ(app.InstanceCounter(), 1);
}

// --- Firmware Update --------------------------------------------------------------------

TEST_F(FlowTest, FirmwareUpdateAsksFirstAndCancelChangesNothing) {
    // Answering No to the warning ends the command before the dialog opens.
    ui.answerYes = false;
    Update(kSerial.name, "COM3");
    EXPECT_THAT(ui.questions, ElementsAre("Warning: your device could be damaged permanently.\n"
                                          "Disconnect any device BEFORE proceeding with the "
                                          "update."));
    EXPECT_THAT(ui.dialogModes, IsEmpty());

    ui.answerYes = true;
    // Yes, then a cancelled dialog: the dialog was shown in firmware mode, but no plug-in was
    // called.
    ui.choice.reset();
    app.OnFirmwareUpdate();
    EXPECT_THAT(ui.dialogModes, ElementsAre(pantegra::ConnectDialogMode::FirmwareUpdate));
    EXPECT_THAT(FixtureCalls(kSerial), IsEmpty());
    EXPECT_THAT(ui.messages, IsEmpty());
}

TEST_F(FlowTest, FirmwareUpdateNamedPairCountsAndReportsFailure) {
    // "release-ok" makes the update succeed after the plug-in has given the connection back.
    SetFixture(kSerial, "UPDATE", "release-ok");
    Update(kSerial.name, "COM3");
    EXPECT_THAT(Marked(), IsEmpty()); // the plug-in gave it back itself
    // A successful update takes an instance number, as a start does.
    EXPECT_EQ(app.InstanceCounter(), 2);

    SetFixture(kSerial, "UPDATE", "fail");
    Update(kSerial.name, "COM3");
    EXPECT_THAT(ui.messages, ElementsAre(kUpdateFailed));
    EXPECT_THAT(Marked(), IsEmpty());
    // The second update was passed instance 2, and its failure did not advance the counter.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("update 2 1", "update 2 2"));
    EXPECT_EQ(app.InstanceCounter(), 2);
}

TEST_F(FlowTest, FirmwareUpdateAutodetectIgnoresConnectionTypes) {
    Update(kAuto, kAuto);
    // Every device with every connection, without a wait window.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("ping 9", "ping 2", "ping 0"));
    EXPECT_THAT(FixtureCalls(kFile), ElementsAre("ping 9", "ping 2", "ping 0"));
    EXPECT_THAT(ui.messages, ElementsAre(kNoDevice));
    EXPECT_EQ(ui.waitShown, 0);
    EXPECT_THAT(Marked(), IsEmpty());

    ui.messages.clear();
    SetFixture(kFile, "PING", "2");
    SetFixture(kFile, "UPDATE", "fail");
    // A searched device on a named connection: File's plug-in answers on COM3 and is updated
    // there.
    Update(kAuto, "COM3");
    EXPECT_EQ(FixtureCalls(kFile).back(), "update 2 1");
    EXPECT_THAT(ui.messages, ElementsAre(kUpdateFailed));
    EXPECT_THAT(Marked(), IsEmpty());
}

TEST_F(FlowTest, FirmwareUpdateNamedDeviceGoesOnAfterAFailedUpdate) {
    SetFixture(kSerial, "PING", "*");
    SetFixture(kSerial, "UPDATE", "fail");
    Update(kSerial.name, kAuto);
    // A failed update does not end the search. Each connection is pinged and updated in turn, all
    // with instance 1 because none succeeded, and the no-connection message comes last.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("ping 9", "update 9 1", "ping 2", "update 2 1",
                                                   "ping 0", "update 0 1"));
    EXPECT_THAT(ui.messages,
                ElementsAre(kUpdateFailed, kUpdateFailed, kUpdateFailed, kNoConnection));
    EXPECT_THAT(Marked(), IsEmpty());

    // The second connection succeeds: the command ends there.
    hosttest::ResetFixtures();
    ui.messages.clear();
    SetFixture(kSerial, "PING", "*");
    SetFixture(kSerial, "UPDATE", "fail");
    Update(kSerial.name, "COM10"); // named: one update, whatever the result
    EXPECT_THAT(ui.messages, ElementsAre(kUpdateFailed));
    SetFixture(kSerial, "UPDATE", "hold");
    Update(kSerial.name, kAuto);
    // COM10, the first connection tried, answers and holds, so the search ends there with COM10
    // marked and the counter at 2.
    EXPECT_THAT(FixtureCalls(kSerial), ElementsAre("update 9 1", "ping 9", "update 9 1"));
    EXPECT_THAT(Marked(), ElementsAre("COM10"));
    EXPECT_EQ(app.InstanceCounter(), 2);
}

TEST_F(FlowTest, InstanceCounterWrapsAfter65535) {
    SetFixture(kFile, "START", "release-ok");
    // Starting from 1, 65535 successful starts give 1 + 65535 = 65536, which wraps to 0. Each
    // start releases its connection, so nothing stays marked.
    for (int i = 0; i < 65535; ++i) {
        ui.Choose(kFile.name, "File");
        app.OnConnectNewDevice();
    }
    EXPECT_EQ(app.InstanceCounter(), 0);
    EXPECT_THAT(ui.messages, IsEmpty());
}

} // namespace
