// The real program with the built plug-in on a fresh profile: Connect New Device autodetects the
// data key on COM5 beside two key-system readers, the first start asks for the settings, the
// window opens in the frame's MDI area and polls the key, and Cancel gives the connection back.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "autodetect_dialog.h"
#include "datakey/datakey_sim.h"
#include "event_wait.h" // the key-system tests' WaitFor
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/registry.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace {

// Every wait in this file uses the same limit of 30000.
bool WaitFor(const std::function<bool()>& done) {
    return window_test::WaitFor(done, 30000);
}

// Searches all descendant labels and returns the first whose text matches exactly, or nullptr.
QLabel* LabelWithText(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// Confirms the next settings dialog ("Configuration") that opens modally.
class SettingsAnswer {
public:
    // The settings dialog runs modally inside the File New trigger, so this 5-interval timer fires
    // from that dialog's event loop. It accepts only dialogs titled "Configuration" and leaves the
    // autodetect dialog to ChooseInNextDialog. It saves a screenshot before accepting.
    SettingsAnswer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<uikit::CDialog*>(QApplication::activeModalWidget());
            if (d != nullptr && d->windowTitle() == "Configuration") {
                ++shown;
                uikit::test::SaveScreenshot(d, "datakey_settings_dialog");
                d->accept();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    QTimer timer_;
};

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
    }
    void TearDown() override { program.reset(); }

    // Reads the in-use mark of the host's connection for that port; at() throws for a port the
    // host does not know.
    std::uint8_t Mark(const std::string& port) const {
        return program->App().Connections().at(port)->InUse();
    }

    testsupport::TempDir home;
    // The machine hive comes from the build, while the user hive is a new file in a temporary
    // folder, which makes the profile fresh. Three simulated devices sit on COM3, COM5 and COM7.
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", DK_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim modbus{ports, "COM3"};
    devsim::DataKeySim key{ports, "COM5"};
    devsim::LegacyReaderSim legacy{ports, "COM7"};
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

} // namespace

TEST_F(HostWindowTest, AutodetectFindsTheKeyAndAFreshProfileIsAskedForItsSettings) {
    SettingsAnswer settings;
    entrytest::ChooseInNextDialog("Tallivon Professional", "Autodetect");
    program->Frame().Command(pantegra::kIdFileNew)->trigger();

    // The whole flow, autodetect included, finishes inside trigger(), so the window can be checked
    // straight after it.
    const QList<QMdiSubWindow*> windows = program->Frame().MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1) << boxes.Texts().size();
    QPointer<QWidget> window = windows[0]->widget();
    EXPECT_EQ(window->windowTitle(), "Tallivon");
    EXPECT_EQ(settings.shown, 1);
    // (Plug-ins this build left out are reported by the host first.)
    const std::vector<QString> texts = boxes.Texts();
    // The host may report other boxes first, so only this message's count is checked.
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Failed to load some registry values, default assigned"),
              1);
    // Confirming the dialog stored the settings, masking on.
    EXPECT_EQ(platform::Registry::QueryDword(platform::Hive::CurrentUser,
                                             "Software\\Velmora Group\\PanTegra-Tallivon",
                                             "PwdFields"),
              std::optional<std::uint32_t>(1));
    // COM5 stays marked in use while the window holds it; after Cancel the mark returns to 0.
    EXPECT_EQ(Mark("COM5"), 1);
    // The label appears only once the window has polled the key.
    ASSERT_TRUE(WaitFor([&] { return LabelWithText(window, "Ping: OK") != nullptr; }));
    EXPECT_NE(LabelWithText(window, "Tallivon @ COM5"), nullptr);
    QPushButton* download = nullptr;
    QPushButton* cancel = nullptr;
    // The conditional picks which pointer to assign; for any other button, b is assigned to
    // itself, which changes nothing.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        (b->text() == "Download Audit" ? download : b->text() == "Cancel" ? cancel : b) = b;
    }
    ASSERT_TRUE(download != nullptr && cancel != nullptr);
    ASSERT_TRUE(WaitFor([&] { return download->isEnabled(); }));
    uikit::test::SaveScreenshot(&program->Frame(), "datakey_host_window");

    cancel->click();
    // The QPointer turns null once the window is deleted, which is what closing it does here.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Mark("COM5"), 0);
}
