// Three key-system windows opened one after the other by the real program on a 1280 x 800
// screen: each follows the cascade rule and lies whole inside the frame's client area, its
// status bar and its Configuration and Cancel buttons in sight.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "autodetect_dialog.h"
#include "event_wait.h"
#include "host/command_ids.h"
#include "host/connect_new_device_dlg.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBusReaderMap.h"
#include "stored_settings.h"
#include "test_hive.h"
#include "uikit/dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace reader_map = tolvane::reader_map;

namespace {

using entrytest::AutodetectInNextDialog;

class CascadeTest : public ::testing::Test {
protected:
    // Every simulated reader gets the same firmware and currency registers before the program
    // starts.
    void SetUp() override {
        uikit::test::EnsureApplication();
        entrytest::StoreCompleteSettings();
        for (auto* reader : {&first, &second, &third}) {
            reader->SetRegister(reader_map::kFirmware, 0x0300);
            reader->SetRegister(reader_map::kCurrency, 0x0205);
        }
        // The hive variables are set by members built before SetUp runs, so InitInstance reads the
        // private hives.
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
    }
    // Destroys the program while the reader sims and environment members still exist.
    void TearDown() override { program.reset(); }

    hosttest::TempDir home;
    hosttest::ScopedEnv hklm{"PANTEGRA_HKLM", TOLVANE_BUILD_HIVE};
    hosttest::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    // Declaration order builds `ports` before the three readers that register on it.
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim first{ports, "COM3"};
    devsim::ModbusReaderSim second{ports, "COM4"};
    devsim::ModbusReaderSim third{ports, "COM5"};
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

TEST_F(CascadeTest, ThreeWindowsFitWholeInTheFrameOfA1280By800Screen) {
    pantegra::CMainFrame& frame = program->Frame();
    // The frame as it starts on a screen of 1280 x 800 pixels (no panels), once its start on
    // the test's own screen is over.
    QApplication::processEvents();
    frame.setGeometry(pantegra::CMainFrame::StartGeometry(QRect(0, 0, 1280, 800)));
    // Each File New gets an autodetect answer queued first, so every dialog opens a window on the
    // next free reader.
    for (int i = 0; i < 3; ++i) {
        AutodetectInNextDialog();
        frame.Command(pantegra::kIdFileNew)->trigger();
    }
    QApplication::processEvents();
    QMdiArea* area = frame.MdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // The box count in the message hints at why windows did not open.
    ASSERT_EQ(windows.size(), 3) << boxes.Texts().size();
    for (QMdiSubWindow* window : windows) {
        // Measurement waits until each window shows "Ping: OK", that is, until its reader
        // answered.
        ASSERT_TRUE(window_test::WaitFor([&] {
            for (const QWidget* pane : window->widget()->findChildren<QWidget*>()) {
                if (pane->property("text").toString() == QStringLiteral("Ping: OK")) {
                    return true;
                }
            }
            return false;
        }));
    }
    uikit::test::SaveScreenshot(&frame, "keysystem_three_cascaded_windows");

    const auto* device = qobject_cast<const uikit::CDialog*>(windows[0]->widget());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->TemplateSize().isValid()) << "the window is sized from its template";
    // The viewport rect starts at (0, 0), the same coordinates as the sub-window positions, so it
    // can contain them directly.
    const QRect client = area->viewport()->rect();
    for (int i = 0; i < 3; ++i) {
        QMdiSubWindow* window = windows[i];
        // The cascade steps 30 pixels right and 50 down: windows at (0,0), (30,50) and (60,100).
        EXPECT_EQ(window->pos(), QPoint(30 * i, 50 * i));
        EXPECT_TRUE(client.contains(window->geometry()))
            << "window " << i + 1 << " at " << window->y() << " is " << window->height()
            << " pixels high in a client area of " << client.width() << " x " << client.height();
        // What falls off first: the status bar and the buttons at the bottom.
        const QWidget* content = window->widget();
        // Only status bars, and visible buttons placed directly on the content, are checked;
        // nested buttons are skipped.
        for (const QWidget* part : content->findChildren<QWidget*>()) {
            if (qobject_cast<const QStatusBar*>(part) != nullptr ||
                (qobject_cast<const QPushButton*>(part) != nullptr && part->isVisible() &&
                 part->parentWidget() == content)) {
                // Maps each part's origin into viewport coordinates so that it compares with
                // `client`.
                const QRect inArea(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
                EXPECT_TRUE(client.contains(inArea)) << "window " << i + 1;
            }
        }
    }
}

} // namespace
