// The data-key window against the key simulator through the real serial layer: start, status
// bar, polling a key pulled out and put back, the operator code's masking, Write Settings,
// Download Audit (with audits, none, corrupt blocks), the grid's sorting and double click,
// Reset Key, the exports and closing.
#include "window/dk_window_fixture.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <pluginsupport/SxGroupBox.h>

#include "pluginsupport/RS232Handler.h"
#include "protocol/KeyPort.h"
#include "testsupport/Files.h"
#include "ui/GridCtrlDblClick.h"
#include "ui/PathDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/test/screenshot.h"

using namespace tallivon;
using dktest::FolderChoice;
using dktest::kKeySerial;
using dktest::kOperator;
using dktest::WaitFor;

namespace {

devsim::SimAudit Audit(std::uint32_t serial, std::uint32_t machine, devsim::KeyDate date) {
    devsim::SimAudit a = devsim::SampleAudit(serial, 3);
    a.machineSerial = machine;
    a.auditDate = date;
    return a;
}

// Three audits whose date order differs from their text order and from their serial order.
std::vector<devsim::SimAudit> ThreeAudits() {
    return {Audit(20, 3000000000u, {5, 4, 3, 2, 11, 12}), Audit(3, 9, {0, 0, 10, 9, 1, 13}),
            Audit(100, 45, {0, 30, 8, 15, 6, 12})};
}

std::uint16_t OperatorOnKey(const devsim::DataKeySim& key) {
    const std::vector<std::uint8_t> info = key.KeyInfoBytes();
    return static_cast<std::uint16_t>(info.at(4) << 8 | info.at(5));
}

class MainDialogTest : public dktest::WindowTest {
protected:
    QString Cell(int row, int col) const { return window->Grid()->GetItemText(row, col); }

    // The new folder "out" of the home folder, which the folder chooser is answered with from
    // then on.
    std::string ExportFolder() {
        const std::string folder = home.Path() + "/out";
        std::filesystem::create_directory(folder);
        exportChoice_.emplace(QString::fromStdString(folder));
        return folder;
    }
    // The names in `folder`, sorted.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::optional<FolderChoice> exportChoice_;
};

// Answers every save-file dialog with `path` and records the request.
class SaveChoice {
public:
    explicit SaveChoice(std::optional<QString> path)
        : previous_(uikit::SetFileDialogHook([this, path](const uikit::FileDialogRequest& r) {
              requests.push_back(r);
              return path;
          })) {}
    ~SaveChoice() { uikit::SetFileDialogHook(previous_); }
    std::vector<uikit::FileDialogRequest> requests;

private:
    uikit::FileDialogHook previous_;
};

} // namespace

TEST_F(MainDialogTest, PollingKeyShowsItsStatusAndMaskedCode) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Tallivon");
    EXPECT_EQ(window->StatusPane(CHJMainDialog::kPaneType)->text(), "Tallivon @ COM5");
    EXPECT_EQ(window->StatusPane(CHJMainDialog::kPaneDate)->text(), "Date: 14/3/2012");
    EXPECT_EQ(window->StatusPane(CHJMainDialog::kPaneConnection)->text(), "Ping: OK");
    EXPECT_EQ(window->Bar()->palette().color(QPalette::Window), QColor(190, 190, 190));
    EXPECT_EQ(window->SerialEdit()->text(), "3000123");
    EXPECT_FALSE(window->SerialEdit()->isEnabled());
    EXPECT_EQ(window->OperatorEdit()->text(), "0");
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window->OperatorEdit()->isEnabled());
    // No audits yet: both exports off, the grid only its header.
    EXPECT_FALSE(window->Button(kIdExportAudit)->isEnabled());
    EXPECT_FALSE(window->Button(kIdExportAll)->isEnabled());
    EXPECT_EQ(window->Grid()->GetRowCount(), 1);
    EXPECT_EQ(window->Grid()->GetItemText(0, 1), "Machine Serial");
    EXPECT_TRUE(window->Button(kIdOk)->isHidden());
    EXPECT_TRUE(window->Group(kIdKeyCodeGroup)->isHidden());
    const CSxGroupBox* audit = window->Group(kIdAuditGroup);
    EXPECT_EQ(audit->Caption(), "Audit Data");
    EXPECT_EQ(audit->LineWidth(), 2);
    EXPECT_TRUE(audit->CaptionFont().bold());
    uikit::test::SaveScreenshot(window, "datakey_window_polling");
    // Every control lies above the status bar.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != window->Bar() && control->isVisible()) {
            EXPECT_LE(control->geometry().bottom(), window->Bar()->geometry().top())
                << control->metaObject()->className();
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());

    // Enter and Escape close nothing.
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    Close();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(MainDialogTest, KeyPulledOutTurnsRedAndBackGrey) {
    Open();
    key.SetPresent(false);
    ASSERT_TRUE(WaitFor([&] {
        return window->StatusPane(CHJMainDialog::kPaneConnection)->text() == "Ping: KO!!!";
    }));
    EXPECT_EQ(window->Bar()->palette().color(QPalette::Window), QColor(255, 0, 0));
    for (const int id : {kIdWriteSettings, kIdDownloadAudit, kIdResetKey, kIdConfiguration}) {
        EXPECT_FALSE(window->Button(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(window->OperatorEdit()->isEnabled());
    EXPECT_TRUE(window->Button(kIdCancel)->isEnabled()); // the window can always be closed
    uikit::test::SaveScreenshot(window, "datakey_window_key_absent");

    // Back with other values: the next poll shows them and enables everything again.
    key.SetKeyInfo(777, kOperator, PackKeyDate(1, 12, 2013), 7);
    key.SetPresent(true);
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdDownloadAudit)->isEnabled(); }));
    EXPECT_EQ(window->StatusPane(CHJMainDialog::kPaneConnection)->text(), "Ping: OK");
    EXPECT_EQ(window->Bar()->palette().color(QPalette::Window), QColor(190, 190, 190));
    EXPECT_EQ(window->SerialEdit()->text(), "777");
    EXPECT_EQ(window->StatusPane(CHJMainDialog::kPaneDate)->text(), "Date: 1/12/2013");
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(MainDialogTest, CancelWhileTheKeyIsAwayClosesTheWindow) {
    Open();
    key.SetPresent(false);
    ASSERT_TRUE(WaitFor([&] { return !window->Button(kIdDownloadAudit)->isEnabled(); }));
    Close();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(MainDialogTest, UntouchedMaskedCodeWritesTheKeysOwnCode) {
    Open();
    Command(kIdWriteSettings);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Tallivon settings changed"}));
    EXPECT_EQ(key.SettingsWrites(), 1);
    EXPECT_EQ(OperatorOnKey(key), kOperator);
    // The next poll enables the controls again, the code still masked.
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWriteSettings)->isEnabled(); }));
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(MainDialogTest, TypingTheKeysCodeRevealsItAndANewCodeIsWritten) {
    Open();
    TypeOperator("1234");
    EXPECT_FALSE(window->OperatorRevealed());
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
    TypeOperator("4321");
    EXPECT_TRUE(window->OperatorRevealed());
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Normal);

    TypeOperator("77");
    Command(kIdWriteSettings);
    EXPECT_EQ(OperatorOnKey(key), 77);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Tallivon settings changed"}));
}

// A refused write says it was not done; one whose answer was lost says it may have been.
TEST_F(MainDialogTest, FailedWriteSaysSo) {
    const struct {
        const char* name;
        devsim::DataKeyFault fault;
        bool written;
        QString said;
    } cases[] = {
        {"refused", devsim::DataKeyFault::Refuse, false, "Tallivon settings could not be written!"},
        {"answer lost", devsim::DataKeyFault::AnswerLost, true,
         "The key did not confirm the Tallivon settings: they may have been written all the "
         "same."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key.ClearFaults();
        Open();
        boxes.Clear();
        const int writesBefore = key.SettingsWrites();
        key.SpareKeyInfoFromFaults(true); // the key is found: its write fails
        key.InjectFault(c.fault, devsim::DataKeySim::kAlways);
        Command(kIdWriteSettings);
        EXPECT_EQ(boxes.Texts(), (std::vector<QString>{c.said}));
        EXPECT_EQ(key.SettingsWrites() > writesBefore, c.written);
        EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
        Close();
    }
}

// A field outside its range is refused where it was typed: the key is not written and no
// success is said.
TEST_F(MainDialogTest, AnOutOfRangeOperatorCodeWritesNothing) {
    Open();
    TypeOperator("70000");
    ASSERT_TRUE(WaitFor([&] {
        if (window->IdleToken().IsFree()) {
            window->Button(kIdWriteSettings)->click();
        }
        return !boxes.Texts().empty();
    }));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Enter an integer between 0 and 65535."}));
    EXPECT_FALSE(window->CommandRunning());
    // A poll goes by without a write: the key keeps its code, the field what was typed.
    ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
    window->IdleToken().Release();
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
    EXPECT_EQ(key.SettingsWrites(), 0);
    EXPECT_EQ(OperatorOnKey(key), kOperator);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(window->OperatorEdit()->text(), "70000");
    EXPECT_TRUE(window->Button(kIdWriteSettings)->isEnabled());
    uikit::test::SaveScreenshot(window, "datakey_window_operator_refused");

    // Typed again within the range, it is written.
    boxes.Clear();
    TypeOperator("65535");
    Command(kIdWriteSettings);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Tallivon settings changed"}));
    EXPECT_EQ(OperatorOnKey(key), 65535);
}

TEST_F(MainDialogTest, DownloadListsTheAuditsSortedAndOpensTheirReport) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    testsupport::WriteWholeFile(home.Path() + "/AuditReportTemplate.html",
                                testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE));
    Open();
    std::vector<std::string> opened;
    window->openReport = [&](const std::string& path) { opened.push_back(path); };
    Command(kIdDownloadAudit);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(window->Progress()->text().isEmpty());
    ASSERT_EQ(window->RecordCount(), 3u);
    ASSERT_EQ(window->Grid()->GetRowCount(), 4);
    EXPECT_EQ(Cell(1, 0), " 2-11-2012   3:04:05");
    EXPECT_EQ(Cell(1, 1), "3000000000"); // unsigned
    EXPECT_EQ(Cell(1, 2), "20");
    EXPECT_TRUE(window->Button(kIdExportAudit)->isEnabled());
    EXPECT_TRUE(window->Button(kIdExportAll)->isEnabled());
    uikit::test::SaveScreenshot(window, "datakey_window_audits");

    window->Grid()->SortItems(0, true); // by the audit moment, not the text
    EXPECT_EQ((std::vector<QString>{Cell(1, 2), Cell(2, 2), Cell(3, 2)}),
              (std::vector<QString>{"100", "20", "3"}));
    window->Grid()->SortItems(2, true); // numerically
    EXPECT_EQ((std::vector<QString>{Cell(1, 2), Cell(2, 2), Cell(3, 2)}),
              (std::vector<QString>{"3", "20", "100"}));
    window->Grid()->SortItems(1, false);
    EXPECT_EQ((std::vector<QString>{Cell(1, 1), Cell(2, 1), Cell(3, 1)}),
              (std::vector<QString>{"3000000000", "45", "9"}));

    // A double click on the second row's serial opens that row's record's report.
    const QRect at = window->Grid()->GetCellRect(2, 2);
    QTest::mouseDClick(window->Grid()->viewport(), Qt::LeftButton, {}, at.center());
    ASSERT_EQ(opened.size(), 1u);
    const std::string report = testsupport::ReadWholeFile(opened[0]);
    EXPECT_NE(report.find("45"), std::string::npos);
    EXPECT_EQ(opened[0], home.Path() + "/AuditReportTemplate.htm");
    // The header row is no audit: a double click there opens nothing.
    const QRect header = window->Grid()->visualRect(window->Grid()->model()->index(0, 1));
    QTest::mouseDClick(window->Grid()->horizontalHeader(), Qt::LeftButton, {}, header.center());
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MainDialogTest, DownloadShowsItsProgressAndAFailedOneKeepsTheGrid) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    Command(kIdDownloadAudit);
    ASSERT_EQ(window->Grid()->GetRowCount(), 4);

    // Slow bytes: the window keeps painting and shows what it does meanwhile.
    key.SetByteGap(1);
    key.SpareKeyInfoFromFaults(true); // the key is found: its audits do not come
    key.InjectFault(devsim::DataKeyFault::BadPacket, devsim::DataKeySim::kAlways);
    QString shown;
    ASSERT_TRUE(WaitFor([&] {
        if (!window->CommandRunning() && window->IdleToken().IsFree()) {
            window->Button(kIdDownloadAudit)->click();
        }
        shown = window->Progress()->text();
        return window->CommandRunning() && !shown.isEmpty();
    }));
    EXPECT_EQ(shown, "Downloading Audit data, please wait");
    // The text is whole, beside Write Settings and not under it.
    const QLabel* progress = window->Progress();
    EXPECT_LE(QFontMetrics(progress->font()).horizontalAdvance(shown), progress->width());
    EXPECT_FALSE(progress->geometry().intersects(window->Button(kIdWriteSettings)->geometry()));
    uikit::test::SaveScreenshot(window, "datakey_window_downloading");
    // The grid keeps its audits until the key has answered.
    EXPECT_EQ(window->RecordCount(), 3u);
    EXPECT_EQ(window->Grid()->GetRowCount(), 4);
    EXPECT_FALSE(window->Grid()->isEnabled());
    EXPECT_TRUE(window->Button(kIdCancel)->isEnabled()) << "a close stops the download";
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Download Failed!"}));
    EXPECT_TRUE(window->Progress()->text().isEmpty());
    // A failed download keeps what was shown.
    EXPECT_EQ(window->Grid()->GetRowCount(), 4);
    EXPECT_EQ(window->RecordCount(), 3u);
}

// A key that does not answer is not a key without audits: the window says it is away, keeps
// the audits it shows, and once the key is back the next download succeeds at once.
TEST_F(MainDialogTest, SilentKeyDuringADownloadSaysSoAndTheGridKeepsItsAudits) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    Command(kIdDownloadAudit);
    ASSERT_EQ(window->Grid()->GetRowCount(), 4);
    const QString firstDate = Cell(1, 0);

    key.SetPresent(false);
    Command(kIdDownloadAudit);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"The key does not answer: no audit data were read. Check "
                                    "that it is plugged in and try again."}));
    EXPECT_EQ(window->RecordCount(), 3u);
    EXPECT_EQ(window->Grid()->GetRowCount(), 4);
    EXPECT_EQ(Cell(1, 0), firstDate);
    EXPECT_FALSE(window->Button(kIdDownloadAudit)->isEnabled());
    EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
    uikit::test::SaveScreenshot(window, "datakey_window_key_silent_during_download");

    boxes.Clear();
    key.SetAuditMemory(devsim::BuildAuditMemory({ThreeAudits()[0]}));
    key.SetPresent(true);
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdDownloadAudit)->isEnabled(); }));
    Command(kIdDownloadAudit);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(window->RecordCount(), 1u);
    EXPECT_EQ(window->Grid()->GetRowCount(), 2);
}

TEST_F(MainDialogTest, DownloadWithoutAuditsSaysSoAndLeavesTheExportsOff) {
    key.SetAuditMemory({});
    Open();
    Command(kIdDownloadAudit);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"No audit data available"}));
    EXPECT_EQ(window->Grid()->GetRowCount(), 1);
    EXPECT_FALSE(window->Button(kIdExportAudit)->isEnabled());
    EXPECT_FALSE(window->Button(kIdExportAll)->isEnabled());
    EXPECT_TRUE(window->Button(kIdDownloadAudit)->isEnabled());
}

TEST_F(MainDialogTest, CorruptBlockKeepsTheGoodOnesAndOffersTheDump) {
    std::vector<std::uint8_t> image = devsim::BuildBlock(ThreeAudits()[0], {.badCheckBytes = true});
    const std::vector<std::uint8_t> good = devsim::BuildBlock(ThreeAudits()[1]);
    image.insert(image.end(), good.begin(), good.end());
    key.SetAuditMemory(image);
    Open();
    const std::string dump = home.Path() + "/key.dmp";
    SaveChoice save(QString::fromStdString(dump));
    Command(kIdDownloadAudit);
    EXPECT_EQ(
        boxes.Texts(),
        (std::vector<QString>{"Corrupted Audit block(s) found, raw data will be saved on disk"}));
    ASSERT_EQ(save.requests.size(), 1u);
    EXPECT_EQ(save.requests[0].filter, "Tallivon Dumps (*.dmp)|*.dmp||");
    EXPECT_TRUE(save.requests[0].defaultName.startsWith("TALLIVON_3000123_DUMP_"));
    const std::string written = testsupport::ReadWholeFile(dump);
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), image);
    EXPECT_EQ(window->RecordCount(), 1u);
    EXPECT_EQ(Cell(1, 2), "3");
}

// A failed download keeps what was shown: the audits read before stay in the grid, cell by cell.
TEST_F(MainDialogTest, FailedDownloadSaysSo) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    Command(kIdDownloadAudit);
    ASSERT_EQ(window->Grid()->GetRowCount(), 4);
    const QString firstDate = Cell(1, 0);
    const QString lastCount = Cell(3, 2);
    boxes.Clear();
    key.SpareKeyInfoFromFaults(true); // the key is found: its audits do not come
    key.InjectFault(devsim::DataKeyFault::BadPacket, devsim::DataKeySim::kAlways);
    Command(kIdDownloadAudit);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Download Failed!"}));
    EXPECT_EQ(window->Grid()->GetRowCount(), 4);
    EXPECT_EQ(window->RecordCount(), 3u);
    EXPECT_EQ(Cell(1, 0), firstDate);
    EXPECT_EQ(Cell(3, 2), lastCount);
    key.ClearFaults();
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdDownloadAudit)->isEnabled(); }));
}

TEST_F(MainDialogTest, ResetKeyErasesOnlyWhenConfirmed) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    boxes.QueueAnswer(uikit::IDCANCEL);
    window->Button(kIdResetKey)->click();
    EXPECT_EQ(key.Erasures(), 0);
    EXPECT_FALSE(window->CommandRunning());

    boxes.Clear();
    Command(kIdResetKey);
    EXPECT_EQ(key.Erasures(), 1);
    EXPECT_EQ(boxes.Texts().at(0).left(40), "Warning, this command will erase ALL aud");
    EXPECT_EQ(boxes.Texts().at(1), "The audit data on the key have been erased.");
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdResetKey)->isEnabled(); }));
}

// A confirmed erase is never dropped: while the poll holds the key it waits its turn, and its
// outcome is said either way. The test holds the idle token where the poll would.
TEST_F(MainDialogTest, ConfirmedResetWaitsForThePollAndSaysItsOutcome) {
    const QString notConfirmed =
        "The key did not confirm the erase: the audit data may have been erased. Download the "
        "audit data to check.";
    struct Case {
        const char* name;
        bool keyPresent;
        bool answerLost; // the key erases, its answer is lost on the line
        bool erased;
        QString said;
    };
    const Case cases[] = {
        {"answering", true, false, true, "The audit data on the key have been erased."},
        // No key answers when the erase has its turn: nothing is sent, and the user is told.
        {"silent", false, false, false,
         "Reset Key was not carried out: the key does not answer, nothing was written. Check "
         "that key 3000123 is plugged in and try again."},
        {"answer_lost", true, true, true, notConfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key.SetPresent(true);
        key.ClearFaults();
        key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
        Open();
        Command(kIdDownloadAudit);
        ASSERT_EQ(window->RecordCount(), 3u);
        const int erasedBefore = key.Erasures();
        boxes.Clear();
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
        key.SetPresent(c.keyPresent);
        if (c.answerLost) {
            key.InjectFault(devsim::DataKeyFault::AnswerLost, devsim::DataKeySim::kAlways);
        }
        window->Button(kIdResetKey)->click(); // the question is answered OK
        EXPECT_TRUE(window->CommandRunning());
        EXPECT_FALSE(window->Button(kIdResetKey)->isEnabled());
        // A close asked meanwhile carries the erase out first.
        EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
        window->IdleToken().Release(); // the poll's cycle ends
        ASSERT_TRUE(WaitFor([&] { return boxes.Texts().size() == 2; }));
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        EXPECT_EQ(boxes.Texts().at(1), c.said);
        EXPECT_EQ(key.Erasures() > erasedBefore, c.erased);
        EXPECT_EQ(key.AuditMemory().empty(), c.erased);
        uikit::test::SaveScreenshot(window, QStringLiteral("datakey_window_reset_") + c.name);
        if (c.keyPresent) {
            // The next download lists what is on the key: nothing.
            key.ClearFaults();
            boxes.Clear();
            ASSERT_TRUE(WaitFor([&] { return window->Button(kIdDownloadAudit)->isEnabled(); }));
            Command(kIdDownloadAudit);
            EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"No audit data available"}));
            EXPECT_EQ(window->RecordCount(), 0u);
        } else {
            EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
        }
        Close();
    }
}

// A window closed while a command's outcome is on the screen takes nothing up again once the
// message is answered: its controls stay grey until it goes.
TEST_F(MainDialogTest, AWindowClosedWhileACommandsMessageIsUpStaysGrey) {
    const struct {
        const char* name;
        int button;
        QString closeOn;
    } cases[] = {
        {"download", kIdDownloadAudit, "No audit data available"},
        {"write", kIdWriteSettings, "Tallivon settings changed"},
        {"reset", kIdResetKey, "The audit data on the key have been erased."},
    };
    key.SetAuditMemory({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        std::vector<int> enabledAfterward;
        bool checked = false;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                if (r.text == c.closeOn) {
                    window->CloseWindow();
                    // Runs once the command's continuation has returned to the event loop.
                    QTimer::singleShot(0, &frame, [&] {
                        for (const int id : {kIdWriteSettings, kIdDownloadAudit, kIdResetKey,
                                             kIdConfiguration, kIdCancel}) {
                            if (window && window->Button(id)->isEnabled()) {
                                enabledAfterward.push_back(id);
                            }
                        }
                        checked = true;
                    });
                }
                return uikit::IDOK;
            });
        ASSERT_TRUE(WaitFor([&] {
            if (window->IdleToken().IsFree() && !window->CommandRunning()) {
                window->Button(c.button)->click();
            }
            return window->CommandRunning() || checked;
        }));
        ASSERT_TRUE(WaitFor([&] { return checked; }));
        uikit::SetMessageBoxHook(previous);
        EXPECT_EQ(enabledAfterward, std::vector<int>{});
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    }
    EXPECT_EQ(released.calls, 3);
}

// The user has confirmed the erase, and the window is closed while the erase still waits for
// the poll to give the key up: the close waits for it as for a write in flight, the key is
// erased, the outcome is said, and then the window goes. The test holds the idle token where
// the poll would.
TEST_F(MainDialogTest, AResetConfirmedBeforeTheCloseIsCarriedOutBeforeTheWindowGoes) {
    enum class Route { CloseBox, HostCloseWindows };
    for (const Route route : {Route::CloseBox, Route::HostCloseWindows}) {
        SCOPED_TRACE(route == Route::CloseBox ? "close box" : "Close Window(s)");
        key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
        Open();
        const int erasedBefore = key.Erasures();
        const int releasedBefore = released.calls;
        boxes.Clear();
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
        window->Button(kIdResetKey)->click(); // the question is answered OK
        ASSERT_TRUE(window->CommandRunning());
        if (route == Route::CloseBox) {
            window->SubWindow()->close();
        } else {
            EXPECT_TRUE(window->RequestClose());
        }
        ASSERT_TRUE(window->IsClosing());
        // Greyed, it says why it is still there.
        EXPECT_EQ(window->Bar()->currentMessage(), "Please wait...");
        uikit::test::SaveScreenshot(window, QStringLiteral("datakey_window_close_before_reset"));
        window->IdleToken().Release(); // the poll's cycle ends
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(key.Erasures() - erasedBefore, 1);
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts().at(1), "The audit data on the key have been erased.");
        EXPECT_EQ(released.calls - releasedBefore, 1);
    }
}

TEST_F(MainDialogTest, ExportsGoToTheChosenFolder) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    Command(kIdDownloadAudit);

    // No row chosen: the message, no chooser.
    FolderChoice choice(QString::fromStdString(home.Path() + "/out/2012"));
    window->Button(kIdExportAudit)->click();
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Select and audit report to export"}));
    EXPECT_EQ(choice.shown, 0);

    // Export All into a folder that does not exist: asked once, created, three files.
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    window->Button(kIdExportAll)->click();
    EXPECT_EQ(choice.shown, 1);
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_TRUE(boxes.Texts()[0].contains("does not exist"));
    EXPECT_EQ(boxes.Texts()[1], "EVA-DTS file generated, please remember to erase all audit data "
                                "before collecting more.");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.Path() + "/out/2012")) {
        EXPECT_EQ(entry.path().extension(), ".txt");
        ++files;
    }
    EXPECT_EQ(files, 3u);

    // One row: its own record, also after sorting.
    window->Grid()->SortItems(2, true);
    window->Grid()->SetFocusCell(1, 0);
    FolderChoice single(QString::fromStdString(home.Path() + "/one"));
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    window->Button(kIdExportAudit)->click();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.Path() + "/one")) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("Tolvane_3_9_", 0), 0u) << names[0];
}

// Two audits of one machine within one second have one name: Export All writes a file for
// each before it says that the files were generated.
TEST_F(MainDialogTest, ExportAllWritesAFileForEachAuditOfOneName) {
    const devsim::KeyDate second = {5, 4, 3, 2, 11, 12};
    key.SetAuditMemory(devsim::BuildAuditMemory(
        {Audit(20, 45, second), Audit(20, 45, second), Audit(3, 9, second)}));
    Open();
    Command(kIdDownloadAudit);
    const std::string folder = ExportFolder();
    window->Button(kIdExportAll)->click();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"EVA-DTS file generated, please remember to "
                                    "erase all audit data before collecting more."}));
    const std::vector<std::string> names = Names(folder);
    const std::string first = "Tolvane_20_45_AuditReport_ 2-11-2012_ 3. 4. 5";
    EXPECT_EQ(names, (std::vector<std::string>{first + ".txt", first + "_2.txt",
                                               "Tolvane_3_9_AuditReport_ 2-11-2012_ 3. 4. 5.txt"}));
}

TEST_F(MainDialogTest, ExportThatCannotBeWrittenNamesTheFile) {
    key.SetAuditMemory(devsim::BuildAuditMemory({ThreeAudits()[0]}));
    Open();
    Command(kIdDownloadAudit);
    const std::string folder = home.Path() + "/out";
    FolderChoice choice(QString::fromStdString(folder));
    boxes.QueueAnswer(uikit::IDYES);
    window->Button(kIdExportAll)->click();
    // A folder in the place of the file: the next export cannot replace it.
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        name = entry.path().filename().string();
        std::filesystem::remove(entry.path());
        std::filesystem::create_directory(entry.path());
    }
    ASSERT_FALSE(name.empty());
    boxes.Clear();
    window->Button(kIdExportAll)->click();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].startsWith("The EVA-DTS file could not be written:"));
    EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromStdString(name))) << name;
}

// Export All tries every audit whatever an earlier one met, and names each one whose file it
// could not write: a folder in the place of the file of the second audit of the list, then of
// the first and the last. The others are written; no box invites the user to erase the key.
TEST_F(MainDialogTest, ExportAllWritesEveryAuditItCanAndNamesEachOneItCouldNot) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    Command(kIdDownloadAudit);
    const std::string folder = ExportFolder();
    window->Button(kIdExportAll)->click();
    const std::vector<std::string> names = Names(folder);
    ASSERT_EQ(names.size(), 3u);
    // The list's order: the serials of ThreeAudits().
    const auto nameOf = [&](const std::string& serialAndMachine) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return n.rfind("Tolvane_" + serialAndMachine + "_", 0) == 0;
        });
        return it == names.end() ? std::string() : *it;
    };
    const std::vector<std::string> inOrder = {nameOf("20_3000000000"), nameOf("3_9"),
                                              nameOf("100_45")};
    const struct { std::vector<std::size_t> blocked; } cases[] = {{{1}}, {{0, 2}}};
    for (const auto& c : cases) {
        for (const std::string& name : inOrder) {
            ASSERT_FALSE(name.empty());
            std::filesystem::remove(folder + "/" + name);
        }
        for (const std::size_t i : c.blocked) {
            std::filesystem::create_directory(folder + "/" + inOrder[i]);
        }
        boxes.Clear();
        window->Button(kIdExportAll)->click();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        const QString box = boxes.Texts()[0];
        EXPECT_TRUE(box.startsWith(
            QStringLiteral("%1 of the 3 audits were not exported").arg(c.blocked.size())))
            << box.toStdString();
        EXPECT_EQ(box.count(QStringLiteral("Tolvane_")), static_cast<int>(c.blocked.size()));
        for (std::size_t i = 0; i < inOrder.size(); ++i) {
            const bool blocked = std::count(c.blocked.begin(), c.blocked.end(), i) != 0;
            EXPECT_EQ(box.contains(QString::fromStdString(inOrder[i])), blocked) << inOrder[i];
            EXPECT_EQ(std::filesystem::is_regular_file(folder + "/" + inOrder[i]), !blocked)
                << inOrder[i];
        }
    }
    uikit::test::SaveScreenshot(window, QStringLiteral("datakey_window_export_all_named"));
}

TEST_F(MainDialogTest, SilentKeyAtTheStartClosesTheWindowAndReleasesOnce) {
    key.SetPresent(false);
    Open(false);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error reading from device!"}));
    EXPECT_EQ(released.calls, 1);
}

TEST(AuditGrid, OnlyAuditCellsOfAGridWithACallbackCallBack) {
    uikit::test::ApplicationScope app;
    CGridCtrlDblClick grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetCellType<CGridCellDblClick>(1, 0)->SetText("a");
    grid.SetCellType<CGridCellDblClick>(1, 1)->SetText("b");
    grid.SetItemText(2, 0, "plain");
    grid.resize(300, 200);
    grid.show();
    auto click = [&](int row, int col) {
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                           grid.GetCellRect(row, col).center());
    };
    click(1, 1); // no callback yet: nothing to call, nothing happens

    std::vector<std::pair<int, int>> calls;
    grid.userData = &calls;
    grid.callback = [](void* data, int row, int col) {
        static_cast<std::vector<std::pair<int, int>>*>(data)->emplace_back(row, col);
    };
    click(1, 1);
    click(1, 0);
    click(2, 0); // a plain cell
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
}

TEST_F(MainDialogTest, HostClosingTheAreaStopsTheWorkerAndReleasesOnce) {
    Open();
    key.SetPresent(false); // the worker is likely inside a long, failing cycle
    ASSERT_TRUE(key.WaitHostFrames(1, 5000));
    delete frame.centralWidget(); // the host's exit: the MDI area and its windows go
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(released.calls, 1);
    // The port was given back: it opens again at once.
    CRS232Handler port;
    ConfigureKeyPort(port, 4);
    ASSERT_TRUE(port.Reserve());
    EXPECT_TRUE(port.Open());
    port.Release();
}

// The host's "Close Window(s)" while the window works on the key: a download is stopped at its
// next exchange, a settings write runs to its end first; either way the window goes and gives
// the connection back once.
TEST_F(MainDialogTest, HostClosingDuringACommandStopsAReadAndLetsAWriteEnd) {
    const struct {
        const char* name;
        int button;
    } cases[] = {{"download", kIdDownloadAudit}, {"write", kIdWriteSettings}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        released.calls = 0;
        key.SetByteGap(0);
        key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
        const int writesBefore = key.SettingsWrites();
        Open();
        key.SetByteGap(2); // every reply trickles in
        ASSERT_TRUE(WaitFor([&] {
            if (!window->CommandRunning() && window->IdleToken().IsFree()) {
                window->Button(c.button)->click();
            }
            return window->CommandRunning();
        }));
        EXPECT_TRUE(window->RequestClose());
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(released.calls, 1);
        if (c.button == kIdWriteSettings) {
            EXPECT_EQ(key.SettingsWrites(), writesBefore + 1);
        }
    }
}

namespace {

// The erase is confirmed and the window closed while it waits for the poll, and the key has
// gone meanwhile and never answers again: the window still goes, having said that no key
// answered and nothing was sent, and gives the connection back once.
TEST_F(MainDialogTest, AResetConfirmedBeforeTheCloseOnAKeyThatNeverAnswersSaysSoAndTheWindowGoes) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    const int erasedBefore = key.Erasures();
    const int releasedBefore = released.calls;
    boxes.Clear();
    ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
    window->Button(kIdResetKey)->click(); // the question is answered OK
    ASSERT_TRUE(window->CommandRunning());
    key.SetPresent(false);
    EXPECT_TRUE(window->RequestClose());
    ASSERT_TRUE(window->IsClosing());
    window->IdleToken().Release(); // the poll's cycle ends
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(key.Erasures(), erasedBefore);
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts().at(1),
              "Reset Key was not carried out: the key does not answer, nothing was written. "
              "Check that key 3000123 is plugged in and try again.");
    EXPECT_EQ(released.calls - releasedBefore, 1);
}

} // namespace

namespace {

// The erase is on the line, its answer lost, when the host closes the window: the erase runs to
// its end and the window says that it was not confirmed before it goes (the key did erase).
TEST_F(MainDialogTest, AnEraseOnTheLineWhenTheHostClosesTheWindowSaysItsOutcomeBeforeItGoes) {
    key.SetAuditMemory(devsim::BuildAuditMemory(ThreeAudits()));
    Open();
    const int erasedBefore = key.Erasures();
    boxes.Clear();
    ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
    key.InjectFault(devsim::DataKeyFault::AnswerLost, devsim::DataKeySim::kAlways);
    window->Button(kIdResetKey)->click(); // the question is answered OK
    window->IdleToken().Release();
    // The key has erased; the window waits for an answer that never comes.
    ASSERT_TRUE(WaitFor([&] { return key.Erasures() > erasedBefore; }));
    EXPECT_TRUE(window->RequestClose());
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    ASSERT_EQ(boxes.Texts().size(), 2u) << "the erase's outcome was never said";
    EXPECT_EQ(boxes.Texts().at(1),
              "The key did not confirm the erase: the audit data may have been erased. Download "
              "the audit data to check.");
}

} // namespace
