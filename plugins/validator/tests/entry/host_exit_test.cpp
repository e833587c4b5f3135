// File > Exit while the validator window uploads a normalisation file on a slow line: past the
// exit's limit the upload ends at its next exchange, and the exit's box names it as not
// completed; an upload whose last exchange was on the line when the exit stopped, and which the
// device took whole, is not named. The stop is timed by the simulator holding one reply.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/plugin_interface.h"
#include "host/host_resources.h"
#include "host/main_frame.h"
#include "model/ChannelsPageIds.h"
#include "model/ValidatorLink.h"
#include "model/ValidatorTextIds.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "ui/QV7ChannelsDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"

namespace {

using qv4hd::CQV7_ChannelsDialog;
using qv4hd::CQV7MainDialog;
using validator_test::WaitFor;

constexpr std::uint8_t kCom3 = 2;
constexpr std::uint8_t kNormalisation = 96; // mode 0 starts, mode 1 computes
constexpr std::uint8_t kDataBlock = 214;

// The application comes before any widget of the fixture.
struct Application {
    Application() { uikit::test::EnsureApplication(); }
};

class HostExitDuringUpload : public ::testing::Test {
protected:
    HostExitDuringUpload() {
        QApplication::setQuitOnLastWindowClosed(false);
        frame.resize(1300, 900);
        frame.show();
    }
    ~HostExitDuringUpload() override {
        uikit::SetFileDialogHook({});
        if (!window.isNull()) {
            delete window->SubWindow(); // the program ends by destroying what is left
        }
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // The window on the validator, its pages read, the Channels page in front.
    CQV7_ChannelsDialog* Open() {
        EXPECT_EQ(Device_StartDialog(&frame, kCom3, &validator_test::ReleaseCounter::Callback,
                                     &released, 1),
                  1);
        const auto windows = frame.findChildren<CQV7MainDialog*>();
        if (windows.isEmpty()) {
            return nullptr;
        }
        window = windows.last();
        EXPECT_TRUE(WaitFor([&] { return window->ButtonEnabled(qv4hd::kIdWrite); }))
            << "the pages were never read";
        window->Tabs()->setCurrentIndex(int(qv4hd::PageSlot::Channels));
        return static_cast<CQV7_ChannelsDialog*>(window->Tabs()->Page(qv4hd::PageSlot::Channels));
    }
    // A normalisation file of the device's channel type, chosen in the next file dialog.
    void ChooseNrxFile() {
        const std::string path = dir.File("norm.nrx");
        testsupport::WriteWholeFile(path, std::string(815, 'n') + std::string(1, '\0'));
        uikit::SetFileDialogHook([path](const uikit::FileDialogRequest&) {
            return std::optional<QString>(QString::fromStdString(path));
        });
    }
    // File > Exit while the held reply keeps the upload on the line; once the exit has stopped
    // the window (its session ended, or its box shown), the reply goes.
    void ExitWhileHeld() {
        frame.SetExitLimit(std::chrono::milliseconds(0));
        frame.Command(pantegra::kIdAppExit)->trigger();
        ASSERT_TRUE(WaitFor([&] {
            return ExitBox().has_value() || window->Link().Session() == qv4hd::kNoSession;
        })) << "the exit never stopped the window";
        blocksAtStop = Blocks();
        sim.Slave().ReleaseHeld();
        ASSERT_TRUE(WaitFor([&] { return !frame.isVisible(); })) << "the program never ended";
    }
    std::optional<QString> ExitBox() const {
        for (const QString& text : boxes.Texts()) {
            if (text.startsWith("These windows did not finish closing")) {
                return text;
            }
        }
        return std::nullopt;
    }
    std::size_t Blocks() {
        std::lock_guard lock(sim.Slave().Mutex());
        return sim.State().normalisationBlocks.size();
    }
    std::uint32_t Computed() {
        std::lock_guard lock(sim.Slave().Mutex());
        return sim.State().normalisations;
    }

    Application application;
    testsupport::TempDir home;
    testsupport::TempDir dir;
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    validator_test::ReleaseCounter released;
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
    pantegra::CMainFrame frame{texts};
    QPointer<CQV7MainDialog> window;
    uikit::test::MessageBoxRecorder boxes;
    std::size_t blocksAtStop = 0;
};

TEST_F(HostExitDuringUpload, AnUploadTheExitStopsGetsNoFurtherBlockAndIsNamed) {
    CQV7_ChannelsDialog* page = Open();
    ASSERT_NE(page, nullptr);
    const QString title = window->SubWindow()->windowTitle();
    ChooseNrxFile();
    sim.Slave().HoldReply(kDataBlock, 3); // the third of the 13 blocks is on the line
    qobject_cast<QPushButton*>(page->Control(qv4hd::channels_page::kUploadNrx))->click();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().ReplyHeld(); })) << "the upload never began";
    uikit::test::SaveScreenshot(&frame, "validator_exit_during_upload");
    ExitWhileHeld();

    ASSERT_TRUE(ExitBox().has_value()) << "no exit box";
    EXPECT_TRUE(ExitBox()->contains(title + ": \"Upload NRX File\" was not completed."))
        << ExitBox()->toStdString();
    EXPECT_EQ(blocksAtStop, 3u);
    EXPECT_EQ(Blocks(), blocksAtStop) << "a block went out after the exit stopped the upload";
    EXPECT_EQ(Computed(), 0u);
}

TEST_F(HostExitDuringUpload, AnUploadTheDeviceTookWholeIsNotNamed) {
    CQV7_ChannelsDialog* page = Open();
    ASSERT_NE(page, nullptr);
    ChooseNrxFile();
    sim.Slave().HoldReply(kNormalisation, 2); // the compute, the upload's last exchange
    qobject_cast<QPushButton*>(page->Control(qv4hd::channels_page::kUploadNrx))->click();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().ReplyHeld(); })) << "the compute never came";
    ExitWhileHeld();

    EXPECT_EQ(Blocks(), 13u);
    EXPECT_EQ(Computed(), 1u);
    ASSERT_TRUE(ExitBox().has_value()) << "no exit box";
    for (const QString& text : boxes.Texts()) {
        EXPECT_FALSE(text.contains("was not completed")) << text.toStdString();
    }
}

// Once the exit has stopped the window, its upload's worker still holds the session's id for
// the exchange on the line. File > New and Firmware Update opened then would start a session
// that can be handed that id, and the upload's next block would reach the device behind it:
// while the exit waits, neither opens anything.
TEST_F(HostExitDuringUpload, NothingOpensAConnectionWhileTheExitWaits) {
    devsim::validator::ValidatorSim other{ports, "COM4",
                                          *devsim::validator::FindValidatorPreset("validator")};
    validator_test::ReleaseCounter otherReleased;
    std::vector<QPointer<CQV7MainDialog>> opened;
    int asked = 0;
    frame.SetCommandHandler(pantegra::kIdFileNew, [&] {
        ++asked;
        const auto before = frame.findChildren<CQV7MainDialog*>().size();
        Device_StartDialog(&frame, 3, &validator_test::ReleaseCounter::Callback, &otherReleased, 2);
        const auto windows = frame.findChildren<CQV7MainDialog*>();
        if (windows.size() > before) {
            opened.emplace_back(windows.last());
        }
    });
    frame.SetCommandHandler(pantegra::kIdFirmwareUpdate, [&] { ++asked; });
    CQV7_ChannelsDialog* page = Open();
    ASSERT_NE(page, nullptr);
    ChooseNrxFile();
    sim.Slave().HoldReply(kDataBlock, 3);
    qobject_cast<QPushButton*>(page->Control(qv4hd::channels_page::kUploadNrx))->click();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().ReplyHeld(); })) << "the upload never began";
    frame.SetExitLimit(std::chrono::milliseconds(0));
    frame.Command(pantegra::kIdAppExit)->trigger();
    ASSERT_TRUE(WaitFor([&] { return window->Link().Session() == qv4hd::kNoSession; }))
        << "the exit never stopped the window";
    frame.Command(pantegra::kIdFileNew)->trigger();
    frame.Command(pantegra::kIdFirmwareUpdate)->trigger();
    EXPECT_EQ(asked, 0) << "a command that opens a connection ran while the exit waited";
    for (const QPointer<CQV7MainDialog>& w : opened) {
        // The window opened meanwhile has started its session before the upload goes on.
        ASSERT_TRUE(
            WaitFor([&] { return w.isNull() || w->Link().Session() != qv4hd::kNoSession; }));
    }
    sim.Slave().ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return !frame.isVisible(); })) << "the program never ended";
    {
        std::lock_guard lock(other.Slave().Mutex());
        EXPECT_EQ(other.Slave().RequestCount(kDataBlock), 0u)
            << "the stopped upload's blocks reached the device of a window opened meanwhile";
    }
    for (const QPointer<CQV7MainDialog>& w : opened) {
        if (!w.isNull()) {
            delete w->SubWindow();
        }
    }
}

} // namespace
