// The real program with the built plug-in: Connect New Device autodetects the interface on
// COM3, its window opens in the frame's MDI area and shows the configuration, and Cancel gives
// the connection back to the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "autodetect_dialog.h"
#include "event_wait.h" // the key-system tests' WaitFor
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "mdbinterface/mdb_interface_sim.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace {

// Every wait in these tests uses the same fixed limit of the shared WaitFor helper.
bool WaitFor(const std::function<bool()>& done) {
    return window_test::WaitFor(done, 30000);
}

// Returns the first label found anywhere below `window` whose text matches exactly, or null when
// there is none.
QLabel* LabelWithText(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

class HostWindowTest : public ::testing::Test {
protected:
    // A fresh program is built for each test, after the application object exists and after the
    // hive variables below are set.
    void SetUp() override {
        uikit::test::EnsureApplication();
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
    }
    void TearDown() override { program.reset(); }

    // Reads the COM3 connection's in-use mark; at() throws when COM3 is not among the connections.
    std::uint8_t Mark() const { return program->App().Connections().at("COM3")->InUse(); }

    testsupport::TempDir home;
    // Members are set up in declaration order, so `home` exists before `hkcu` takes its path, and
    // both variables are set before SetUp builds the program.
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", MDB_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::MdbInterfaceSim sim{ports, "COM3"};
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

} // namespace

TEST_F(HostWindowTest, AutodetectedInterfaceOpensItsWindowAndCancelFreesTheConnection) {
    entrytest::AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();

    const QList<QMdiSubWindow*> windows = program->Frame().MdiArea()->subWindowList();
    // The count of message boxes shows up in the failure output, since a box may have come instead
    // of the window.
    ASSERT_EQ(windows.size(), 1) << boxes.Texts().size();
    QPointer<QWidget> window = windows[0]->widget();
    EXPECT_EQ(window->windowTitle(), "TQ3/MDB Interface");
    EXPECT_EQ(Mark(), 1);
    ASSERT_TRUE(WaitFor([&] { return LabelWithText(window, "Ping OK") != nullptr; }));
    EXPECT_NE(LabelWithText(window, "MDB INT @ COM  3"), nullptr);
    EXPECT_NE(LabelWithText(window, "Rev. 100"), nullptr);
    QPushButton* write = nullptr;
    QPushButton* cancel = nullptr;
    // The nested conditional picks which pointer receives `b`; any other button is assigned to the
    // loop variable itself and so is dropped.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        (b->text() == "Write" ? write : b->text() == "Cancel" ? cancel : b) = b;
    }
    ASSERT_TRUE(write != nullptr && cancel != nullptr);
    ASSERT_TRUE(WaitFor([&] { return write->isEnabled(); }));
    uikit::test::SaveScreenshot(&program->Frame(), "mdbinterface_host_window");
    EXPECT_TRUE(boxes.Boxes().empty());

    cancel->click();
    // A QPointer turns null once the widget is deleted, so this waits for Cancel to really close
    // the window.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Mark(), 0);
}
