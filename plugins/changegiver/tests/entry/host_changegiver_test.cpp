// The real program with the built plug-in and a real FAT disk: autodetect on "File" opens the
// device window, a write reaches the disk (checked after unmounting with mcopy and an
// independent script), the disk goes and comes back, and a file window opens on a chosen file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "autodetect_dialog.h"
#include "cg_test_util.h"
#include "common/plugin_interface.h"
#include "event_wait.h"
#include "fat_disk.h"
#include "host/connect_new_device_dlg.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "image_files.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/file_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace {

using window_test::WaitFor;

using entrytest::ChooseInNextDialog;

bool HasLabel(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return true;
        }
    }
    return false;
}

QPushButton* ButtonWithText(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class HostChangeGiver : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        std::filesystem::create_directories(volumes);
        std::filesystem::create_directories(ports);
        previousHook = uikit::SetFileDialogHook([this](const uikit::FileDialogRequest&) {
            if (answers.empty()) {
                return std::optional<QString>();
            }
            const QString a = answers.front();
            answers.erase(answers.begin());
            return std::optional<QString>(a);
        });
    }
    void TearDown() override {
        program.reset();
        uikit::SetFileDialogHook(previousHook);
    }

    // Makes the disk with an image of serial `serial`, mounted writable and plugged in;
    // empty, or why it cannot be done here.
    std::string PlugDisk(std::uint32_t serial) {
        std::string why = disk.Make({{"Config.KG6", cgtest::Bytes(cgtest::MakeImage(serial))}});
        if (why.empty()) {
            why = disk.Mount(false);
        }
        if (why.empty() && !disk.Plug(volumes)) {
            why = "cannot make the volume link";
        }
        return why;
    }

    void StartProgram() {
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
        // Room for the whole window in the screenshots.
        program->Frame().resize(1200, 860);
    }

    // File > New with "Cambiora Professional" on "File" (no ping), `path` chosen in the plug-in's
    // file dialog.
    void OpenChosenFile(const std::string& path) {
        answers.push_back(QString::fromStdString(path));
        ChooseInNextDialog("Cambiora Professional", "File");
        program->Frame().Command(pantegra::kIdFileNew)->trigger();
    }

    QList<QMdiSubWindow*> Windows() const {
        return program->Frame().MdiArea()->subWindowList(QMdiArea::CreationOrder);
    }

    bool WaitForText(const QString& text) {
        return WaitFor([&] { return boxes.Texts().size() > 0 && boxes.Texts().back() == text; });
    }

    testsupport::TempDir work;
    std::string volumes = work.File("volumes");
    std::string ports = work.File("ports");
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", CAMBIORA_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", work.File("HKCU.reg")};
    testsupport::ScopedEnv volumesEnv{"PANTEGRA_VOLUMES", volumes};
    testsupport::ScopedEnv portsEnv{"PANTEGRA_PORTS", ports};
    cgtest::CFatDisk disk{work.Path()};
    uikit::test::MessageBoxRecorder boxes{uikit::IDOK};
    std::vector<QString> answers; // file dialogs, in order; none left: Cancel
    uikit::FileDialogHook previousHook;
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

TEST_F(HostChangeGiver, DeviceWindowWritesTheDiskAndFollowsItOutAndBack) {
    if (const std::string why = PlugDisk(123456); !why.empty()) {
        GTEST_SKIP() << why;
    }
    StartProgram();
    ChooseInNextDialog("Autodetect", "File");
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    ASSERT_EQ(Windows().size(), 1) << (boxes.Texts().empty() ? "" : boxes.Texts()[0].toStdString());
    QPointer<QWidget> window = Windows()[0]->widget();
    EXPECT_EQ(window->windowTitle(), "Changegiver");
    EXPECT_TRUE(HasLabel(window, "ChangeGiver on File"));
    EXPECT_TRUE(HasLabel(window, "Serial : 123456"));
    EXPECT_TRUE(HasLabel(window, QString::fromStdString(volumes + "/Velmora/Config.KG6")));
    EXPECT_TRUE(boxes.Boxes().empty());
    uikit::test::SaveScreenshot(&program->Frame(), "changegiver_host_device_window");

    // Another file's image comes in (every field), then goes to the device: the device keeps
    // what it owns (its serial), the rest is the loaded image's, with a fresh checksum.
    cambiora::CKGImage other = cgtest::MakeImage(999, 4, 5, 6);
    other.SetU32(cambiora::image::kAssetNumber, 4242);
    other.StoreChecksum();
    testsupport::WriteWholeFile(work.File("other.kg6"), cgtest::Bytes(other));
    answers.push_back(QString::fromStdString(work.File("other.kg6")));
    ButtonWithText(window, "Load from...")->click();
    EXPECT_TRUE(HasLabel(window, "Serial : 999"));
    ButtonWithText(window, "Write to KG6HD")->click();
    const std::vector<QString> expected = {
        "Warning: all changes will be lost and replaced with values from another file. "
        "Continue ?",
        "Warning: you are about to modify the configuration file of the connected device. "
        "Proceed ?",
        "Successfully saved configuration"};
    EXPECT_EQ(boxes.Texts(), expected);

    disk.Unplug();
    ASSERT_TRUE(WaitForText("The device has been removed!!!"));
    disk.Unmount();
    const std::optional<std::string> bytes = disk.CopyOut("Config.KG6");
    ASSERT_TRUE(bytes);
    testsupport::WriteWholeFile(work.File("copied.kg6"), *bytes);
    const std::optional<std::string> described =
        cgtest::RunPython("image_check.py", {work.File("copied.kg6")});
    ASSERT_TRUE(described);
    EXPECT_EQ(*described,
              "length=5120 start=ok end=ok checksum=ok serial=123456 asset=4242 fw=1.2.3\n");

    // The same device comes back: the window says so and reads the file again.
    boxes.Clear();
    ASSERT_EQ(disk.Mount(false), "");
    ASSERT_TRUE(disk.Plug(volumes));
    ASSERT_TRUE(WaitForText("The device has been reconnected!!!"));
    EXPECT_EQ(boxes.Texts().size(), 1u) << "nothing unsaved: the re-read asks nothing";
    ButtonWithText(window, "Cancel")->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(Windows().isEmpty());
}

// Autodetect again while the device's window is open finds no second device: the disk that
// already has its window is not offered again, and the one window stays the only one.
TEST_F(HostChangeGiver, AutodetectDoesNotOpenASecondWindowOnTheSameDisk) {
    std::filesystem::create_directories(volumes + "/Velmora");
    cgtest::WriteImage(volumes + "/Velmora/Config.KG6", 4321);
    StartProgram();
    entrytest::AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    ASSERT_EQ(Windows().size(), 1);
    EXPECT_TRUE(HasLabel(Windows()[0]->widget(), "ChangeGiver on File"));
    EXPECT_TRUE(boxes.Boxes().empty());

    entrytest::AutodetectInNextDialog();
    program->Frame().Command(pantegra::kIdFileNew)->trigger();
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"No device found on any connection"});

    // The disk's own file chosen by hand, through a link, while a file window is in front:
    // the device's window comes to the front, and nothing is said.
    const std::string other = work.File("other.kg6");
    cgtest::WriteImage(other, 5);
    OpenChosenFile(other);
    ASSERT_EQ(Windows().size(), 2);
    QMdiArea* area = program->Frame().MdiArea();
    ASSERT_EQ(area->activeSubWindow(), Windows()[1]);
    const std::string link = work.File("link.kg6");
    std::filesystem::create_symlink(volumes + "/Velmora/Config.KG6", link);
    OpenChosenFile(link);
    EXPECT_EQ(Windows().size(), 2);
    EXPECT_EQ(area->activeSubWindow(), Windows()[0]);
    EXPECT_EQ(boxes.Texts().size(), 1u) << boxes.Texts().back().toStdString();
    Windows()[1]->close();
    ASSERT_TRUE(WaitFor([&] { return Windows().size() == 1; }));

    // Saved as a copy, the window's status bar names the copy, and no status bar in the frame
    // still names the device's file.
    const QString copy = QString::fromStdString(work.File("copy.kg6"));
    const QString device = QString::fromStdString(volumes + "/Velmora/Config.KG6");
    answers.push_back(copy);
    ButtonWithText(Windows()[0]->widget(), "Save as...")->click();
    EXPECT_TRUE(HasLabel(Windows()[0]->widget(), copy));
    for (QMdiSubWindow* window : Windows()) {
        EXPECT_FALSE(HasLabel(window->widget(), device));
    }
    uikit::test::SaveScreenshot(&program->Frame(), "changegiver_host_autodetect_again");
}

TEST_F(HostChangeGiver, FileWindowOnAChosenFileAndThePluginsVersion) {
    const std::string chosen = work.File("machine.kg6");
    cgtest::WriteImage(chosen, 77);
    StartProgram();
    // Named device and connection: no ping, so the plug-in asks for a file.
    OpenChosenFile(chosen);
    ASSERT_EQ(Windows().size(), 1);
    QWidget* window = Windows()[0]->widget();
    EXPECT_TRUE(HasLabel(window, "Configuration File"));
    EXPECT_TRUE(HasLabel(window, "Serial : 77"));
    EXPECT_TRUE(HasLabel(window, QString::fromStdString(chosen)));
    uikit::test::SaveScreenshot(&program->Frame(), "changegiver_host_file_window");

    // A second window, on another file, whole inside the area (one step down and right where
    // that holds it, back at the top where it would not); one larger than the area at its
    // corner.
    const std::string second = work.File("second.kg6");
    cgtest::WriteImage(second, 78);
    OpenChosenFile(second);
    ASSERT_EQ(Windows().size(), 2);
    const QRect client = program->Frame().MdiArea()->viewport()->rect();
    const QRect placed = Windows()[1]->geometry();
    if (placed.width() > client.width() || placed.height() > client.height()) {
        EXPECT_EQ(placed.topLeft(), QPoint(0, 0));
    } else {
        EXPECT_TRUE(client.contains(placed));
        EXPECT_TRUE(placed.topLeft() == QPoint(30, 50) || placed.topLeft() == QPoint(0, 0));
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    // The version septet of the loaded plug-in.
    const std::string path = std::string(std::getenv("PANTEGRA_BIN_DIR")) + "/PanTegra-Cambiora.so";
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << "the host loaded the plug-in";
    const auto version = reinterpret_cast<DeviceGetDllVersionFn>(
        ::dlsym(module, pantegra::kDeviceGetDllVersionName));
    ASSERT_NE(version, nullptr);
    std::uint8_t v[6] = {};
    std::int32_t year = 0;
    EXPECT_EQ(version(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year), 1);
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 2, 10, 0, 16, 4}));
    EXPECT_EQ(year, 2012);
    ::dlclose(module);
}

} // namespace
