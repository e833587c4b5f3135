// The save-file dialog: the hook answers it like the open dialog's, a missing extension is
// added, and replacing an existing file is confirmed through the message box first; the real
// dialog offers the default name.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace uikit {
namespace {

class SaveFileDialog : public ::testing::Test {
protected:
    SaveFileDialog() { test::EnsureApplication(); }
    ~SaveFileDialog() override { SetFileDialogHook({}); }

    FileDialogRequest Request() const {
        FileDialogRequest r;
        r.title = "Save file as...";
        r.filter = "Tolvane Mode files (*.tlm)|*.tlm||";
        r.defaultExtension = "tlm";
        r.defaultFileName = "Executive-05-03-2025-0907";
        return r;
    }
    QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }

    testsupport::TempDir dir;
};

TEST_F(SaveFileDialog, HookSeesASaveRequestAndTheNameGetsItsExtension) {
    FileDialogRequest seen;
    SetFileDialogHook([&](const FileDialogRequest& r) -> std::optional<QString> {
        seen = r;
        return Path("new");
    });
    EXPECT_EQ(GetSaveFileName(Request()), Path("new.tlm"));
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.defaultFileName, "Executive-05-03-2025-0907");

    SetFileDialogHook([](const FileDialogRequest& r) -> std::optional<QString> {
        EXPECT_FALSE(r.save);
        return std::nullopt;
    });
    EXPECT_FALSE(GetOpenFileName(Request()));
}

TEST_F(SaveFileDialog, ReplacingAFileIsConfirmedFirst) {
    testsupport::WriteWholeFile(dir.File("old.tlm"), "x");
    SetFileDialogHook(
        [&](const FileDialogRequest&) { return std::optional<QString>(Path("old.tlm")); });
    test::MessageBoxRecorder boxes(IDNO);
    EXPECT_FALSE(GetSaveFileName(Request()));
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(GetSaveFileName(Request()), Path("old.tlm"));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "old.tlm already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes.Boxes()[0].buttons, MsgButtons::YesNo);

    FileDialogRequest quiet = Request();
    quiet.confirmOverwrite = false;
    EXPECT_EQ(GetSaveFileName(quiet), Path("old.tlm"));
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(SaveFileDialog, TheRealDialogOffersTheDefaultName) {
    QString offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->setDirectory(QString::fromStdString(dir.Path()));
        if (auto* edit = dialog->findChild<QLineEdit*>()) {
            offered = edit->text();
        }
        dialog->reject();
    });
    FileDialogRequest r = Request();
    r.defaultFileName = Path("Executive-05-03-2025-0907");
    EXPECT_FALSE(GetSaveFileName(r));
    EXPECT_EQ(offered, "Executive-05-03-2025-0907");
}

} // namespace
} // namespace uikit
