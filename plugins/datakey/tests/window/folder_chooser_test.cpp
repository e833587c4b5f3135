// The folder rules, EnsureFolderExists with its questions and messages, the folder chooser and
// the settings dialog that uses it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <string>
#include <vector>

#include "event_wait.h"
#include "model/Config.h"
#include "model/FolderPath.h"
#include "testsupport/Files.h"
#include "testsupport/OpenWatch.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "ui/CfgDialog.h"
#include "ui/PathDialog.h"
#include "uikit/message_box.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

using namespace tallivon;

namespace {

// Fixture giving each test a fresh application scope, a temporary home folder, a registry-file
// path inside it and a recorder that captures message boxes and returns queued answers.
class FolderTest : public ::testing::Test {
protected:
    // Builds an absolute path under the temporary home; rest must begin with a separator, e.g.
    // At("/Audit") gives home.Path() + "/Audit".
    std::string At(const std::string& rest) const { return home.Path() + rest; }

    uikit::test::ApplicationScope app;
    // Declared before hkcu because members are initialised in declaration order and hkcu's
    // initialiser reads home.Path().
    testsupport::TempDir home;
    // Points PANTEGRA_HKCU at HKCU.reg inside this test's own temporary home for the fixture's
    // life.
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    // Answers are consumed in the order they were queued; Boxes() keeps every shown box with its
    // text and icon.
    uikit::test::MessageBoxRecorder boxes;
};

// Runs `answer` on every folder chooser once it shows.
class ChooserAnswer {
public:
    // Installs answer as the hook and keeps the one it replaced; nested instances unwind in
    // reverse order, so the inner one's destructor restores the outer one's hook.
    explicit ChooserAnswer(CPathDialog::Hook answer)
        : previous_(CPathDialog::SetHook(std::move(answer))) {}
    ~ChooserAnswer() { CPathDialog::SetHook(previous_); }

private:
    // The hook in force before this one, put back by the destructor.
    CPathDialog::Hook previous_;
};

} // namespace

// Under FolderMode::Check, 0 means valid and 1 invalid; only absolute, non-network paths can pass.
TEST(FolderRules, PartsAndPaths) {
    struct Case {
        const char* path;
        int result;
    };
    const Case cases[] = {
        {"/", 0},          {"/Audit/2011", 0},    {"/Audit/", 1}, // a trailing separator
        {"/Au*dit", 1},                                           // a forbidden character
        {"/ Audit", 1},                                           // a leading blank
        {"/Audit.", 1},                                           // a trailing dot
        {"/a//b", 1},                                             // an empty part
        {"Audit/2011", 1},                                        // relative
        {"", 1},           {"//server/share", 1},                 // no network paths
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckFolderPath(c.path, FolderMode::Check), c.result) << c.path;
    }
    // The length limit traced: "/" plus 258 characters is 259 in all and passes, while one more
    // character makes 260 and is refused.
    EXPECT_EQ(CheckFolderPath("/" + std::string(258, 'a'), FolderMode::Check), 0);
    EXPECT_EQ(CheckFolderPath("/" + std::string(259, 'a'), FolderMode::Check), 1);
    // Each string is a single path part with a forbidden character, a leading or trailing tab, or
    // a leading dot.
    for (const char* bad :
         {"a<b", "a>b", "a?b", "a|b", "a\"b", "a:b", "a\\b", "\tab", "ab\t", ".ab"}) {
        EXPECT_FALSE(IsValidPathPart(bad)) << bad;
    }
    // Inner blanks and inner dots are allowed; only their place at the ends is refused.
    EXPECT_TRUE(IsValidPathPart("Audit 2011.old"));
}

TEST_F(FolderTest, MissingFolderIsCreatedWithBothLevelsOnYes) {
    const QString path = QString::fromStdString(At("/Audit/2011"));
    // Answered No, EnsureFolderExists gives -1 and creates nothing, not even the parent level.
    boxes.QueueAnswer(uikit::IDNO);
    EXPECT_EQ(EnsureFolderExists(nullptr, path), -1);
    EXPECT_FALSE(std::filesystem::exists(At("/Audit")));
    // Answered Yes, both missing levels, Audit and 2011, are created in one call.
    boxes.QueueAnswer(uikit::IDYES);
    EXPECT_EQ(EnsureFolderExists(nullptr, path), 0);
    EXPECT_TRUE(std::filesystem::is_directory(At("/Audit/2011")));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text,
              "The folder:\n\n" + path +
                  "\n\ndoes not exist. Do you want the folder to be created?");
    EXPECT_EQ(boxes.Boxes()[1].icon, uikit::MsgIcon::Question);
    // Cleared so the check below sees only boxes shown by the third call.
    boxes.Clear();
    EXPECT_EQ(EnsureFolderExists(nullptr, path), 0); // exists: nothing asked
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderTest, InvalidAndUncreatableFoldersAreReported) {
    // An invalid path is reported with a warning and 1, without asking whether to create it, so no
    // answer is queued.
    EXPECT_EQ(EnsureFolderExists(nullptr, "/Au*dit"), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The folder:\n\n/Au*dit\n\nis invalid. Please reenter.");
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);

    // A file stands where a folder should be created.
    std::filesystem::create_directory(At("/f"));
    // A regular file named file makes creating f/file/sub fail even after the user says Yes, which
    // gives 2.
    testsupport::WriteWholeFile(At("/f/file"), "x");
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    const QString blocked = QString::fromStdString(At("/f/file/sub"));
    EXPECT_EQ(EnsureFolderExists(nullptr, blocked), 2);
    // back() because the creation question comes first and the failure message last.
    EXPECT_EQ(boxes.Texts().back(),
              "The folder:\n\n" + blocked + "\n\ncan not be created. Please double check.");
}

TEST_F(FolderTest, ChooserAcceptsATypedFolderOnlyOnceItIsFine) {
    std::vector<QString> seen;
    // Runs while DoModal shows the chooser; it drives the controls and records what it sees into
    // seen.
    ChooserAnswer answer([&](CPathDialog& d) {
        uikit::test::SaveScreenshot(&d, "datakey_folder_chooser");
        d.PathEdit()->clear();
        // clear() does not emit textEdited, so the signal is emitted by hand for the chooser to
        // update its OK button.
        emit d.PathEdit()->textEdited(QString());
        seen.push_back(d.OkButton()->isEnabled() ? "enabled" : "disabled");
        d.PathEdit()->setText("/Au*dit");
        // Likewise for setText: with a nonempty text OK becomes clickable, so the click below
        // reaches the validation.
        emit d.PathEdit()->textEdited(d.PathEdit()->text());
        d.OkButton()->click(); // refused: the chooser stays open
        seen.push_back(d.isVisible() ? "open" : "closed");
        d.PathEdit()->setText(QString::fromStdString(At("/ok")));
        // No textEdited here: OK is still enabled from the invalid text, and the click validates
        // /ok, asks to create it and ends DoModal with IDOK.
        d.OkButton()->click();
    });
    // Queued answers are used in order: first the invalid-folder message, then the creation
    // question.
    boxes.QueueAnswer(uikit::IDOK);  // the invalid-folder message
    boxes.QueueAnswer(uikit::IDYES); // create "ok"
    CPathDialog chooser(nullptr, "Select directory", "Please select directory to save files in");
    EXPECT_EQ(chooser.DoModal(), uikit::IDOK);
    EXPECT_EQ(seen, (std::vector<QString>{"disabled", "open"}));
    EXPECT_EQ(chooser.GetPathName().toStdString(), At("/ok"));
    EXPECT_TRUE(std::filesystem::is_directory(At("/ok")));
    EXPECT_EQ(chooser.windowTitle(), "Select directory");

    // Declared after answer, so it overrides it until the test ends and then gives answer's hook
    // back.
    ChooserAnswer cancel([](CPathDialog& d) { d.reject(); });
    CPathDialog again(nullptr, "Select directory", "text", QString::fromStdString(At("/ok")));
    EXPECT_EQ(again.PathEdit()->text().toStdString(), At("/ok"));
    // A rejected chooser makes DoModal return -1.
    EXPECT_EQ(again.DoModal(), -1);
}

// The chooser lists folders from their entries' names and kinds: no file of them is opened, so
// a file whose read never returns (a kernel log under /proc) cannot hold it.
TEST_F(FolderTest, ChooserOpensNoFileOfTheFoldersItShows) {
    std::filesystem::create_directories(At("/logs"));
    testsupport::WriteWholeFile(At("/logs/kmsg"), std::string("\x89PNG\r\n\x1a\n", 8));
    // Records every file opened below logs while it lives; the assertion makes the empty list at
    // the end meaningful.
    testsupport::OpenWatch watch(At("/logs"));
    ASSERT_TRUE(watch.Watching());
    ChooserAnswer answer([&](CPathDialog& d) {
        auto* model = d.findChild<QFileSystemModel*>();
        if (model != nullptr) {
            model->index(QString::fromStdString(At("/logs/kmsg"))); // as a typed path looks it up
        }
        uikit::test::SaveScreenshot(&d, "datakey_folder_chooser_logs");
        d.reject();
    });
    CPathDialog chooser(nullptr, "Select directory", "text", QString::fromStdString(At("/logs")));
    EXPECT_EQ(chooser.DoModal(), -1);
    EXPECT_NE(chooser.findChild<QFileSystemModel*>(), nullptr);
    // No open of kmsg, or of anything else under logs, may have been recorded.
    EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
}

TEST_F(FolderTest, SettingsDialogShowsAndSavesTheSettings) {
    // The settings are a global, reset first so values from earlier tests do not leak in.
    tallivonSettings = {};
    tallivonSettings.ExtendedEVA = 1;
    tallivonSettings.DownloadPath = "/srv/old";
    ChooserAnswer answer([&](CPathDialog& d) {
        d.PathEdit()->setText(QString::fromStdString(At("/eva")));
        d.OkButton()->click();
    });
    boxes.QueueAnswer(uikit::IDYES);
    CCfgDialog dialog;
    // A zero-delay timer runs once DoModal's event loop has started, so the dialog is shown when
    // the checks run.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(dialog.MaskCodesBox()->isEnabled());
        EXPECT_FALSE(dialog.ProductionBox()->isEnabled());
        EXPECT_TRUE(dialog.ExtendedEvaBox()->isChecked());
        EXPECT_EQ(dialog.PathEdit()->text(), "/srv/old");
        uikit::test::SaveScreenshot(&dialog, "datakey_settings_dialog_own");
        // The chooser hook types /eva and clicks OK; the creation question it raises takes the
        // queued Yes.
        dialog.BrowseButton()->click();
        EXPECT_EQ(dialog.PathEdit()->text().toStdString(), At("/eva"));
        dialog.ExtendedEvaBox()->setChecked(false);
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), uikit::IDOK);
    // Cleared before Load so the values checked come from what the dialog saved, not from memory.
    tallivonSettings = {};
    EXPECT_TRUE(CConfig().Load());
    // PwdFields was never set by this test, so its 1 comes from the saved settings.
    EXPECT_EQ(tallivonSettings.PwdFields, 1u);
    EXPECT_EQ(tallivonSettings.ExtendedEVA, 0u);
    EXPECT_EQ(tallivonSettings.DownloadPath, At("/eva"));
}

// The settings keep a download folder only when the folder chooser would accept it (an empty
// one means none), and Browse opens the chooser expanded at the folder in the field.
TEST_F(FolderTest, SettingsRefuseARelativeFolderAndBrowseFromTheOneInTheField) {
    std::filesystem::create_directories(At("/deep/er/eva"));
    tallivonSettings = {};
    tallivonSettings.DownloadPath = At("/deep/er/eva");
    // Saved so each dialog opened below starts with this folder in its path field.
    CConfig().Save();
    std::vector<std::string> current;
    bool parentsOpen = false;
    ChooserAnswer answer([&](CPathDialog& d) {
        // The tree reads folders in the background: wait until the start folder is current.
        window_test::WaitFor(
            [&] {
                const auto* model = qobject_cast<const QFileSystemModel*>(d.Tree()->model());
                return model->filePath(d.Tree()->currentIndex()).toStdString() ==
                       At("/deep/er/eva");
            },
            10000);
        // The path is recorded once per Browse, four times in all.
        const auto* model = qobject_cast<const QFileSystemModel*>(d.Tree()->model());
        const QModelIndex index = d.Tree()->currentIndex();
        current.push_back(model->filePath(index).toStdString());
        // Overwritten on each case, so the final check covers the last Browse.
        parentsOpen =
            d.Tree()->isExpanded(index.parent()) && d.Tree()->isExpanded(index.parent().parent());
        uikit::test::SaveScreenshot(&d, "datakey_folder_chooser_at_the_current_folder");
        d.reject();
    });
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"eva/out", false}, {"./eva", false}, {"/eva/", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDOK);
        CCfgDialog dialog;
        bool stayedOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            // The hook rejects the chooser, so the field keeps the saved folder until the case's
            // text replaces it.
            dialog.BrowseButton()->click();
            dialog.PathEdit()->setText(QString::fromUtf8(c.typed));
            dialog.accept();
            // A refused accept leaves the dialog open with the focus back in the path field;
            // reject then ends DoModal.
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(dialog.focusWidget(), dialog.PathEdit());
                dialog.reject();
            }
        });
        dialog.DoModal();
        EXPECT_EQ(stayedOpen, !c.kept);
        EXPECT_EQ(boxes.Texts().size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_EQ(boxes.Texts().at(0).toStdString(),
                      std::string("The folder:\n\n") + c.typed + "\n\nis invalid. Please reenter.");
        }
        tallivonSettings = {};
        EXPECT_TRUE(CConfig().Load());
        // A refused text leaves the saved folder untouched; the empty one replaces it with "".
        EXPECT_EQ(tallivonSettings.DownloadPath, c.kept ? c.typed : At("/deep/er/eva"));
    }
    EXPECT_EQ(current, std::vector<std::string>(4, At("/deep/er/eva")));
    EXPECT_TRUE(parentsOpen);
}
