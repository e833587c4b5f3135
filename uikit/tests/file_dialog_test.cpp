// File dialogs: one hook answers open and save dialogs alike and sees which one is asked; where
// a dialog starts; listing a folder reads none of its files; the filter is turned into Qt's form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/OpenWatch.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/file_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace uikit {
namespace {

TEST(FileDialog, HookAnswersOpenAndSaveDialogsAndSeesWhichOne) {
    test::EnsureApplication();
    std::vector<FileDialogRequest> asked;
    const FileDialogHook previous = SetFileDialogHook([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return r.kind == FileDialogKind::Save ? std::optional<QString>("/tmp/new.kg6")
                                              : std::nullopt;
    });
    FileDialogRequest request;
    request.filter = "KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||";
    request.defaultExtension = "kg6";
    request.initialFolder = "/media/disk";
    request.defaultName = "Config.KG6";
    request.confirmOverwrite = false;
    request.kind = FileDialogKind::Save; // set by the function, whatever the caller left

    EXPECT_EQ(GetOpenFileName(request), std::nullopt);
    EXPECT_EQ(GetSaveFileName(request), std::optional<QString>("/tmp/new.kg6"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
    EXPECT_EQ(asked[1].kind, FileDialogKind::Save);
    EXPECT_EQ(asked[1].initialFolder, "/media/disk");
    EXPECT_EQ(asked[1].defaultName, "Config.KG6");
    EXPECT_FALSE(asked[1].confirmOverwrite);
    EXPECT_TRUE(FileDialogRequest{}.confirmOverwrite) << "save dialogs ask before replacing";
    SetFileDialogHook(previous);
}

// A dialog given no folder starts where a dialog for the same kind of file was last answered
// (to open or to save it), else in the user's documents folder, never in the working folder;
// each kind of file (filter) keeps its own.
TEST(FileDialog, StartsInItsLastFolderElseInTheDocumentsFolder) {
    test::EnsureApplication();
    testsupport::TempDir home;
    namespace fs = std::filesystem;
    fs::create_directories(home.File("Documents"));
    fs::create_directories(home.File("work/deep"));
    testsupport::ScopedEnv homeEnv{"HOME", home.Path()};
    testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", home.File("config")};
    const std::string documents = home.File("Documents");

    std::vector<std::string> startedIn;
    std::optional<QString> answer;
    const FileDialogHook previous = SetFileDialogHook([&](const FileDialogRequest& r) {
        startedIn.push_back(r.initialFolder.toStdString());
        return answer;
    });
    FileDialogRequest price;
    price.title = "Load price file";
    price.filter = "Price files (*.tlp)|*.tlp||";
    FileDialogRequest mode = price;
    mode.title = "Load mode file";
    mode.filter = "Mode files (*.tlm)|*.tlm||";
    FileDialogRequest savePrice = price;
    savePrice.title = "Save price file";

    GetOpenFileName(price); // cancelled: nothing remembered
    testsupport::WriteWholeFile(home.File("work/deep/a.tlp"), "[Prices]"); // the file opened
    answer = QString::fromStdString(home.File("work/deep/a.tlp"));
    GetOpenFileName(price);
    answer.reset();
    GetOpenFileName(price);
    GetOpenFileName(mode);      // another kind of file
    GetSaveFileName(savePrice); // a price file is saved where one was opened
    answer = QString::fromStdString(home.File("work/b.tlp"));
    GetSaveFileName(savePrice);
    testsupport::WriteWholeFile(home.File("work/b.tlp"), "[Prices]"); // and saved
    answer.reset();
    GetOpenFileName(price); // and opened where one was saved
    fs::remove_all(home.File("work"));
    GetOpenFileName(price); // its folder is gone
    FileDialogRequest given = price;
    given.initialFolder = "/media/disk";
    GetOpenFileName(given);

    const std::string deep = home.File("work/deep");
    const std::string work = home.File("work");
    EXPECT_EQ(startedIn, (std::vector<std::string>{documents, documents, deep, documents, deep,
                                                   deep, work, documents, "/media/disk"}));
    SetFileDialogHook(previous);
}

// The folder of an answer is where the next dialog starts only once that answer's file was
// written or read: a save that failed, or a file the loaders refused, leaves the dialogs where
// they were.
TEST(FileDialog, RemembersAFolderOnlyOnceItsFileWasWrittenOrRead) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    for (const char* folder : {"opened", "unsaved", "kept", "saved", "refused"}) {
        fs::create_directories(dir.File(folder));
    }
    testsupport::WriteWholeFile(dir.File("opened/a.kg6"), "config");
    testsupport::WriteWholeFile(dir.File("kept/c.kg6"), "config"); // a save leaves it as it was
    ASSERT_TRUE(testsupport::MakeFifo(dir.File("refused/fifo.kg6")));
    std::optional<QString> answer;
    std::vector<std::string> startedIn;
    const FileDialogHook previous = SetFileDialogHook([&](const FileDialogRequest& r) {
        startedIn.push_back(r.initialFolder.toStdString());
        return answer;
    });
    test::MessageBoxRecorder boxes;
    FileDialogRequest request;
    request.filter = "Remembered files (*.kg6)|*.kg6||";

    struct Step {
        FileDialogKind kind;
        std::string chosen;
        std::string written; // the file the save wrote ("" when it failed)
    };
    const Step steps[] = {
        {FileDialogKind::Open, dir.File("opened/a.kg6"), ""},
        {FileDialogKind::Save, dir.File("unsaved/b.kg6"), ""},
        {FileDialogKind::Save, "/proc/unwritable.kg6", ""},
        {FileDialogKind::Save, dir.File("kept/c.kg6"), ""},
        {FileDialogKind::Open, dir.File("refused/fifo.kg6"), ""},
        {FileDialogKind::Save, dir.File("saved/d.kg6"), dir.File("saved/d.kg6")},
        {FileDialogKind::Save, dir.File("kept/c.kg6"), dir.File("kept/c.kg6")},
    };
    for (const Step& step : steps) {
        answer = QString::fromStdString(step.chosen);
        if (step.kind == FileDialogKind::Open) {
            GetOpenFileName(request);
        } else {
            GetSaveFileName(request);
        }
        if (!step.written.empty()) {
            testsupport::WriteWholeFile(step.written, "written");
        }
    }
    answer.reset();
    GetOpenFileName(request);
    ASSERT_EQ(startedIn.size(), std::size(steps) + 1);
    const std::string opened = dir.File("opened");
    EXPECT_EQ(std::vector<std::string>(startedIn.begin() + 1, startedIn.end()),
              (std::vector<std::string>{opened, opened, opened, opened, opened, dir.File("saved"),
                                        dir.File("kept")}));
    SetFileDialogHook(previous);
}

// The dialogs list a folder from its entries' names and kinds: no file of it is opened, so a
// file whose read never returns (a kernel log under /proc, a FIFO without a writer) cannot hold
// the dialog, nor its closing.
TEST(FileDialog, ListingAFolderOpensNoneOfItsFiles) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("kmsg"), std::string("\x89PNG\r\n\x1a\n", 8));
    testsupport::WriteWholeFile(dir.File("notes.txt"), "notes");
    ASSERT_TRUE(testsupport::MakeFifo(dir.File("pipe")));
    testsupport::OpenWatch watch(dir.Path());
    ASSERT_TRUE(watch.Watching());

    const FileDialogHook previous = SetFileDialogHook({}); // the real dialog
    bool listed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model == nullptr) {
            ADD_FAILURE() << "the dialog lists no folder model";
            dialog->reject();
            return;
        }
        // Each entry is shown once its icon and type were found.
        listed = test::WaitFor([&] {
            const QModelIndex folder = model->index(QString::fromStdString(dir.Path()));
            QStringList names;
            for (int row = 0; row < model->rowCount(folder); ++row) {
                names << model->index(row, 0, folder).data().toString();
            }
            return names.contains("kmsg") && names.contains("notes.txt");
        });
        model->index(QString::fromStdString(dir.File("kmsg"))); // as a typed path looks it up
        test::SaveScreenshot(dialog, "uikit_file_dialog_listing");
        dialog->reject();
    });
    FileDialogRequest request;
    request.initialFolder = QString::fromStdString(dir.Path());
    request.filter = "All Files (*.*)|*.*||";
    EXPECT_EQ(GetOpenFileName(request), std::nullopt);
    SetFileDialogHook(previous);
    EXPECT_TRUE(listed);

    EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
}

TEST(FileDialog, AnOpenDialogRefusesAFileBeyondItsBoundAndSaysSo) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    const std::string huge = dir.File("huge.tlp");
    const std::string small = dir.File("small.tlp");
    testsupport::WriteWholeFile(huge, "x");
    std::filesystem::resize_file(huge, 100u << 20); // sparse: nothing of it is read
    testsupport::WriteWholeFile(small, "0123456789");
    std::optional<QString> answer;
    const FileDialogHook previous =
        SetFileDialogHook([&](const FileDialogRequest&) { return answer; });
    test::MessageBoxRecorder boxes;
    FileDialogRequest request;
    request.maxBytes = 4u << 20;
    answer = QString::fromStdString(small);
    EXPECT_EQ(GetOpenFileName(request), answer);
    answer = QString::fromStdString(huge);
    EXPECT_EQ(GetOpenFileName(request), std::nullopt);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("is larger than 4 MB")) << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains(answer.value()));
    request.maxBytes = 0; // no bound
    EXPECT_EQ(GetOpenFileName(request), answer);
    SetFileDialogHook(previous);
}

// A name typed into an open dialog may be a FIFO, a device or a folder; the loaders would refuse
// them, or wait on a FIFO: the dialog refuses them at once and says so, and gives the file, or
// a link to it (as any desktop program opens what a link the user chose points at).
TEST(FileDialog, AnOpenDialogRefusesWhatIsNoRegularFileAndSaysSo) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    const std::string file = dir.File("prices.tlp");
    testsupport::WriteWholeFile(file, "[Prices]");
    ASSERT_TRUE(testsupport::MakeFifo(dir.File("fifo.tlp")));
    std::filesystem::create_symlink(file, dir.File("link.tlp"));
    std::optional<QString> answer;
    const FileDialogHook previous =
        SetFileDialogHook([&](const FileDialogRequest&) { return answer; });
    FileDialogRequest request;
    std::filesystem::create_symlink(dir.File("fifo.tlp"), dir.File("link to fifo.tlp"));
    for (const std::string& refused : {dir.File("fifo.tlp"), dir.File("link to fifo.tlp"),
                                       std::string("/dev/null"), dir.Path()}) {
        test::MessageBoxRecorder boxes;
        answer = QString::fromStdString(refused);
        EXPECT_EQ(GetOpenFileName(request), std::nullopt) << refused;
        ASSERT_EQ(boxes.Texts().size(), 1u) << refused;
        EXPECT_TRUE(boxes.Texts()[0].contains("is not a regular file")) << refused;
        EXPECT_TRUE(boxes.Texts()[0].contains(answer.value())) << refused;
    }
    test::MessageBoxRecorder boxes;
    answer = QString::fromStdString(file);
    EXPECT_EQ(GetOpenFileName(request), answer);
    answer = QString::fromStdString(dir.File("link.tlp"));
    EXPECT_EQ(GetOpenFileName(request), answer);
    answer = QString::fromStdString(dir.File("fifo.tlp")); // a save dialog's name is written over
    EXPECT_EQ(GetSaveFileName(request), answer);
    EXPECT_TRUE(boxes.Texts().empty());
    SetFileDialogHook(previous);
}

TEST(FileDialog, FiltersInQtForm) {
    EXPECT_EQ(QtFileFilter("KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||"),
              "KG6 files (*.kg6);;All Files (*)");
    EXPECT_EQ(QtFileFilter("Audit files (Audit*.txt)|Audit*.txt|"), "Audit files (Audit*.txt)");
}

} // namespace
} // namespace uikit
