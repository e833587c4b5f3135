// The change-giver window offscreen: its frame, the page framework, the buttons on files, and
// the device messages as its own volume watcher reports the disk going and coming back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "cg_test_util.h"
#include "event_wait.h"
#include "fat_disk.h"
#include "files/ExclusiveFile.h"
#include "model/KGTexts.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "ui/KGResources.h"
#include "ui/KGTabCtrl.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

using window_test::WaitFor;

std::vector<std::string> Texts(const uikit::test::MessageBoxRecorder& boxes) {
    std::vector<std::string> out;
    for (const QString& t : boxes.Texts()) {
        out.push_back(t.toStdString());
    }
    return out;
}

std::string Builtin(std::uint32_t id) {
    return std::string(BuiltInText(id));
}

using Window = WindowFixture;

TEST_F(Window, FrameButtonsStatusBarAndTheTabsOfTheLandedPages) {
    const std::string path = dir.File("machine.kg6");
    WriteImage(path, 4711);
    // Three of the six pages, registered out of order: the tabs follow the page order.
    CKGMainDialog* window =
        Open(path, false,
             RecordingPages(log, {KGPageSlot::Tubes, KGPageSlot::Status, KGPageSlot::Coins}));
    ASSERT_NE(window, nullptr);
    // A window on a file names it: caption, and Read and Write say "file", not the device.
    EXPECT_EQ(window->windowTitle(), "Changegiver - machine.kg6");
    const std::pair<int, const char*> buttons[] = {
        {kWindowAudit, "Audit"},         {kWindowLoadFrom, "Load from..."},
        {kWindowSaveAs, "Save as..."},   {kWindowRead, "Read from file"},
        {kWindowWrite, "Write to file"}, {kWindowCancel, "Cancel"}};
    for (const auto& [id, text] : buttons) {
        ASSERT_NE(window->Button(id), nullptr) << text;
        EXPECT_EQ(window->Button(id)->text(), text);
    }
    ASSERT_EQ(window->Tab()->count(), 3);
    EXPECT_EQ(window->Tab()->tabText(0), "Status");
    EXPECT_EQ(window->Tab()->tabText(1), "Coins");
    EXPECT_EQ(window->Tab()->tabText(2), "Tubes");
    EXPECT_EQ(window->Page(KGPageSlot::Prices), nullptr);
    EXPECT_EQ(window->Page(KGPageSlot::Status)->MainWindow(), window);
    EXPECT_EQ(window->Page(KGPageSlot::Coins)->TemplateId(), 14007u);

    EXPECT_EQ(Pane(window, 0), "Configuration File");
    EXPECT_EQ(Pane(window, 1), "Serial : 4711");
    EXPECT_EQ(Pane(window, 2), "FW : 1.02.03");
    EXPECT_EQ(Pane(window, 3), QString::fromStdString(path));
    EXPECT_EQ(window->TemplateSize(), QSize(616, 378));
    EXPECT_TRUE(window->WatchingVolumes());
    EXPECT_EQ(window->SubWindow()->pos(), QPoint(0, 0));
    EXPECT_TRUE(boxes.Boxes().empty());

    // Selecting a tab shows exactly that page.
    window->Tab()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(window->Page(KGPageSlot::Coins)->isVisible());
    EXPECT_FALSE(window->Page(KGPageSlot::Status)->isVisible());
    EXPECT_FALSE(window->Page(KGPageSlot::Tubes)->isVisible());
    uikit::test::SaveScreenshot(&frame, "changegiver_window_frame");
}

// A file's path is shown as it is, even where it reads like markup.
TEST_F(Window, AFilePathThatLooksLikeMarkupShowsAsItIs) {
    std::filesystem::create_directories(dir.File("<b>x<"));
    const std::string path = dir.File("<b>x</b>.kg6"); // the folder "<b>x<", the file "b>.kg6"
    WriteImage(path, 4711);
    CKGMainDialog* window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    QLabel* pane = window->StatusPane(3);
    EXPECT_EQ(pane->text(), QString::fromStdString(path));
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    uikit::test::SaveScreenshot(&frame, "changegiver_window_markup_path");
}

TEST_F(Window, PagesAreFilledAndStoredInTheirOrder) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    CKGMainDialog* window = Open(path, false, AllRecordingPages(log));
    ASSERT_NE(window, nullptr);
    // Each page is filled as it is built: here every one, in page order.
    for (KGPageSlot slot : kKGPageOrder) {
        window->Page(slot);
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"show Status", "show Protocols", "show Notes",
                                                   "show Coins", "show Prices", "show Tubes"}));
    log.calls.clear();
    EXPECT_TRUE(window->PagesToImage());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"store Status", "store Protocols", "store Notes",
                                                   "store Coins", "store Prices", "store Tubes"}));
}

TEST_F(Window, WriteOnAFileWindowWritesWithoutAsking) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    CKGMainDialog* window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    auto* page = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status));
    page->edit->setText("4242");
    EXPECT_TRUE(window->HoldsUnsavedChanges());
    window->Button(kWindowWrite)->click();
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{"Successfully saved configuration to:\n\n" + path}));
    const std::string bytes = testsupport::ReadWholeFile(path);
    CKGImage written;
    std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
    EXPECT_EQ(written.U32(image::kAssetNumber), 4242u);
    EXPECT_TRUE(written.ChecksumMatches());
    EXPECT_FALSE(window->HoldsUnsavedChanges());
}

// Write on a disk with no room left for a copy of the file: the file is written in place all
// the same; one that cannot be (longer than the image) is said to be on a full disk, and the
// window keeps its edits.
TEST_F(Window, WriteOnANearlyFullDiskWritesInPlaceOrSaysTheDiskIsFull) {
    for (const std::size_t size : {kImageSize, std::size_t{6000}}) {
        SCOPED_TRACE(size);
        testsupport::TempDir work;
        CFatDisk disk(work.Path());
        std::string bytes = Bytes(MakeImage(1));
        bytes.resize(size, 'x');
        const std::string why = disk.MakeNearlyFull({{"Config.KG6", bytes}}, 4096);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        const std::string path = disk.MountPoint() + "/Config.KG6";
        CKGMainDialog* window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
        ASSERT_NE(window, nullptr);
        static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit->setText("4242");
        boxes.Clear();
        window->Button(kWindowWrite)->click();
        const bool fits = size == kImageSize;
        EXPECT_EQ(Texts(boxes),
                  (std::vector<std::string>{fits ? "Successfully saved configuration to:\n\n" + path
                                                 : Builtin(kIdsDiskFull)}));
        EXPECT_EQ(window->HoldsUnsavedChanges(), !fits);
        if (!fits) {
            uikit::test::SaveScreenshot(&frame, "changegiver_window_write_disk_full");
        }
        CloseWindows();
    }
}

// A write onto the device's file asks first, whichever button writes it (Write, or "Save as..."
// onto that same file); Cancel leaves the file. A file that holds another device's
// configuration by the time it is written (swapped under the window, which did not see it go)
// is asked about after that question, naming it as that device's: No writes nothing.
TEST_F(Window, WriteOnTheDeviceAsksAndCancelLeavesTheFile) {
    const struct {
        const char* name;
        bool saveAs;
    } ways[] = {{"Write", false}, {"Save as onto its own file", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CloseWindows();
        boxes.Clear();
        const std::string path = dir.File("Config.KG6");
        WriteImage(path, 1);
        const std::string before = testsupport::ReadWholeFile(path);
        CKGMainDialog* window = Open(path, true, RecordingPages(log, {KGPageSlot::Status}));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Pane(window, 0), "ChangeGiver on File");
        QLineEdit* edit = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit;
        const auto write = [&] {
            if (way.saveAs) {
                files.answers.push_back(QString::fromStdString(path));
                window->Button(kWindowSaveAs)->click();
            } else {
                window->Button(kWindowWrite)->click();
            }
        };
        edit->setText("17");
        boxes.QueueAnswer(uikit::IDCANCEL);
        write();
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskModifyConnectedDevice)}));
        EXPECT_EQ(testsupport::ReadWholeFile(path), before);
        // Nothing was written: the page keeps the value, unsaved, and the image is as it was.
        EXPECT_EQ(edit->text(), "17");
        EXPECT_TRUE(window->HoldsUnsavedChanges());
        EXPECT_TRUE(testsupport::ReadWholeFile(path) == Bytes(window->Image()));

        boxes.Clear();
        write();
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskModifyConnectedDevice),
                                                          Builtin(kIdsSavedConfiguration)}));
        EXPECT_NE(testsupport::ReadWholeFile(path), before);
        EXPECT_EQ(window->FilePath(), path);
        EXPECT_TRUE(window->Link().Connected());

        WriteImage(path, 2000);
        const std::string theirs = testsupport::ReadWholeFile(path);
        edit->setText("18");
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDOK);
        boxes.QueueAnswer(uikit::IDNO);
        write();
        const QString other =
            QString::fromStdString(Builtin(kIdsAskWriteOtherDevice))
                .arg(QStringLiteral("2000"), QStringLiteral("1"), QString::fromStdString(path));
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskModifyConnectedDevice),
                                                          other.toStdString()}));
        EXPECT_TRUE(testsupport::ReadWholeFile(path) == theirs) << "written over without a Yes";
        EXPECT_EQ(edit->text(), "18");
        EXPECT_TRUE(window->HoldsUnsavedChanges());
    }
    uikit::test::SaveScreenshot(&frame, "changegiver_window_write_asked");
}

TEST_F(Window, RefusedValueStopsWriteAndSaveAs) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    const std::string before = testsupport::ReadWholeFile(path);
    CKGMainDialog* window = Open(path, false, AllRecordingPages(log));
    ASSERT_NE(window, nullptr);
    // Every page was visited (a page never shown holds no edits to refuse).
    for (KGPageSlot slot : kKGPageOrder) {
        window->Page(slot);
    }
    log.refusing = {KGPageSlot::Coins};
    log.calls.clear();
    window->Button(kWindowWrite)->click();
    // Every page was stored, the range message shown once, and nothing written.
    EXPECT_EQ(log.calls.size(), 6u);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Enter an integer between 0 and 999999."}));
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    EXPECT_EQ(window->Tab()->CurrentPage(), window->Page(KGPageSlot::Coins));

    boxes.Clear();
    files.answers.push_back(QString::fromStdString(dir.File("copy.kg6")));
    window->Button(kWindowSaveAs)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Enter an integer between 0 and 999999."}));
    EXPECT_TRUE(files.asked.empty()) << "no file is asked for";
    EXPECT_FALSE(std::filesystem::exists(dir.File("copy.kg6")));
    EXPECT_EQ(window->FilePath(), path);
}

TEST_F(Window, ReadAsksFirstAndReplacesThePages) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    CKGMainDialog* window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    auto* page = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status));
    page->edit->setText("55");
    WriteImage(path, 2);

    boxes.QueueAnswer(uikit::IDCANCEL);
    window->Button(kWindowRead)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost)}));
    EXPECT_EQ(page->edit->text(), "55");
    EXPECT_EQ(window->RememberedSerial(), 1u);

    window->Button(kWindowRead)->click();
    EXPECT_EQ(page->edit->text(), "0");
    EXPECT_EQ(window->RememberedSerial(), 2u);
    EXPECT_EQ(Pane(window, 1), "Serial : 2");

    // A failed read leaves the pages as they were.
    page->edit->setText("56");
    std::filesystem::resize_file(path, 100);
    boxes.Clear();
    window->Button(kWindowRead)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost),
                                                      Builtin(kIdsFileLengthWrong)}));
    EXPECT_EQ(page->edit->text(), "56");
}

TEST_F(Window, SaveAsSwitchesToTheNewFileAndADeviceWindowBecomesAFileWindow) {
    const std::string path = dir.File("Config.KG6");
    WriteImage(path, 9);
    CKGMainDialog* window = Open(path, true, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit->setText("321");

    window->Button(kWindowSaveAs)->click(); // cancelled
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].kind, uikit::FileDialogKind::Save);
    EXPECT_FALSE(files.asked[0].confirmOverwrite);
    EXPECT_EQ(files.asked[0].defaultExtension, "kg6");
    EXPECT_EQ(files.asked[0].filter, "KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||");
    EXPECT_EQ(window->FilePath(), path);
    EXPECT_TRUE(window->Link().Connected());
    EXPECT_EQ(window->windowTitle(), "Changegiver");
    EXPECT_EQ(window->Button(kWindowWrite)->text(), "Write to KG6HD");

    const std::string copy = dir.File("copy.kg6");
    files.answers.push_back(QString::fromStdString(copy));
    window->Button(kWindowSaveAs)->click();
    // Where it wrote, and from now on where it writes: the caption and Write name the file.
    const std::vector<std::string> savedToCopy{"Successfully saved configuration to:\n\n" + copy};
    EXPECT_EQ(Texts(boxes), savedToCopy);
    EXPECT_EQ(window->windowTitle(), "Changegiver - copy.kg6");
    EXPECT_EQ(window->Button(kWindowWrite)->text(), "Write to file");
    EXPECT_EQ(window->Button(kWindowWrite)->toolTip().toStdString(), copy);
    uikit::test::SaveScreenshot(&frame, "changegiver_window_after_save_as");
    EXPECT_EQ(window->FilePath(), copy);
    EXPECT_FALSE(window->Link().Connected());
    EXPECT_FALSE(window->Link().OpenedFromDevice());
    EXPECT_EQ(Pane(window, 0), "Configuration File");
    EXPECT_EQ(Pane(window, 3), QString::fromStdString(copy));
    const std::string bytes = testsupport::ReadWholeFile(copy);
    ASSERT_EQ(bytes.size(), kImageSize);
    CKGImage written;
    std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
    EXPECT_EQ(written, window->Image()) << "a new file holds the window's image exactly";
    EXPECT_TRUE(written.ChecksumMatches());
    EXPECT_EQ(written.U32(image::kAssetNumber), 321u);

    // Writing now goes to the copy, without the device's question, and says so.
    boxes.Clear();
    window->Button(kWindowWrite)->click();
    EXPECT_EQ(Texts(boxes), savedToCopy);
}

// A "Save as..." that writes nothing leaves the window where it was: its file, caption and
// buttons, whether it is the device's, and its unsaved mark; the failure is said, and the next
// Write goes to the window's own file.
TEST_F(Window, AFailedSaveAsKeepsTheWindowsFile) {
    enum class Failure { FolderInItsPlace, HeldByAnother, FolderMissing };
    const struct {
        const char* name;
        Failure failure;
        bool onDevice;
    } cases[] = {
        {"a folder in its place, file window", Failure::FolderInItsPlace, false},
        {"held by another program, file window", Failure::HeldByAnother, false},
        {"its folder is gone, file window", Failure::FolderMissing, false},
        {"held by another program, device window", Failure::HeldByAnother, true},
        {"its folder is gone, device window", Failure::FolderMissing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        boxes.Clear();
        const std::string path = dir.File("Config.KG6");
        WriteImage(path, 1);
        CKGMainDialog* window = Open(path, c.onDevice, RecordingPages(log, {KGPageSlot::Status}));
        ASSERT_NE(window, nullptr);
        const QString title = window->windowTitle();
        const QString writeText = window->Button(kWindowWrite)->text();
        static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit->setText("4242");

        std::string chosen = dir.File("copy.kg6");
        std::filesystem::remove_all(chosen);
        CExclusiveFile holder;
        switch (c.failure) {
        case Failure::FolderInItsPlace:
            std::filesystem::create_directories(chosen);
            break;
        case Failure::HeldByAnother:
            WriteImage(chosen, 1);
            ASSERT_TRUE(holder.Open(chosen, O_RDWR));
            break;
        case Failure::FolderMissing:
            chosen = dir.File("gone/copy.kg6");
            break;
        }
        const std::string before =
            std::filesystem::is_regular_file(chosen) ? testsupport::ReadWholeFile(chosen) : "";
        files.answers.push_back(QString::fromStdString(chosen));
        window->Button(kWindowSaveAs)->click();
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsCannotAccessFile)}));
        if (std::filesystem::is_regular_file(chosen)) {
            EXPECT_EQ(testsupport::ReadWholeFile(chosen), before);
        }
        EXPECT_EQ(window->FilePath(), path);
        EXPECT_EQ(window->windowTitle().toStdString(), title.toStdString());
        EXPECT_EQ(window->Button(kWindowWrite)->text().toStdString(), writeText.toStdString());
        EXPECT_EQ(window->Link().OpenedFromDevice(), c.onDevice);
        EXPECT_EQ(window->Link().Connected(), c.onDevice);
        EXPECT_EQ(Pane(window, 3).toStdString(), path);
        EXPECT_TRUE(window->HoldsUnsavedChanges()) << "nothing was written";
        if (c.failure == Failure::HeldByAnother && !c.onDevice) {
            uikit::test::SaveScreenshot(&frame, "changegiver_window_failed_save_as");
        }

        holder.Close();
        boxes.Clear();
        window->Button(kWindowWrite)->click();
        const std::string saved = c.onDevice ? Builtin(kIdsSavedConfiguration)
                                             : "Successfully saved configuration to:\n\n" + path;
        std::vector<std::string> told{saved};
        if (c.onDevice) {
            told.insert(told.begin(), Builtin(kIdsAskModifyConnectedDevice));
        }
        EXPECT_EQ(Texts(boxes), told);
        const std::string bytes = testsupport::ReadWholeFile(path);
        ASSERT_EQ(bytes.size(), kImageSize);
        CKGImage written;
        std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
        EXPECT_EQ(written.U32(image::kAssetNumber), 4242u);
        EXPECT_FALSE(window->HoldsUnsavedChanges());
    }
}

TEST_F(Window, LoadFromCopiesAnotherFilesImageKeepingThePath) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    const std::string other = dir.File("b.kg6");
    CKGImage otherImage = MakeImage(2);
    otherImage.SetU32(image::kAssetNumber, 777);
    otherImage.StoreChecksum();
    testsupport::WriteWholeFile(other, Bytes(otherImage));
    CKGMainDialog* window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    auto* page = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status));

    boxes.QueueAnswer(uikit::IDCANCEL);
    window->Button(kWindowLoadFrom)->click();
    EXPECT_TRUE(files.asked.empty());
    window->Button(kWindowLoadFrom)->click(); // the file choice is cancelled
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(page->edit->text(), "0");

    files.answers.push_back(QString::fromStdString(other));
    boxes.Clear();
    window->Button(kWindowLoadFrom)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesReplaced)}));
    EXPECT_EQ(page->edit->text(), "777");
    EXPECT_EQ(window->FilePath(), path);
    EXPECT_EQ(Pane(window, 1), "Serial : 2");
    EXPECT_EQ(window->RememberedSerial(), 1u);
    EXPECT_TRUE(window->HoldsUnsavedChanges()) << "the loaded image is not in the window's file";
}

TEST_F(Window, AuditReportFromTheFilesFolderIsOpened) {
    // The plug-in's folder with its report template, and an opener that notes what it opens.
    const std::string pluginFolder = dir.File("plugin");
    std::filesystem::create_directories(pluginFolder + "/Audit");
    const char* bin = std::getenv("PANTEGRA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::filesystem::copy_file(std::string(bin) + "/Audit/AuditReportTemplate-KG.HTML",
                               pluginFolder + "/Audit/AuditReportTemplate-KG.HTML");
    const std::string opened = dir.File("opened.txt");
    const std::string tools = dir.File("tools");
    std::filesystem::create_directories(tools);
    testsupport::WriteWholeFile(tools + "/xdg-open",
                                "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(tools + "/xdg-open", std::filesystem::perms::owner_all);
    testsupport::ScopedEnv pathEnv("PATH", tools + ":" + std::getenv("PATH"));

    const std::string disk = dir.File("disk");
    std::filesystem::create_directories(disk);
    WriteImage(disk + "/Config.KG6", 1);
    ASSERT_TRUE(RunPython("audit_seal.py", {Fixture("Audit0001.in"), disk + "/Audit0001.txt"}));
    CKGMainDialog* window = Open(disk + "/Config.KG6", false, RecordingPages(log, {}));
    ASSERT_NE(window, nullptr);
    window->pluginPath = pluginFolder + "/PanTegra-Cambiora.so";

    window->Button(kWindowAudit)->click(); // cancelled: nothing happens
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].initialFolder, QString::fromStdString(disk));
    EXPECT_EQ(files.asked[0].filter, "Audit files (Audit*.txt)|Audit*.txt|");
    EXPECT_EQ(files.asked[0].defaultExtension, "txt");
    EXPECT_EQ(files.asked[0].kind, uikit::FileDialogKind::Open);

    files.answers.push_back(QString::fromStdString(disk + "/Audit0001.txt"));
    window->Button(kWindowAudit)->click();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(opened); }));
    ASSERT_TRUE(WaitFor([&] { return !testsupport::ReadWholeFile(opened).empty(); }));
    const std::string report = testsupport::ReadWholeFile(opened);
    EXPECT_EQ(report.rfind(pluginFolder + "/Audit/Audit0001-", 0), 0u) << report;
    EXPECT_TRUE(std::filesystem::exists(report));

    // An audit file that is not one shows the reader's message and opens nothing.
    testsupport::WriteWholeFile(disk + "/Audit0002.txt", "not an audit\r\n");
    std::filesystem::remove(opened);
    files.answers.push_back(QString::fromStdString(disk + "/Audit0002.txt"));
    window->Button(kWindowAudit)->click();
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Texts().back().toStdString(), Builtin(kIdsAuditCorrupted));
    EXPECT_FALSE(std::filesystem::exists(opened));
}

TEST_F(Window, CancelRunsTheCloseHookOnceAndStopsTheWatcher) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    QPointer<CKGMainDialog> window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_FALSE(window.isNull());
    window->Button(kWindowCancel)->click();
    EXPECT_EQ(Closes::hooks, 1) << "off the list as soon as it closes";
    EXPECT_FALSE(window->WatchingVolumes());
    window->Button(kWindowCancel)->click(); // a second Cancel while closing changes nothing
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Closes::hooks, 1);
    EXPECT_EQ(Closes::releases, 1) << "released once the window has gone";
    EXPECT_TRUE(boxes.Boxes().empty()) << "no question before closing";

    // Destroyed with the host's area: the hook runs once too.
    QPointer<CKGMainDialog> second = Open(path, false, RecordingPages(log, {}));
    ASSERT_FALSE(second.isNull());
    delete area;
    area = new QMdiArea(&frame);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Closes::hooks, 2);
    EXPECT_EQ(Closes::releases, 2);
}

// Unsaved edits are not dropped without a word: Cancel asks, and Cancel on the question keeps
// the window; Read right after a write has nothing to lose and asks nothing.
TEST_F(Window, CancelWithUnsavedEditsAsksAndReadAfterAWriteDoesNot) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    QPointer<CKGMainDialog> window = Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_FALSE(window.isNull());
    auto* page = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status));

    page->edit->setText("4242");
    window->Button(kWindowWrite)->click();
    boxes.Clear();
    window->Button(kWindowRead)->click();
    EXPECT_TRUE(boxes.Boxes().empty()) << "nothing unsaved right after a write";

    page->edit->setText("77");
    boxes.QueueAnswer(uikit::IDCANCEL);
    window->Button(kWindowCancel)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost)}));
    QApplication::processEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(Closes::hooks, 0);
    EXPECT_EQ(page->edit->text(), "77");

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDOK);
    window->Button(kWindowCancel)->click();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost)}));
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Closes::hooks, 1);
    EXPECT_EQ(Closes::releases, 1);
}

// The host's "Close Window(s)" and its exit ask the window; with unsaved edits it asks the user,
// and Cancel on the question keeps the window and refuses the close. The close box asks too.
TEST_F(Window, CloseFromTheHostOrTheCloseBoxAsksWithUnsavedEdits) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    enum class How { HostClose, CloseBox };
    for (const How how : {How::HostClose, How::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(how));
        Closes::hooks = Closes::releases = 0;
        boxes.Clear();
        QPointer<CKGMainDialog> window =
            Open(path, false, RecordingPages(log, {KGPageSlot::Status}));
        ASSERT_FALSE(window.isNull());
        auto* page = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status));
        page->edit->setText("77");
        const auto close = [&] {
            if (how == How::HostClose) {
                return window->RequestClose();
            }
            return window->SubWindow()->close();
        };

        boxes.QueueAnswer(uikit::IDCANCEL);
        const bool refused = close();
        if (how == How::HostClose) {
            EXPECT_FALSE(refused) << "the user kept the edits";
        }
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost)}));
        QApplication::processEvents();
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->IsClosing());
        EXPECT_EQ(page->edit->text(), "77");
        EXPECT_EQ(Closes::releases, 0);

        boxes.Clear();
        boxes.QueueAnswer(uikit::IDOK);
        const bool agreed = close();
        if (how == How::HostClose) {
            EXPECT_TRUE(agreed);
        }
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsAskChangesLost)}));
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(Closes::hooks, 1);
        EXPECT_EQ(Closes::releases, 1);
    }
}

TEST_F(Window, InstanceNumbersPlaceTheWindows) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    const std::pair<std::uint16_t, QPoint> cases[] = {
        {1, {0, 0}}, {2, {30, 50}}, {10, {270, 450}}, {11, {0, 0}}};
    for (const auto& [instance, where] : cases) {
        CKGMainDialog* window = Open(path, false, RecordingPages(log, {}), instance);
        ASSERT_NE(window, nullptr);
        ExpectCascadePlace(*area, *window->SubWindow(), where, instance);
    }
}

TEST_F(DeviceMessages, SameDeviceOutAndBack) {
    CKGMainDialog* window = Open(disk + "/Config.KG6", true, RecordingPages(log, {}));
    ASSERT_NE(window, nullptr);
    Unplug();
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsDeviceRemoved)}));
    EXPECT_FALSE(window->Link().Connected());
    // The status bar says whether the window is on its connected device.
    EXPECT_EQ(Pane(window, 0).toStdString(), "Configuration File");
    Plug();
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(Texts(boxes).back(), Builtin(kIdsDeviceReconnected));
    EXPECT_TRUE(window->Link().Connected());
    EXPECT_EQ(boxes.Boxes().back().owner, window);
    EXPECT_EQ(Pane(window, 0).toStdString(), "ChangeGiver on File");
    uikit::test::SaveScreenshot(&frame, "changegiver_window_device");
    // A further removal is said once again; nothing else came.
    Unplug();
    ASSERT_TRUE(WaitForBoxes(3));
    EXPECT_EQ(Texts(boxes).back(), Builtin(kIdsDeviceRemoved));
}

// The disk taken out and put back while the Save as file choice is up, and read again on the
// host's event (Yes over the unsaved edit): the Save as cancelled then leaves the image read, not
// the one the window held before its click.
TEST_F(DeviceMessages, ASaveAsCancelledAfterAReadAgainKeepsWhatWasRead) {
    CKGMainDialog* window =
        Open(disk + "/Config.KG6", true, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit->setText("17");
    CKGImage onDisk = MakeImage(1000);
    onDisk.SetU8(image::kLocation, 'Q');
    onDisk.StoreChecksum();
    boxes.QueueAnswer(uikit::IDOK);  // removed
    boxes.QueueAnswer(uikit::IDYES); // back: read it again over the edit?
    const uikit::FileDialogHook hook =
        uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
            Unplug();
            EXPECT_TRUE(WaitForBoxes(1));
            testsupport::WriteWholeFile(dir.File("away/Velmora/Config.KG6"), Bytes(onDisk));
            Plug();
            // The host's event that the device is back, heard while the choice is up.
            EXPECT_TRUE(uikit::test::WaitFor([&] { return window->Link().Connected(); }));
            window->SetMissing(false);
            EXPECT_EQ(window->RereadAfterArrival(), CKGMainDialog::Reread::Done);
            return std::optional<QString>(); // Cancel
        });
    window->Button(kWindowSaveAs)->click();
    uikit::SetFileDialogHook(hook);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(window->Image() == onDisk) << "the image held before the click came back";
    EXPECT_FALSE(window->HoldsUnsavedChanges());
}

// While the disk is away the window can neither write nor read (a read would offer to create a
// new file where the disk was) and says the device is missing; when it comes back with unsaved
// edits in the window, one box says both that the device is back and that Yes reads it again,
// losing the edits; No keeps them. The same box whichever of the window's watcher and the
// host's device event hears of the return first.
struct ReturnCase {
    const char* name;
    bool watcherFirst;
    int answer;
};

class DiskReturn : public DeviceMessages, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(DiskReturn, WithUnsavedEditsOneBoxSaysTheDeviceIsBackAndAsks) {
    const ReturnCase& c = GetParam();
    QPointer<CKGMainDialog> window =
        Open(disk + "/Config.KG6", true, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), "Changegiver");
    EXPECT_TRUE(window->Button(kWindowWrite)->isEnabled());
    EXPECT_TRUE(window->Button(kWindowRead)->isEnabled());
    QLineEdit* edit = static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit;
    const QString inFile = edit->text();
    edit->setText("99");

    Unplug();
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_TRUE(window->Missing());
    EXPECT_FALSE(window->Button(kWindowWrite)->isEnabled());
    EXPECT_FALSE(window->Button(kWindowRead)->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Changegiver - KG6HD missing: its disk is away");
    uikit::test::SaveScreenshot(&frame, "changegiver_window_disk_away");

    boxes.Clear();
    Plug();
    if (c.watcherFirst) {
        // The window's own watcher says nothing on top of the question the host's event asks.
        ASSERT_TRUE(WaitFor([&] { return window->Link().Connected(); }));
        QApplication::processEvents();
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    boxes.QueueAnswer(c.answer);
    window->SetMissing(false);
    EXPECT_EQ(window->RereadAfterArrival(),
              c.answer == uikit::IDYES ? CKGMainDialog::Reread::Done : CKGMainDialog::Reread::Kept);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.toStdString(),
              Builtin(kIdsDeviceReconnected) +
                  "\n\nRead its file now? Yes reads it again: all changes will be lost!");
    EXPECT_EQ(boxes.Boxes()[0].buttons, uikit::MsgButtons::YesNo);
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);
    EXPECT_TRUE(window->Link().Connected());
    EXPECT_EQ(edit->text(), c.answer == uikit::IDYES ? inFile : QString("99"));
    EXPECT_TRUE(window->Button(kWindowWrite)->isEnabled());
    EXPECT_TRUE(window->Button(kWindowRead)->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Changegiver");
    QMessageBox shown(QMessageBox::Warning, QString(), boxes.Boxes()[0].text,
                      QMessageBox::Yes | QMessageBox::No, window);
    shown.show();
    uikit::test::SaveScreenshot(&shown, QString("changegiver_disk_back_question_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Orders, DiskReturn,
                         ::testing::Values(ReturnCase{"WatcherFirstNoKeeps", true, uikit::IDNO},
                                           ReturnCase{"WatcherFirstYesReads", true, uikit::IDYES},
                                           ReturnCase{"HostFirstNoKeeps", false, uikit::IDNO},
                                           ReturnCase{"HostFirstYesReads", false, uikit::IDYES}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceMessages, AnotherDeviceKeepsTheWindowDisconnected) {
    CKGMainDialog* window = Open(disk + "/Config.KG6", true, RecordingPages(log, {}));
    ASSERT_NE(window, nullptr);
    Unplug();
    ASSERT_TRUE(WaitForBoxes(1));
    WriteImage(dir.File("away/Velmora/Config.KG6"), 2000);
    Plug();
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(Texts(boxes).back(), Builtin(kIdsOtherDeviceReconnected));
    EXPECT_FALSE(window->Link().Connected());
    // Every further arrival that finds the file says so again (another volume arrives).
    std::filesystem::create_directories(dir.File("volumes/Other"));
    ASSERT_TRUE(WaitForBoxes(3));
    EXPECT_EQ(Texts(boxes).back(), Builtin(kIdsOtherDeviceReconnected));
    EXPECT_FALSE(window->Link().Connected());
}

TEST_F(DeviceMessages, FileWindowShowsNoDeviceMessage) {
    const std::string chosen = disk + "/Config.KG6";
    CKGMainDialog* fileWindow = Open(chosen, false, RecordingPages(log, {}));
    ASSERT_NE(fileWindow, nullptr);
    // A device window on another disk tells when the events have been seen.
    const std::string other = dir.File("volumes/Second");
    std::filesystem::create_directories(other);
    WriteImage(other + "/Config.KG6", 5);
    CKGMainDialog* deviceWindow = Open(other + "/Config.KG6", true, RecordingPages(log, {}), 2);
    ASSERT_NE(deviceWindow, nullptr);
    Unplug();
    std::filesystem::rename(other, dir.File("away/Second"));
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{Builtin(kIdsDeviceRemoved)}));
    EXPECT_EQ(boxes.Boxes()[0].owner, deviceWindow);
    EXPECT_FALSE(fileWindow->Link().Connected());
}

} // namespace
