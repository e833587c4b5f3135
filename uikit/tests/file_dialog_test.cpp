// File dialogs: one hook answers open and save dialogs alike and sees which one is asked; the
// filter is turned into Qt's form.
#include <gtest/gtest.h>

#include <vector>

#include "uikit/file_dialog.h"
#include "uikit/test/application.h"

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

TEST(FileDialog, FiltersInQtForm) {
    EXPECT_EQ(QtFileFilter("KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||"),
              "KG6 files (*.kg6);;All Files (*)");
    EXPECT_EQ(QtFileFilter("Audit files (Audit*.txt)|Audit*.txt|"), "Audit files (Audit*.txt)");
}

} // namespace
} // namespace uikit
