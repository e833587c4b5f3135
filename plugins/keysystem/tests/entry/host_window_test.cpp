// The real program with the real plug-in, run from a folder that holds no file of the plug-in:
// Connect New Device autodetects a ModBus reader, the key-system window opens in the frame's MDI
// area and polls it, the files beside the plug-in are found, and the window's Cancel gives the
// connection back to the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "autodetect_dialog.h"
#include "event_wait.h"
#include "host/connect_new_device_dlg.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBusReaderMap.h"
#include "stored_settings.h"
#include "test_hive.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace reader_map = tolvane::reader_map;

namespace {

using window_test::WaitFor;

using entrytest::AutodetectInNextDialog;

QLabel* LabelWithText(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

QPushButton* ButtonWithText(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        entrytest::StoreCompleteSettings();
        reader.SetRegister(reader_map::kFirmware, 0x0300);
        reader.SetRegister(reader_map::kReleaseDate, 0x3E6F);
        reader.SetRegister(reader_map::kCurrency, 0x0205);
        std::filesystem::current_path(emptyFolder.Path());
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
    }
    void TearDown() override {
        program.reset();
        std::filesystem::current_path(startFolder);
    }

    std::uint8_t Mark() const { return program->App().Connections().at("COM3")->InUse(); }

    const std::filesystem::path startFolder = std::filesystem::current_path();
    testsupport::TempDir emptyFolder;
    testsupport::TempDir home;
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", TOLVANE_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim reader{ports, "COM3"};
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

TEST_F(HostWindowTest, AutodetectedReaderOpensItsWindowAndCancelFreesTheConnection) {
    AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();

    const QList<QMdiSubWindow*> windows = program->Frame().MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1) << boxes.Texts().size();
    QPointer<QWidget> window = windows[0]->widget();
    EXPECT_EQ(window->windowTitle(), "Tolvane New");
    EXPECT_EQ(windows[0]->pos(), QPoint(0, 0)); // the first instance
    EXPECT_EQ(Mark(), 1);
    ASSERT_TRUE(WaitFor([&] { return LabelWithText(window, "Ping: OK") != nullptr; }));
    EXPECT_NE(LabelWithText(window, "Tolvane-NEW @ COM3"), nullptr);
    EXPECT_NE(LabelWithText(window, "FW: 03.00"), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The key page lists the currencies of the list beside the plug-in.
    QComboBox* currency = nullptr;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->findText("EUR") >= 0) {
            currency = box;
        }
    }
    EXPECT_NE(currency, nullptr) << "no currency list read";
    uikit::test::SaveScreenshot(&program->Frame(), "keysystem_host_window");

    QPushButton* cancel = ButtonWithText(window, "Cancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Mark(), 0);
    EXPECT_TRUE(program->Frame().MdiArea()->subWindowList().isEmpty());

    // The port is free again: the reader is found and opened a second time.
    AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    ASSERT_EQ(program->Frame().MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(Mark(), 1);
}

TEST_F(HostWindowTest, WindowReachingBeyondTheFrameCanBeScrolledToItsCancelButton) {
    AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    ASSERT_EQ(program->Frame().MdiArea()->subWindowList().size(), 1) << boxes.Texts().size();
    QPointer<QWidget> window = program->Frame().MdiArea()->subWindowList()[0]->widget();

    // Later windows step down the client area and a smaller frame shows less of them: the
    // lower part of the window, with its Cancel button, must still be within reach.
    QMdiArea* area = program->Frame().MdiArea();
    program->Frame().resize(640, 420);
    QApplication::processEvents();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible());
        bar->setValue(bar->maximum());
    }
    QApplication::processEvents();
    uikit::test::SaveScreenshot(&program->Frame(), "keysystem_host_window_scrolled");
    QPushButton* cancel = ButtonWithText(window, "Cancel");
    ASSERT_NE(cancel, nullptr);
    const QRect inArea(cancel->mapTo(area->viewport(), QPoint(0, 0)), cancel->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inArea))
        << inArea.x() << "," << inArea.y() << " in " << area->viewport()->width() << "x"
        << area->viewport()->height();

    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Mark(), 0);
}

} // namespace
