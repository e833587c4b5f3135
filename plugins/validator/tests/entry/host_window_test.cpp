// The real program with the plug-ins of the build's hive: autodetection finds the validator on
// its port beside a key-system reader, its window opens in the frame and identifies it, Cancel
// gives the connection back once; a silent port finds nothing and leaves no ccTalk session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "connect_dialog_answer.h"
#include "harness/pty_device.h"
#include "host/connect_new_device_dlg.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "serilon/Serilon.h"
#include "test_hive.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"

namespace {

using validator_test::AllSessionSlotsFree;
using validator_test::ButtonWithText;
using validator_test::LabelWithText;
using validator_test::WaitFor;

// Answers the next Connect New Device dialog with "Autodetect" for the device and `connection`.
void AutodetectOn(const QString& connection) {
    // Tests call this before triggering the File New command, so the answer is in place when the
    // Connect New Device dialog opens.
    hosttest::AnswerNextDialog(QStringLiteral("Autodetect"), connection);
}

// Members are built in declaration order before SetUp runs, so the hive variables and the
// simulated ports exist before the program starts. TearDown resets the program first, which
// releases its connections before the simulators and the environment are torn down.
class HostValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        // The program is created only after both hive variables are set. It is recreated for each
        // test, so no connection or window carries over between tests.
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
    }
    void TearDown() override { program.reset(); }

    // Reads the in-use mark of the program's connection for `port`. `at` throws if the program did
    // not register that port. The tests expect 1 while a validator window holds the connection and
    // 0 once it is released.
    std::uint8_t Mark(const char* port) const {
        return program->App().Connections().at(port)->InUse();
    }

    // This must stay declared before `hkcu`, whose value is built from `home.Path()`. Each test
    // therefore gets a fresh user hive file.
    testsupport::TempDir home;
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", VALIDATOR_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    // Shared by the three simulated devices below. The reader on COM3 sits beside the validator on
    // COM4, and COM5 is the port that the silent-port test autodetects on.
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim reader{ports, "COM3"};
    devsim::validator::ValidatorSim validator{ports, "COM4"};
    devsim::PtyDevice silent{ports, "COM5"};
    // Records every message box the program shows. The tests expect either none, or exactly one
    // with a known text.
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

TEST_F(HostValidatorTest, AutodetectOpensTheValidatorWindowAndCancelReleasesOnce) {
    AutodetectOn("COM4");
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    const QList<QMdiSubWindow*> windows = program->Frame().MdiArea()->subWindowList();
    // On failure this prints how many message boxes appeared, which usually explains why no window
    // opened.
    ASSERT_EQ(windows.size(), 1) << boxes.Texts().size();
    // Held as a QPointer so that, once Cancel deletes the widget, the pointer reads as null
    // instead of dangling. The wait after Cancel polls exactly that.
    QPointer<QWidget> window = windows[0]->widget();
    EXPECT_EQ(window->windowTitle(), "Pantegra");
    EXPECT_EQ(Mark("COM4"), 1);
    QPushButton* write = ButtonWithText(window, "&Write");
    ASSERT_NE(write, nullptr);
    // The pane labels are checked only after Write has turned enabled.
    ASSERT_TRUE(WaitFor([&] { return write->isEnabled(); })) << "Write never came enabled";
    // The texts expected for the validator simulated on COM4: model and port, product code,
    // firmware, serial, both dates and the ping result.
    for (const char* pane :
         {"QV4 HD PRO @ COM4", "QV7PRO", "FW: 02.01.30 - (QV4HD-2.13)", "Serial: 1234567",
          "Program date: 12/3/2013", "Production date: 5/2/2012", "Ping OK"}) {
        EXPECT_NE(LabelWithText(window, pane), nullptr) << pane;
    }
    EXPECT_TRUE(boxes.Texts().empty());
    uikit::test::SaveScreenshot(&program->Frame(), "validator_host_window");

    ButtonWithText(window, "&Cancel")->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
    // Cancel must drop the mark from 1 back to 0, not below, and must also free the ccTalk
    // session.
    EXPECT_EQ(Mark("COM4"), 0);
    EXPECT_TRUE(AllSessionSlotsFree());
}

TEST_F(HostValidatorTest, SilentPortFindsNothingAndLeavesNoSession) {
    AutodetectOn("COM5");
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    // Autodetection on COM5 opens no child window. The only sign of the failed search is the
    // single box checked next.
    EXPECT_TRUE(program->Frame().MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"No device found on the specified connection"});
    EXPECT_EQ(Mark("COM5"), 0);
    EXPECT_TRUE(AllSessionSlotsFree());
}

TEST_F(HostValidatorTest, VersionsComeFromThePluginsBlockAndSerilons) {
    std::uint8_t major = 0, minor = 0, release = 0, build = 0, day = 0, month = 0;
    std::int32_t year = 0;
    // GetDllVersion fills the seven out-parameters and returns 1 on success.
    ASSERT_EQ(program->App()
                  .Devices()
                  .at("QV4HD Professional")
                  ->GetDllVersion(&major, &minor, &release, &build, &day, &month, &year),
              1);
    EXPECT_EQ(std::vector<int>({major, minor, release, build, day, month, year}),
              std::vector<int>({1, 9, 16, 1, 21, 5, 2012}));
}

} // namespace
