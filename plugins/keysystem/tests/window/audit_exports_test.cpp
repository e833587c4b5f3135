// The detailed accounting window's two exports in a real key-system window against the legacy
// reader simulator, offscreen: "EVA DTS" through the save-file dialog's hook (Cancel writes
// nothing; the proposed name accepted writes the file and says so), and "HTML" filling the
// shipped template and handing the report to a recording opener; a missing template and an
// opener that cannot start are said.
#include "test_pages.h"
#include "window_fixture.h"

#include "model/AuditModel.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/AuditDetailDialog.h"
#include "ui/AuditPage.h"
#include "ui/TLNReaderTabDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QPushButton>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_AuditDialog;
using tolvane::CTLNReaderTabDialog_AuditDialog_DetailDialog;
namespace ad = tolvane::audit_detail;

// Answers every save-file dialog with `answer` (nothing: Cancel) and keeps the requests.
class SaveDialogAnswers {
public:
    SaveDialogAnswers() {
        previous_ = uikit::SetFileDialogHook([this](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            return answer ? std::optional<QString>(answer(r)) : std::nullopt;
        });
    }
    ~SaveDialogAnswers() { uikit::SetFileDialogHook(previous_); }

    std::function<QString(const uikit::FileDialogRequest&)> answer;
    std::vector<uikit::FileDialogRequest> requests;

private:
    uikit::FileDialogHook previous_;
};

class AuditExportsTest : public WindowTest {
protected:
    void SetUp() override {
        // An opener that writes down the one argument it was given.
        opener = dir.File("opener.sh");
        testsupport::WriteWholeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.got\"\n");
        ::chmod(opener.c_str(), 0755);
        settings.reportTemplate = dir.File("AuditReportTemplate.html");
        testsupport::WriteWholeFile(settings.reportTemplate,
                                    testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE));
    }

    // Opens the window on a legacy reader with serial 4294967295 and machine serial 789, and
    // runs `check` on its detailed accounting window once that has read the reader.
    void WithDetailWindow(
        const std::function<void(CTLNReaderTabDialog_AuditDialog_DetailDialog&)>& check) {
        SeedLegacyReader(sim);
        sim.SetRecord(tolvane::legacy_cmd::kReadSerial, {0xFF, 0xFF, 0xFF, 0xFF});
        sim.SetRecord(tolvane::legacy_cmd::kReadMachineSerial, {0x00, 0x00, 0x03, 0x15});
        sim.SetEntryWord(tolvane::legacy_cmd::kReadCoinValue, 0, 50);
        sim.SetEntryWord(tolvane::legacy_cmd::kReadCoinCounter, 0, 3);
        auto* page = OpenOnPage<CTLNReaderTabDialog_AuditDialog>(tolvane::kDeviceLegacy,
                                                                 tolvane::PageSlot::Audit);
        ASSERT_NE(page, nullptr);
        CTolvaneNewDialog* window = page->Window();
        window->SetPluginSettings(&settings);
        // The legacy reader's long read can fail on a loaded machine (the simulator answers
        // after the reply window): a failed read offers no exports, so the window is opened
        // again until a read has succeeded; the exports are checked on that one.
        constexpr int kAttempts = 5;
        bool checked = false;
        for (int attempt = 0; attempt < kAttempts && !checked; ++attempt) {
            bool ended = false;
            WhenDialogShows<CTLNReaderTabDialog_AuditDialog_DetailDialog>([&](auto& detail) {
                EXPECT_TRUE(WaitFor([&] { return detail.OperationsDone() >= 1; }, 30000));
                if (Button(detail, ad::kEvaDts)->isEnabled()) {
                    boxes.Clear();
                    detail.SetReportOpener(opener);
                    check(detail);
                    checked = true;
                }
                ended = true;
                detail.reject();
            });
            ASSERT_TRUE(ClickWhenEnabled(page->Button(tolvane::audit_page::kDetails)));
            ASSERT_TRUE(WaitFor(
                [&] { return ended && window->StatusTextLabel()->text().isEmpty(); }, 40000));
            boxes.Clear();
        }
        ASSERT_TRUE(checked) << "no Details read succeeded in " << kAttempts << " attempts";
    }
    // The ".txt" files in the test's folder.
    std::vector<std::string> TextFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().extension() == ".txt") {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    static QPushButton* Button(QWidget& detail, int id) {
        return qobject_cast<QPushButton*>(uikit::FindControl(&detail, id));
    }

    testsupport::TempDir dir;
    std::string opener;
    TestSettings settings;
    devsim::LegacyReaderSim sim{ports, "COM1"};
};

TEST_F(AuditExportsTest, EvaDtsCancelWritesNothingAndTheProposedNameWritesTheFile) {
    SaveDialogAnswers dialogs;
    WithDetailWindow([&](CTLNReaderTabDialog_AuditDialog_DetailDialog& detail) {
        ASSERT_TRUE(Button(detail, ad::kEvaDts)->isEnabled());
        ASSERT_TRUE(Button(detail, ad::kHtml)->isEnabled());
        QApplication::processEvents();
        uikit::test::SaveScreenshot(&detail, "keysystem_audit_detail_exports");

        Button(detail, ad::kEvaDts)->click(); // Cancel
        ASSERT_EQ(dialogs.requests.size(), 1u);
        const uikit::FileDialogRequest& r = dialogs.requests[0];
        EXPECT_EQ(r.kind, uikit::FileDialogKind::Save);
        EXPECT_EQ(r.title, "Save file as...");
        EXPECT_EQ(r.filter, "Tolvane EVA-DTS Audit files (*.txt)|*.txt||");
        EXPECT_EQ(r.defaultExtension, "txt");
        EXPECT_TRUE(r.confirmOverwrite);
        EXPECT_TRUE(r.defaultName.startsWith("Tolvane 4294967295_789 AuditReport "))
            << r.defaultName.toStdString();
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(TextFiles(), std::vector<std::string>{});

        // Accepting the proposed name: the dialog adds the extension.
        dialogs.answer = [&](const uikit::FileDialogRequest& req) {
            return QString::fromStdString(dir.Path()) + "/" + req.defaultName + "." +
                   req.defaultExtension;
        };
        Button(detail, ad::kEvaDts)->click();
        ASSERT_EQ(dialogs.requests.size(), 2u);
        const std::string path = dir.File(dialogs.requests[1].defaultName.toStdString() + ".txt");
        const std::string file = testsupport::ReadWholeFile(path);
        EXPECT_EQ(file.rfind("DXS*VLM*VA*V0/6*1\r\nST*001*0001\r\n"
                             "ID1*VLM4294967295*Tolvane**",
                             0),
                  0u)
            << file.substr(0, 200);
        EXPECT_NE(file.find("*4294967295*789\r\n"), std::string::npos);
        EXPECT_NE(file.find("CA11*50*3*******\r\n"), std::string::npos);
        EXPECT_NE(file.find("*PanTegra*"), std::string::npos);
        EXPECT_EQ(file.substr(file.size() - 9), "DXE*1*1\r\n");
        EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"EVA-DTS file generated."}));
        EXPECT_EQ(TextFiles(), std::vector<std::string>{path});
    });
}

TEST_F(AuditExportsTest, HtmlFillsTheTemplateAndHandsTheReportToTheOpener) {
    WithDetailWindow([&](CTLNReaderTabDialog_AuditDialog_DetailDialog& detail) {
        Button(detail, ad::kHtml)->click();
        const std::string report = dir.File("AuditReportTemplate.htm");
        const std::string got = opener + ".got";
        EXPECT_TRUE(WaitFor([&] { return testsupport::ReadWholeFile(got) == report; }))
            << testsupport::ReadWholeFile(got);
        const std::string html = testsupport::ReadWholeFile(report);
        EXPECT_EQ(html.find("RID_"), std::string::npos);
        EXPECT_NE(html.find("<td>Serial Number:</td> <td>4294967295</td>"), std::string::npos);
        EXPECT_TRUE(boxes.Texts().empty());

        // An opener that cannot be started: the report is there, and the message says so.
        detail.SetReportOpener(dir.File("no-such-opener"));
        Button(detail, ad::kHtml)->click();
        ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(
            boxes.Texts()[0].startsWith("The report was written, but it could not be opened:\n" +
                                        QString::fromStdString(report)));

        // No template: said, and nothing is written or opened.
        boxes.Clear();
        std::filesystem::remove(report);
        std::filesystem::remove(got);
        settings.reportTemplate = dir.File("missing/AuditReportTemplate.html");
        detail.SetReportOpener(opener);
        Button(detail, ad::kHtml)->click();
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<QString>{"Report template file is missing or damaged!"}));
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_FALSE(std::filesystem::exists(got));
        EXPECT_FALSE(std::filesystem::exists(dir.File("missing/AuditReportTemplate.htm")));
    });
}

} // namespace
} // namespace window_test
