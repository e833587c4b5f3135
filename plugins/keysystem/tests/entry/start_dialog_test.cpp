// Device_StartDialog up to the point where the key-system window takes the port (the window
// in a real frame: host_window_test.cpp), and the application object's start.
#include "entry_fixture.h"

#include "platform/dynload.h"
#include "platform/path_text.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QTimer>

#include "common/plugin_interface.h"
#include "harness/pty_device.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/serial_port.h"
#include "ui/ConfigDialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr std::uint8_t kCom3 = 2;
constexpr const char* kCom3Name = "\\\\.\\COM3";

// Confirms the settings dialog as soon as it runs; counts how often it did.
class SettingsDialogAnswer {
public:
    SettingsDialogAnswer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<CConfigDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                d->accept();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    QTimer timer_;
};

class StartDialogTest : public ::testing::Test {
protected:
    std::int32_t Start() {
        return Device_StartDialog(nullptr, kCom3, &entrytest::ReleaseCounter::Callback, &release,
                                  1);
    }
    static bool PortIsFree() {
        platform::SerialPort other;
        const bool opened = other.Open(kCom3Name);
        other.Close();
        return opened;
    }

    uikit::test::ApplicationScope app;
    entrytest::PrivateHives hives;
    devsim::PortsDirectory ports;
    entrytest::ReleaseCounter release;
    uikit::test::MessageBoxRecorder boxes;
    SettingsDialogAnswer settingsDialog;
};

TEST_F(StartDialogTest, NoReaderFailsQuietlyWithoutTakingTheConnection) {
    devsim::PtyDevice silent(ports, "COM3");
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(release.calls, 0);
    EXPECT_THAT(boxes.Texts(), IsEmpty());
    EXPECT_EQ(settingsDialog.shown, 0);
}

TEST_F(StartDialogTest, StoredSettingsAreLoadedAndTheModuleFilesPlacedBesideThePlugin) {
    ASSERT_TRUE(CConfig().Save());
    pluginPath = "/opt/pantegra/plugins/PanTegra-Tolvane.so";
    devsim::ModbusReaderSim reader(ports, "COM3");
    Start();
    EXPECT_THAT(boxes.Texts(), IsEmpty());
    EXPECT_EQ(settingsDialog.shown, 0);
    EXPECT_EQ(protocolFlag, tolvane::kProtocolModBus);
    EXPECT_EQ(currencyListPath, "/opt/pantegra/plugins/currencies.txt");
    EXPECT_EQ(reportTemplatePath, "/opt/pantegra/plugins/AuditReportTemplate.html");
    // Without a host frame the window has no place to go: the port and the connection are
    // given back.
    EXPECT_EQ(release.calls, 1);
    EXPECT_TRUE(PortIsFree());
}

TEST_F(StartDialogTest, MissingSettingsAreReportedAndAskedForBeforeThePortIsTaken) {
    devsim::ModbusReaderSim reader(ports, "COM3");
    Start();
    EXPECT_THAT(boxes.Texts(),
                ElementsAre("Failed to load some registry values, default assigned"));
    EXPECT_EQ(settingsDialog.shown, 1);
    EXPECT_TRUE(CConfig().Load()); // the confirmed dialog stored every value
    // Without a registered path the files are looked for in the current folder.
    EXPECT_EQ(currencyListPath, "currencies.txt");
    EXPECT_EQ(reportTemplatePath, "AuditReportTemplate.html");
    EXPECT_EQ(release.calls, 1);
}

TEST_F(StartDialogTest, PortTakenByAnotherProgramAfterThePingIsReportedAndReleased) {
    devsim::ModbusReaderSim reader(ports, "COM3");
    platform::SerialPort other;
    // Another program opens the port while the user reads the settings message.
    std::vector<std::uint32_t> ids;
    const auto previous = uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
        ids.push_back(r.stringId);
        if (!other.IsOpen()) {
            EXPECT_TRUE(other.Open(kCom3Name));
        }
        return uikit::IDOK;
    });
    EXPECT_EQ(Start(), 0);
    uikit::SetMessageBoxHook(previous);
    EXPECT_THAT(ids, ElementsAre(61230u, 61217u));
    EXPECT_EQ(release.calls, 1);
    other.Close();
    EXPECT_TRUE(PortIsFree());
}

TEST(TolvaneAppTest, StartReadsTheRegisteredPathAndDerivesTheHelpFile) {
    entrytest::PrivateHives hives;
    {
        CPanTegraTolvaneApp app;
        EXPECT_TRUE(app.InitInstance());
        // Nothing registered: the file the plug-in's code was loaded from, here the test.
        EXPECT_EQ(pluginPath, platform::ProgramPath());
        EXPECT_EQ(app.HelpFilePath(), platform::HelpPathFor(platform::ProgramPath()));
    }
    ASSERT_TRUE(platform::Registry::SetString(platform::Hive::LocalMachine,
                                              tolvane::kRegistrationKey, "Pathname",
                                              hives.Dir() + "/PanTegra-Tolvane.so"));
    CPanTegraTolvaneApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(pluginPath, hives.Dir() + "/PanTegra-Tolvane.so");
    EXPECT_EQ(app.Language().ModuleName(), pluginPath);
    EXPECT_EQ(app.HelpFilePath(), hives.Dir() + "/PanTegra-Tolvane.chm");
}

TEST(TolvaneAppTest, HelpPathReplacesTheFileExtension) {
    EXPECT_EQ(platform::HelpPathFor("/a/b/PanTegra-Tolvane.so"), "/a/b/PanTegra-Tolvane.chm");
    EXPECT_EQ(platform::HelpPathFor("/a.d/plugin"), "/a.d/plugin.chm");
    EXPECT_EQ(platform::HelpPathFor("/a/plugin"), ".chm");
    EXPECT_EQ(platform::HelpPathFor(""), ".chm");
}

} // namespace
