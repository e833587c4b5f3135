// The data-key plug-in under its Italian satellite: the folder chooser's buttons, the raw dump's
// filter and the HTML audit report's title and labels come from the satellite.
#include <gtest/gtest.h>

#include <QPushButton>

#include "files/AuditReport.h"
#include "record_builder.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/PathDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"

namespace tallivon::test {
namespace {

// Fixture that installs the Italian satellite over the plug-in's resources for each test, after
// the application scope and temporary home are built.
class ItalianTextsTest : public ::testing::Test {
protected:
    // Fails the test at once, with the satellite's error, if the Italian texts could not be
    // installed, so no English text passes unnoticed.
    void SetUp() override { ASSERT_TRUE(italian_.Installed()) << italian_.Error(); }

    uikit::test::ApplicationScope app;
    testsupport::TempDir home;
    uikit::test::ScopedSatellite italian_{TallivonResources(), TALLIVON_ITA};
};

TEST_F(ItalianTextsTest, FolderChooserButtonsAndDumpFilterAreTranslated) {
    // Title and prompt come from the text table, so both follow the installed satellite.
    CPathDialog dialog(nullptr, Text(kIdsSelectDirectory), Text(kIdsSelectDirectoryText),
                       QString::fromStdString(home.Path()));
    dialog.show();
    struct Case {
        int control;
        const char* italian;
    };
    for (const Case& c : {Case{uikit::IDOK, "OK"}, Case{uikit::IDCANCEL, "Annulla"}}) {
        // Buttons are found by their dialog control id; a missing one, or one that is not a push
        // button, fails with that id.
        auto* button = qobject_cast<QPushButton*>(uikit::FindControl(&dialog, c.control));
        ASSERT_NE(button, nullptr) << c.control;
        EXPECT_EQ(button->text(), c.italian) << c.control;
    }
    EXPECT_EQ(dialog.windowTitle(), "Seleziona cartella");
    uikit::test::SaveScreenshot(&dialog, "datakey_italian_folder_chooser");
    EXPECT_EQ(Text(kIdsDumpFilter), "Dump Tallivon (*.dmp)|*.dmp||");
}

TEST_F(ItalianTextsTest, TheAuditReportHasItalianTitleAndLabels) {
    std::string report = testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE);
    // An empty template would make every absent-English check below pass trivially.
    ASSERT_FALSE(report.empty());
    // The report is filled in place, each label looked up through TextUtf8 and so through the
    // satellite.
    FillAuditReport(
        RecordOf(devsim::SampleAudit(1, 1)), 1001, [](std::uint32_t id) { return TextUtf8(id); },
        report);
    for (const char* italian : {"<title>Report di audit</title>", "Data audit", "Operatore",
                                "Chiavi manutenzione", "Totale per prodotti"}) {
        EXPECT_NE(report.find(italian), std::string::npos) << italian;
    }
    // "Operator:" keeps its colon because plain "Operator" is part of the Italian "Operatore".
    for (const char* english : {"Audit report", "Audit date", "Operator:", "Total by products"}) {
        EXPECT_EQ(report.find(english), std::string::npos) << english;
    }
}

} // namespace
} // namespace tallivon::test
