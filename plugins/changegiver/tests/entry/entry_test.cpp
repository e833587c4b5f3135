// The plug-in's exports without the host: the ping over $PANTEGRA_VOLUMES, the start on the
// device's file or a chosen one, the list of open windows and Device_Change.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "entry/CambioraApp.h"
#include "entry/DiskSearch.h"
#include "model/KGTexts.h"
#include "platform/dynload.h"
#include "platform/registry.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;
using namespace cambiora;

namespace {

using uikit::test::WaitFor;

// A page registered the way the real pages register, so that every window the start makes has
// it in place of the real Status page. Registered when the first test runs, after every static
// registration: as a static object of its own it would take the slot only if it happened to be
// initialised after the real page's registration, which the build decides.
PageLog registeredLog;
void RegisterRecordingStatusPage() {
    static const CKGPageRegistration status(KGPageSlot::Status, [](CKGMainDialog&) {
        return new RecordingPage(KGPageSlot::Status, registeredLog);
    });
}

struct ReleaseCounter {
    static void Callback(void* arg) { ++static_cast<ReleaseCounter*>(arg)->calls; }
    int calls = 0;
};

class Exports : public WindowFixture {
protected:
    Exports() : volumes_("PANTEGRA_VOLUMES", dir.File("volumes")) {
        RegisterRecordingStatusPage();
        std::filesystem::create_directories(dir.File("volumes"));
        cambiora::deviceFound = false;
        cambiora::deviceFilePath.clear();
    }
    ~Exports() override {
        // The windows go with the area; the list must be empty again for the next test.
        for (QMdiSubWindow* sub : area->subWindowList()) {
            delete sub;
        }
        EXPECT_TRUE(OpenWindows().empty());
    }

    std::string AddDisk(const std::string& name, const std::string& label, std::uint32_t serial,
                        const std::string& file = "Config.KG6") {
        const std::string root = dir.File("volumes/" + name);
        std::filesystem::create_directories(root);
        const std::string path = root + "/" + file;
        WriteImage(path, serial);
        (void)label;
        return path;
    }

    std::int32_t Start(std::uint16_t instance = 1) {
        return Device_StartDialog(&frame, 0, &ReleaseCounter::Callback, &release, instance);
    }

    CKGMainDialog* Newest() const { return OpenWindows().empty() ? nullptr : OpenWindows().back(); }

    // A window started on a new device disk holding serial `serial`, its recording Status page
    // holding an unsaved edit ("4242"); null when that did not come about.
    RecordingPage* StartOnDeviceWithAnEdit(std::uint32_t serial) {
        AddDisk("Velmora", "Velmora", serial);
        std::filesystem::create_directories(dir.File("away"));
        if (Device_Ping(0) != 1 || Start() != 1) {
            return nullptr;
        }
        auto* page = dynamic_cast<RecordingPage*>(Newest()->Page(KGPageSlot::Status));
        if (page != nullptr) {
            page->edit->setText("4242");
        }
        return page;
    }
    // The device's disk goes (to the folder "away"), and the plug-in is told: true once
    // `window`'s own watcher has seen it go.
    bool UnplugDevice(const QPointer<CKGMainDialog>& window) {
        std::filesystem::rename(dir.File("volumes/Velmora"), dir.File("away/Velmora"));
        Device_Change(pantegra::kDeviceRemoved);
        return WaitFor([&] { return !window->Link().Connected(); });
    }
    // The device's disk comes back, the plug-in told when `tell`: true once `window`'s own
    // watcher has seen it and reconnected.
    bool PlugDevice(const QPointer<CKGMainDialog>& window, bool tell = true) {
        std::filesystem::rename(dir.File("away/Velmora"), dir.File("volumes/Velmora"));
        if (tell) {
            Device_Change(pantegra::kDeviceArrived);
        }
        return WaitFor([&] { return window->Link().Connected(); });
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const QString& t : boxes.Texts()) {
            out.push_back(t.toStdString());
        }
        return out;
    }

    testsupport::ScopedEnv volumes_;
    ReleaseCounter release;
};

TEST_F(Exports, PingFindsTheDeviceFileOnTheStandInVolumes) {
    EXPECT_EQ(Device_Ping(0), 0);
    EXPECT_FALSE(cambiora::deviceFound);

    AddDisk("Velmora", "Velmora", 1, "CONFIG.KG6");
    EXPECT_EQ(Device_Ping(7), 1); // any port: the change-giver answers wherever it is asked
    EXPECT_TRUE(cambiora::deviceFound);
    EXPECT_EQ(cambiora::deviceFilePath, dir.File("volumes/Velmora/CONFIG.KG6"));

    std::filesystem::remove_all(dir.File("volumes/Velmora"));
    EXPECT_EQ(Device_Ping(0), 0);
    EXPECT_FALSE(cambiora::deviceFound);
    EXPECT_TRUE(cambiora::deviceFilePath.empty());
}

// The user reads which disk could not be mounted and why, in words, not in a bus's codes.
TEST_F(Exports, AnUnmountableDeviceDiskIsNamedWithWhy) {
    const platform::RemovableVolume stick{"", "/dev/sdb1", "Velmora", "usb", 10};
    ReportUnmountable(&frame, {{stick, {platform::MountRefusal::NoService, "", "ServiceUnknown"}},
                               {stick, {platform::MountRefusal::NotAuthorized, "", "polkit"}},
                               {stick, {platform::MountRefusal::Failed, "", "wrong fs type"}}});
    const std::string head = "The change-giver's disk \"Velmora\" (/dev/sdb1) is plugged in, "
                             "but it is not mounted and could not be mounted: ";
    const std::string tail = "\n\nMount it with the file manager, then try again.";
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  head + "the disk service (udisks2) is not installed or not running." + tail,
                  head + "the system does not allow you to mount it." + tail,
                  head + "the system said \"wrong fs type\"." + tail}));
}

TEST_F(Exports, StartAfterAPingOpensTheDeviceFileOnce) {
    const std::string device = AddDisk("Velmora", "Velmora", 31);
    ASSERT_EQ(Device_Ping(0), 1);
    ASSERT_EQ(Start(), 1);
    CKGMainDialog* window = Newest();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FilePath(), device);
    EXPECT_TRUE(window->Link().Connected());
    EXPECT_TRUE(window->Link().OpenedFromDevice());
    EXPECT_EQ(Pane(window, 0), "ChangeGiver on File");
    EXPECT_TRUE(files.asked.empty());
    EXPECT_EQ(window->Page(KGPageSlot::Status)->MainWindow(), window);

    // The ping's finding served that start: the next one asks for a file; Cancel opens nothing.
    EXPECT_EQ(Start(2), 0);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].owner, &frame);
    EXPECT_EQ(files.asked[0].kind, uikit::FileDialogKind::Open);
    EXPECT_EQ(files.asked[0].defaultExtension, "kg6");
    EXPECT_EQ(files.asked[0].filter, "KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||");
    EXPECT_EQ(OpenWindows().size(), 1u);
    EXPECT_EQ(release.calls, 0);
}

// A disk whose file already has a window answers no: a search run again (Autodetect) must not
// open a second window on the same device. Once the window has gone, the disk answers again.
TEST_F(Exports, PingAnswersNoForADiskWhoseFileHasAWindow) {
    AddDisk("Velmora", "Velmora", 31);
    // A window on the device's file, chosen under another spelling of its path.
    files.answers.push_back(QString::fromStdString(dir.File("volumes/./Velmora/Config.KG6")));
    ASSERT_EQ(Start(), 1);
    CKGMainDialog* chosen = Newest();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Device_Ping(0), 0);
    EXPECT_FALSE(cambiora::deviceFound);

    // The window goes: the disk answers again, and the start opens the device's window.
    chosen->Button(kWindowCancel)->click();
    ASSERT_TRUE(OpenWindows().empty());
    ASSERT_EQ(Device_Ping(0), 1);
    ASSERT_EQ(Start(2), 1);
    ASSERT_EQ(OpenWindows().size(), 1u);
    EXPECT_TRUE(Newest()->Link().OpenedFromDevice());

    // Asked again while that window is open: no, and no second window.
    EXPECT_EQ(Device_Ping(0), 0);
    EXPECT_FALSE(cambiora::deviceFound);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// One file, one window: choosing a file that a window already shows, under whatever path or
// link, brings that window to the front (out of its minimized state) and opens no second one
// that could save over it.
TEST_F(Exports, OpeningAFileThatHasAWindowBringsThatWindowToTheFront) {
    const std::string device = AddDisk("Velmora", "Velmora", 31);
    ASSERT_EQ(Device_Ping(0), 1);
    ASSERT_EQ(Start(1), 1);
    CKGMainDialog* onDevice = Newest();
    const std::string other = dir.File("machine.kg6");
    WriteImage(other, 5);
    files.answers.push_back(QString::fromStdString(other));
    ASSERT_EQ(Start(2), 1);
    CKGMainDialog* onOther = Newest();
    ASSERT_NE(onDevice, onOther);
    const std::string link = dir.File("link.kg6");
    std::filesystem::create_symlink(device, link);

    const struct {
        std::string chosen;
        CKGMainDialog* shown;
    } cases[] = {
        {link, onDevice}, // a link to the device's file
        {other, onOther}, // the same path
        {dir.File("volumes/Velmora/../Velmora/Config.KG6"), onDevice}, // another spelling
    };
    int instance = 3;
    for (const auto& c : cases) {
        const auto lowered = c.shown == onDevice ? onOther : onDevice;
        c.shown->SubWindow()->showMinimized();
        area->setActiveSubWindow(lowered->SubWindow());
        ASSERT_EQ(area->activeSubWindow(), lowered->SubWindow()) << c.chosen;
        const int releasedBefore = release.calls;

        files.answers.push_back(QString::fromStdString(c.chosen));
        EXPECT_EQ(Start(static_cast<std::uint16_t>(instance++)), 1) << c.chosen;
        EXPECT_EQ(OpenWindows().size(), 2u) << c.chosen;
        EXPECT_EQ(area->subWindowList().size(), 2) << c.chosen;
        EXPECT_EQ(area->activeSubWindow(), c.shown->SubWindow()) << c.chosen;
        EXPECT_FALSE(c.shown->SubWindow()->isMinimized()) << c.chosen;
        EXPECT_TRUE(c.shown->SubWindow()->isVisible()) << c.chosen;
        // This start took nothing: the connection is given back at once.
        EXPECT_EQ(release.calls, releasedBefore + 1) << c.chosen;
    }
    EXPECT_EQ(onDevice->FilePath(), device);
    EXPECT_TRUE(boxes.Boxes().empty());
    uikit::test::SaveScreenshot(&frame, "changegiver_file_window_brought_to_front");
}

// "Save as..." onto a file another window shows (by its path or through a link) would leave
// two windows saving over each other: it is refused, said, and nothing is written; the window
// keeps its own file.
TEST_F(Exports, SaveAsOntoTheFileOfAnotherWindowIsRefused) {
    const std::string first = dir.File("first.kg6");
    const std::string second = dir.File("second.kg6");
    WriteImage(first, 5);
    WriteImage(second, 6);
    files.answers.push_back(QString::fromStdString(first));
    ASSERT_EQ(Start(1), 1);
    CKGMainDialog* onFirst = Newest();
    files.answers.push_back(QString::fromStdString(second));
    ASSERT_EQ(Start(2), 1);
    CKGMainDialog* onSecond = Newest();
    ASSERT_NE(onFirst, onSecond);
    const std::string link = dir.File("link.kg6");
    std::filesystem::create_symlink(first, link);
    const std::string before = testsupport::ReadWholeFile(first);

    for (const std::string& chosen : {first, link}) {
        SCOPED_TRACE(chosen);
        boxes.Clear();
        files.answers.push_back(QString::fromStdString(chosen));
        onSecond->Button(kWindowSaveAs)->click();
        EXPECT_EQ(Texts(), (std::vector<std::string>{
                               "Another window shows this file: saving to it there would save "
                               "over that window's changes. Choose another file.\n\n" +
                               chosen}));
        EXPECT_EQ(testsupport::ReadWholeFile(first), before) << "written over";
        EXPECT_EQ(onSecond->FilePath(), second);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    uikit::test::SaveScreenshot(&frame, "changegiver_save_as_onto_another_window_refused");

    // Its own file, or a file no window shows, is saved as before.
    const std::string third = dir.File("third.kg6");
    for (const std::string& chosen : {second, third}) {
        boxes.Clear();
        files.answers.push_back(QString::fromStdString(chosen));
        onSecond->Button(kWindowSaveAs)->click();
        EXPECT_EQ(Texts(),
                  (std::vector<std::string>{"Successfully saved configuration to:\n\n" + chosen}));
        EXPECT_EQ(onSecond->FilePath(), chosen);
    }
}

TEST_F(Exports, StartWithoutAPingOpensAChosenFile) {
    const std::string chosen = dir.File("machine.kg6");
    WriteImage(chosen, 5);
    files.answers.push_back(QString::fromStdString(chosen));
    ASSERT_EQ(Start(), 1);
    CKGMainDialog* window = Newest();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FilePath(), chosen);
    EXPECT_FALSE(window->Link().Connected());
    EXPECT_EQ(Pane(window, 0), "Configuration File");
    EXPECT_EQ(Pane(window, 1), "Serial : 5");

    // Closing gives the connection back once and leaves the list.
    window->Button(kWindowCancel)->click();
    EXPECT_TRUE(OpenWindows().empty());
    ASSERT_TRUE(WaitFor([&] { return release.calls == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(release.calls, 1);
}

TEST_F(Exports, FailedFirstReadOpensNoWindowAndKeepsTheConnection) {
    const std::string chosen = dir.File("short.kg6");
    testsupport::WriteWholeFile(chosen, std::string(5119, '\0'));
    files.answers.push_back(QString::fromStdString(chosen));
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: file lenght different from expected"}));
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(release.calls, 0);

    // A missing file is offered as a new one; refusing opens nothing either.
    files.answers.push_back(QString::fromStdString(dir.File("new.kg6")));
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDCANCEL);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "The file does not exist, do you want to create a new one ?"}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.kg6")));
}

// Down the cascade by instance number; a place that would put part of the window below the
// area starts the cascade again from the top.
TEST_F(Exports, InstanceNumbersPlaceTheWindows) {
    for (const auto& [instance, where] : {std::pair<std::uint16_t, QPoint>{1, {0, 0}},
                                          {2, {30, 50}},
                                          {10, {270, 450}},
                                          {11, {0, 0}}}) {
        const std::string chosen = dir.File("machine" + std::to_string(instance) + ".kg6");
        WriteImage(chosen, 5);
        files.answers.push_back(QString::fromStdString(chosen));
        ASSERT_EQ(Start(instance), 1);
        ExpectCascadePlace(*area, *Newest()->SubWindow(), where, instance);
    }
    EXPECT_EQ(OpenWindows().size(), 4u);
}

TEST_F(Exports, ChangeReReadsWindowsWhoseFileCameBack) {
    // Three file windows: two on files that go and come back, one whose file stays.
    const std::string a = dir.File("a.kg6");
    const std::string b = dir.File("b.kg6");
    const std::string c = dir.File("c.kg6");
    for (const std::string& p : {a, b, c}) {
        WriteImage(p, 1);
        files.answers.push_back(QString::fromStdString(p));
        ASSERT_EQ(Start(), 1);
    }
    const std::vector<CKGMainDialog*> windows = OpenWindows();

    // An arrival without a removal re-reads nothing.
    WriteImage(c, 3);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_EQ(windows[2]->RememberedSerial(), 1u);

    std::filesystem::rename(a, dir.File("a.away"));
    std::filesystem::rename(b, dir.File("b.away"));
    Device_Change(pantegra::kDeviceRemoved);
    EXPECT_TRUE(windows[0]->Missing());
    EXPECT_TRUE(windows[1]->Missing());
    EXPECT_FALSE(windows[2]->Missing());

    // a comes back first (another serial), b is still away and keeps its mark.
    WriteImage(a, 2);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_FALSE(windows[0]->Missing());
    EXPECT_EQ(windows[0]->RememberedSerial(), 2u);
    EXPECT_EQ(Pane(windows[0], 1).toStdString(), "Serial : 2")
        << "the status bar shows the image read";
    EXPECT_TRUE(windows[1]->Missing());
    EXPECT_EQ(windows[2]->RememberedSerial(), 1u);
    std::filesystem::rename(dir.File("b.away"), b);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_FALSE(windows[1]->Missing());
    EXPECT_TRUE(boxes.Boxes().empty());
    Device_Change(7); // no such event
    EXPECT_EQ(OpenWindows().size(), 3u);
}

TEST_F(Exports, FailedReReadClosesThatWindowAndTheNextIsStillReRead) {
    const std::string a = dir.File("a.kg6");
    const std::string b = dir.File("b.kg6");
    for (const std::string& p : {a, b}) {
        WriteImage(p, 1);
        files.answers.push_back(QString::fromStdString(p));
        ASSERT_EQ(Start(), 1);
    }
    QPointer<CKGMainDialog> first = OpenWindows()[0];
    CKGMainDialog* second = OpenWindows()[1];
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    Device_Change(pantegra::kDeviceRemoved);
    testsupport::WriteWholeFile(a, "too short");
    WriteImage(b, 2);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: file lenght different from expected"}));
    ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(release.calls, 1);
    ASSERT_EQ(OpenWindows().size(), 1u);
    EXPECT_EQ(OpenWindows()[0], second);
    EXPECT_EQ(second->RememberedSerial(), 2u) << "the window after the closed one was re-read";
}

TEST_F(Exports, ReReadAsksBeforeDroppingUnsavedChanges) {
    const std::string a = dir.File("a.kg6");
    WriteImage(a, 1);
    files.answers.push_back(QString::fromStdString(a));
    ASSERT_EQ(Start(), 1);
    CKGMainDialog* window = Newest();
    auto* page = dynamic_cast<RecordingPage*>(window->Page(KGPageSlot::Status));
    ASSERT_NE(page, nullptr) << "the window was built with the real Status page";
    page->edit->setText("99");

    std::filesystem::remove(a);
    Device_Change(pantegra::kDeviceRemoved);
    WriteImage(a, 2);
    boxes.QueueAnswer(uikit::IDCANCEL);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Warning: all changes will be lost! Continue ?"}));
    EXPECT_EQ(page->edit->text(), "99") << "Cancel keeps the edits";
    EXPECT_EQ(window->RememberedSerial(), 1u);

    std::filesystem::remove(a);
    Device_Change(pantegra::kDeviceRemoved);
    WriteImage(a, 3);
    Device_Change(pantegra::kDeviceArrived); // OK
    EXPECT_EQ(page->edit->text(), "0");
    EXPECT_EQ(window->RememberedSerial(), 3u);

    // Without changes nothing is asked.
    boxes.Clear();
    std::filesystem::remove(a);
    Device_Change(pantegra::kDeviceRemoved);
    WriteImage(a, 4);
    Device_Change(pantegra::kDeviceArrived);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(window->RememberedSerial(), 4u);
}

// The device's disk swapped for another change-giver's (or a file of another device chosen to
// save onto): every write that would put the window's values into that device's configuration
// asks first, naming it as another device's. No writes nothing and keeps the pages as typed;
// Yes writes, keeping that device's own fields. Every other question is answered as a user who
// keeps what the window holds would answer it.
TEST_F(Exports, AWriteOntoAnotherDevicesFileAsksFirst) {
    enum class How { DeviceWrite, DeviceSaveAsOntoItsFile, FileWindowWrite, SaveAsOntoOtherFile };
    const struct {
        const char* name;
        How how;
    } cases[] = {{"device window, Write", How::DeviceWrite},
                 {"device window, Save as onto its file", How::DeviceSaveAsOntoItsFile},
                 {"file window on the disk, Write", How::FileWindowWrite},
                 {"file window, Save as onto the disk's file", How::SaveAsOntoOtherFile}};
    const std::string away = dir.File("away");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.File("volumes/Velmora"));
        std::filesystem::remove_all(away);
        std::filesystem::create_directories(away);
        const std::string device = AddDisk("Velmora", "Velmora", 1000);
        const bool onDevice = c.how == How::DeviceWrite || c.how == How::DeviceSaveAsOntoItsFile;
        const std::string own =
            c.how == How::SaveAsOntoOtherFile ? dir.File("machine.kg6") : device;
        WriteImage(own, c.how == How::SaveAsOntoOtherFile ? 5 : 1000);
        if (onDevice) {
            ASSERT_EQ(Device_Ping(0), 1);
        } else {
            files.answers.push_back(QString::fromStdString(own));
        }
        ASSERT_EQ(Start(), 1);
        QPointer<CKGMainDialog> window = Newest();
        auto* page = dynamic_cast<RecordingPage*>(window->Page(KGPageSlot::Status));
        ASSERT_NE(page, nullptr);
        page->edit->setText("4242"); // typed, not written

        std::vector<uikit::MessageBoxRequest> asked;
        std::deque<int> overwrite{uikit::IDNO, uikit::IDYES};
        const QString question = QString::fromStdString(
            "Warning: this is the configuration file of another device (serial 2000), not of "
            "this window's device (serial " +
            std::string(c.how == How::SaveAsOntoOtherFile ? "5" : "1000") +
            "): writing it replaces that device's configuration with this window's values. "
            "Proceed ?\n\n" +
            device);
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                asked.push_back(r);
                if (r.text == question && !overwrite.empty()) {
                    const int answer = overwrite.front();
                    overwrite.pop_front();
                    return answer;
                }
                switch (r.buttons) {
                case uikit::MsgButtons::YesNo:
                    return uikit::IDNO;
                case uikit::MsgButtons::OkCancel:
                    return uikit::IDCANCEL;
                default:
                    return uikit::IDOK;
                }
            });
        if (c.how != How::SaveAsOntoOtherFile) {
            // Another change-giver's disk in place of the window's.
            std::filesystem::rename(dir.File("volumes/Velmora"), away + "/Velmora");
            Device_Change(pantegra::kDeviceRemoved);
            // The window's own watcher saw its device go.
            ASSERT_TRUE(WaitFor([&] { return !window->Link().Connected(); }));
            WriteImage(away + "/Velmora/Config.KG6", 2000);
            std::filesystem::rename(away + "/Velmora", dir.File("volumes/Velmora"));
            Device_Change(pantegra::kDeviceArrived);
            ASSERT_FALSE(window.isNull());
            EXPECT_FALSE(window->Link().Connected());
        } else {
            WriteImage(device, 2000);
        }
        const std::string before = testsupport::ReadWholeFile(device);
        const auto write = [&] {
            asked.clear();
            if (c.how == How::DeviceWrite || c.how == How::FileWindowWrite) {
                window->Button(kWindowWrite)->click();
            } else {
                files.answers.push_back(QString::fromStdString(device));
                window->Button(kWindowSaveAs)->click();
            }
        };
        const auto askedTexts = [&] {
            std::vector<std::string> texts;
            for (const uikit::MessageBoxRequest& r : asked) {
                texts.push_back(r.text.toStdString());
            }
            return texts;
        };

        write(); // No
        ASSERT_EQ(askedTexts(), std::vector<std::string>{question.toStdString()});
        EXPECT_EQ(asked[0].buttons, uikit::MsgButtons::YesNo);
        EXPECT_EQ(asked[0].icon, uikit::MsgIcon::Warning);
        EXPECT_TRUE(testsupport::ReadWholeFile(device) == before) << "written without a Yes";
        EXPECT_EQ(page->edit->text(), "4242");
        EXPECT_TRUE(window->HoldsUnsavedChanges());
        EXPECT_EQ(window->FilePath(), own) << "No keeps the window's file";
        if (c.how == How::DeviceWrite) {
            QMessageBox shown(QMessageBox::Warning, QString(), question,
                              QMessageBox::Yes | QMessageBox::No, window);
            shown.show();
            uikit::test::SaveScreenshot(&shown, "changegiver_write_another_devices_file");
        }

        write(); // Yes
        const std::string saved = onDevice ? std::string("Successfully saved configuration")
                                           : "Successfully saved configuration to:\n\n" + device;
        EXPECT_EQ(askedTexts(), (std::vector<std::string>{question.toStdString(), saved}));
        const std::string bytes = testsupport::ReadWholeFile(device);
        ASSERT_EQ(bytes.size(), kImageSize);
        CKGImage written;
        std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
        EXPECT_EQ(written.U32(image::kAssetNumber), 4242u);
        EXPECT_EQ(written.SerialNumber(), 2000u) << "that device's own fields stay";
        EXPECT_FALSE(window->HoldsUnsavedChanges());
        uikit::SetMessageBoxHook(previous);
        window->Close();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    }
}

// The disk comes back (and goes and comes back again) while the window's "removed" box is still
// up, each step seen by the window's watcher and told to the plug-in. The boxes that wait
// meanwhile come one after another once it is answered, each looking at the disk as it is when
// its turn comes: no box says the device is away while it is there, none says it is back
// while it is away, and what the user was told already is not told again. Each box is noted
// as it comes on top (shown, or uncovered by a box over it that closed) with the disk then.
TEST_F(Exports, DiskMessagesThatWaitedLookAtTheDiskWhenTheirTurnComes) {
    const std::string removed = "The device has been removed!!!";
    const std::string back = "The device has been reconnected!!!\n\nRead its file now? Yes "
                             "reads it again: all changes will be lost!";
    const struct {
        const char* name;
        int returns;    // how often the disk comes back while the box is up
        bool goesAgain; // and whether it goes after its last return
        std::vector<std::string> told;
    } cases[] = {
        {"back", 1, false, {removed, back}},
        {"back, away", 1, true, {removed}},
        {"back, away, back", 2, false, {removed, back}},
        {"back, away, back, away", 2, true, {removed}},
    };
    const std::string away = dir.File("away");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPage* page = StartOnDeviceWithAnEdit(1000);
        ASSERT_NE(page, nullptr);
        QPointer<CKGMainDialog> window = Newest();
        const std::string device = window->FilePath();
        const auto there = [&] { return std::filesystem::exists(device); };
        // The disk goes or comes, the plug-in is told, and the window's watcher sees it.
        const auto unplug = [&] { return UnplugDevice(window); };
        const auto plug = [&] { return PlugDevice(window); };

        struct OnTop {
            std::string text;
            bool diskThere;
        };
        std::vector<OnTop> onTop;
        std::vector<std::string> up; // the boxes up, the top one last
        bool stepsDone = false;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                up.push_back(r.text.toStdString());
                onTop.push_back({up.back(), there()});
                if (onTop.size() == 1) {
                    // The first box stays up, its own event loop running, while the disk
                    // comes and goes.
                    QEventLoop box;
                    QTimer::singleShot(0, [&] {
                        for (int i = 0; i < c.returns; ++i) {
                            EXPECT_TRUE(plug());
                            if (i + 1 < c.returns || c.goesAgain) {
                                EXPECT_TRUE(unplug());
                            }
                        }
                        stepsDone = true;
                        box.quit();
                    });
                    box.exec();
                }
                up.pop_back();
                if (!up.empty()) {
                    onTop.push_back({up.back(), there()});
                }
                return r.buttons == uikit::MsgButtons::YesNo ? uikit::IDNO : uikit::IDOK;
            });
        // The first box is the window's own "removed": the steps run while it is up.
        std::filesystem::rename(dir.File("volumes/Velmora"), away + "/Velmora");
        Device_Change(pantegra::kDeviceRemoved);
        EXPECT_TRUE(WaitFor([&] { return stepsDone && up.empty(); }));
        uikit::SetMessageBoxHook(previous);

        std::vector<std::string> told;
        for (const OnTop& box : onTop) {
            told.push_back(box.text);
            if (box.text == removed) {
                EXPECT_FALSE(box.diskThere) << "said removed while the disk is there";
            } else {
                EXPECT_TRUE(box.diskThere) << box.text << " while the disk is away";
            }
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(page->edit->text(), "4242") << "No kept the edits";
        EXPECT_EQ(window->Missing(), !there());
        EXPECT_EQ(window->Link().Connected(), there());
        if (c.returns == 2) {
            uikit::test::SaveScreenshot(&frame, "changegiver_disk_messages_in_turn");
        }
        window->Close();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        std::filesystem::remove_all(dir.File("volumes/Velmora"));
        std::filesystem::remove_all(away + "/Velmora");
    }
}

// The device's disk comes back while the window holds unsaved edits, and the question whether
// to read it again is up while the disk changes under it. A Yes reads only the file of the
// device it asked about: for another device's file (swapped in faster than its removal was
// seen), or its own device's again, the question that matches the disk now is asked, and what
// it answers decides. The window's pages and status bar show the image it holds. A return of
// the disk told to the plug-in while the question is up is answered by that question, not
// asked about again.
TEST_F(Exports, AReturnedDisksQuestionIsAnsweredForTheDiskAsItIsWhenAnswered) {
    const std::string back = "The device has been reconnected!!!\n\nRead its file now? Yes "
                             "reads it again: all changes will be lost!";
    const std::string other = "A different device has been reconnected!!!\n\nRead its file "
                              "now? Yes reads it again: all changes will be lost!";
    enum class While { SwapInPlace, OutAndBack };
    // The questions asked in order (B: the device is back, O: another device came) and the
    // answers given (Y, N).
    const struct {
        const char* name;
        std::uint32_t asked;   // the serial in the file as the first question comes
        std::uint32_t swapped; // the serial in it when the user answers
        While how;
        const char* answers;
        const char* questions;
        std::uint32_t holds; // the serial of the image the window holds at the end
        bool edited;         // the pages still show the user's edit
        bool connected;
    } cases[] = {
        {"own device, swapped, Yes then No", 111, 777, While::SwapInPlace, "YN", "BO", 111, true,
         false},
        {"own device, swapped, Yes then Yes", 111, 777, While::SwapInPlace, "YY", "BO", 777, false,
         false},
        {"own device, swapped, No then No", 111, 777, While::SwapInPlace, "NN", "BO", 111, true,
         false},
        {"another device, own back, Yes then Yes", 777, 111, While::SwapInPlace, "YY", "OB", 111,
         false, true},
        {"own device, unchanged, Yes", 111, 111, While::SwapInPlace, "Y", "B", 111, false, true},
        {"own device, out and back told, No", 111, 111, While::OutAndBack, "N", "B", 111, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPage* page = StartOnDeviceWithAnEdit(111);
        ASSERT_NE(page, nullptr);
        QPointer<CKGMainDialog> window = Newest();
        const std::string device = window->FilePath();
        ASSERT_TRUE(UnplugDevice(window));
        // Brought back with its own file: the window's watcher has seen it before the plug-in is
        // told, so that nothing it sees comes while a question is up.
        ASSERT_TRUE(PlugDevice(window, false));
        // Another device's file in its place, unseen: no volume came or went.
        WriteImage(device, c.asked);

        std::vector<uikit::MessageBoxRequest> asked;
        std::size_t answered = 0;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                if (r.buttons != uikit::MsgButtons::YesNo) {
                    return uikit::IDOK;
                }
                asked.push_back(r);
                if (asked.size() == 1) {
                    // While the first question is up, its loop running, the disk changes.
                    QEventLoop question;
                    QTimer::singleShot(0, [&] {
                        if (c.how == While::OutAndBack) {
                            EXPECT_TRUE(UnplugDevice(window));
                            EXPECT_TRUE(PlugDevice(window));
                        }
                        WriteImage(device, c.swapped);
                        question.quit();
                    });
                    question.exec();
                }
                const char answer = c.answers[answered] != '\0' ? c.answers[answered++] : 'N';
                return answer == 'Y' ? uikit::IDYES : uikit::IDNO;
            });
        Device_Change(pantegra::kDeviceArrived);
        uikit::SetMessageBoxHook(previous);

        std::vector<std::string> texts;
        for (const uikit::MessageBoxRequest& r : asked) {
            texts.push_back(r.text.toStdString());
        }
        std::vector<std::string> questions;
        for (const char* q = c.questions; *q != '\0'; ++q) {
            questions.push_back(*q == 'B' ? back : other);
        }
        EXPECT_EQ(texts, questions);
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(window->Image().SerialNumber(), c.holds);
        EXPECT_EQ(page->edit->text() == "4242", c.edited);
        EXPECT_EQ(window->HoldsUnsavedChanges(), c.edited);
        EXPECT_EQ(window->Link().Connected(), c.connected);
        EXPECT_EQ(Pane(window, 0).toStdString(),
                  c.connected ? "ChangeGiver on File" : "Configuration File");
        EXPECT_EQ(Pane(window, 1).toStdString(), "Serial : " + std::to_string(c.holds));
        if (c.asked != c.swapped && c.edited) {
            uikit::test::SaveScreenshot(&frame, "changegiver_disk_swapped_while_asked_kept");
        }
        window->Close();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        std::filesystem::remove_all(dir.File("volumes/Velmora"));
    }
}

// A question of the window runs its own event loop, as a real box does, and what the host
// posts meanwhile runs inside it: a disk event (the file goes and comes back broken) or its
// exit sweep. The window's sub-window is minimized, so the question is over the host frame,
// not a dialog of the window. The exit sweep closes it: the window lives until the question
// has returned, and once it is closing the question's Yes reads nothing more. The file's
// second return waits for the question: its Yes reads the broken file, which closes the window.
TEST_F(Exports, AWindowClosedWhileItsQuestionIsUpLivesUntilTheQuestionReturns) {
    enum class During { BrokenFileArrives, ExitSweep };
    for (const During during : {During::ExitSweep, During::BrokenFileArrives}) {
        SCOPED_TRACE(during == During::BrokenFileArrives ? "broken file" : "exit sweep");
        release.calls = 0;
        const std::string a = dir.File(during == During::BrokenFileArrives ? "a.kg6" : "b.kg6");
        WriteImage(a, 1);
        files.answers.push_back(QString::fromStdString(a));
        ASSERT_EQ(Start(), 1);
        CKGMainDialog* self = Newest();
        QPointer<CKGMainDialog> window = self;
        auto* page = dynamic_cast<RecordingPage*>(self->Page(KGPageSlot::Status));
        ASSERT_NE(page, nullptr);
        page->edit->setText("99");
        self->SubWindow()->showMinimized();
        ASSERT_TRUE(WaitFor([&] { return !self->isVisible(); }));
        std::filesystem::remove(a);
        Device_Change(pantegra::kDeviceRemoved);
        WriteImage(a, 2);

        std::vector<uikit::MessageBoxRequest> asked;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                asked.push_back(r);
                if (asked.size() > 1) {
                    return r.buttons == uikit::MsgButtons::OkCancel ? uikit::IDOK : uikit::IDYES;
                }
                // The user answers the first question once the window has had its time to go.
                QEventLoop question;
                QTimer::singleShot(0, [&] {
                    if (during == During::BrokenFileArrives) {
                        std::filesystem::remove(a);
                        Device_Change(pantegra::kDeviceRemoved);
                        testsupport::WriteWholeFile(a, "too short");
                        Device_Change(pantegra::kDeviceArrived);
                    } else {
                        EXPECT_TRUE(window->RequestClose());
                    }
                });
                int ticks = 0;
                int ticksAfterTheWorkers = 0;
                QTimer user;
                QObject::connect(&user, &QTimer::timeout, [&] {
                    if (during == During::BrokenFileArrives || window.isNull() ||
                        window->WorkersEnded()) {
                        ++ticksAfterTheWorkers;
                    }
                    if (ticksAfterTheWorkers == 10 || ++ticks == 500) {
                        question.quit();
                    }
                });
                user.start(20);
                question.exec();
                EXPECT_LT(ticks, 500) << "the window did not close";
                EXPECT_EQ(window->IsClosing(), during == During::ExitSweep);
                return uikit::IDOK;
            });
        Device_Change(pantegra::kDeviceArrived);
        uikit::SetMessageBoxHook(previous);

        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].owner, &frame) << "the minimized window's question is over the frame";
        EXPECT_FALSE(window.isNull()) << "freed inside the question's loop";
        // The window is closing: Yes to the question read nothing more into it (nothing whole,
        // for the broken file).
        const std::string question = "Warning: all changes will be lost! Continue ?";
        std::vector<std::string> texts;
        for (const uikit::MessageBoxRequest& r : asked) {
            texts.push_back(r.text.toStdString());
        }
        if (during == During::BrokenFileArrives) {
            EXPECT_EQ(texts, (std::vector<std::string>{
                                 question, "Error: file lenght different from expected"}));
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{question, question}));
        }
        EXPECT_EQ(self->RememberedSerial(), 1u);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(release.calls, 1);
        EXPECT_TRUE(OpenWindows().empty());
    }
}

TEST_F(Exports, OpenWindowListAndCloseHook) {
    auto* w1 = reinterpret_cast<CKGMainDialog*>(0x10);
    auto* w2 = reinterpret_cast<CKGMainDialog*>(0x20);
    ASSERT_TRUE(AddOpenWindow(w1));
    ASSERT_TRUE(AddOpenWindow(w2));
    ASSERT_TRUE(AddOpenWindow(w1));
    EXPECT_FALSE(RemoveOpenWindow(3));
    OnMainDialogClosed(w1); // the first entry only
    EXPECT_EQ(OpenWindows(), (std::vector<CKGMainDialog*>{w2, w1}));
    OnMainDialogClosed(nullptr); // not on the list
    EXPECT_EQ(OpenWindows().size(), 2u);
    EXPECT_TRUE(RemoveOpenWindow(1));
    EXPECT_TRUE(RemoveOpenWindow(0));
    EXPECT_FALSE(RemoveOpenWindow(0));
}

TEST_F(Exports, FirmwareUpdateAnswersNothingAndCallsNothing) {
    EXPECT_EQ(Device_UpdateFirmware(&frame, 3, &ReleaseCounter::Callback, &release, 1), 0);
    EXPECT_EQ(Device_UpdateFirmware(nullptr, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(release.calls, 0);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(CambioraApp, StartTakesTheRegisteredPathAndItsHelpFile) {
    testsupport::TempDir hives;
    testsupport::ScopedEnv hklm("PANTEGRA_HKLM", hives.File("HKLM.reg"));
    testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", hives.File("HKCU.reg"));
    cambiora::pluginPath.clear();
    {
        cambiora::CPanTegraCambioraApp app;
        EXPECT_TRUE(app.InitInstance()); // nothing registered: the plug-in still starts
        // from the file its code was loaded from, here the test program.
        EXPECT_EQ(cambiora::pluginPath, platform::ProgramPath());
    }
    ASSERT_TRUE(platform::Registry::SetValue(
        platform::Hive::LocalMachine, cambiora::kRegistrationKey, "Pathname",
        platform::RegValue::String("/opt/pantegra/PanTegra-Cambiora.so")));
    cambiora::CPanTegraCambioraApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(cambiora::pluginPath, "/opt/pantegra/PanTegra-Cambiora.so");
    EXPECT_EQ(app.Language().ModuleName(), "/opt/pantegra/PanTegra-Cambiora.so");
    EXPECT_EQ(app.HelpFilePath(), "/opt/pantegra/PanTegra-Cambiora.chm");
    cambiora::pluginPath.clear();
}

} // namespace
