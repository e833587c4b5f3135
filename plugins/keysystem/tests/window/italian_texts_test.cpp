// The key-system plug-in under its Italian satellite: the configuration-key grids' heads, the
// file dialogs' filters and the HTML audit report's title and labels come from the satellite.
#include "window_fixture.h"

#include "audit_export_samples.h"
#include "files/AuditReport.h"
#include "model/ConfigKeyBuilder.h"
#include "model/KeySystemTextIds.h"
#include "testsupport/Files.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"

#include <QTest>

namespace window_test {
namespace {

namespace ck = tolvane::config_key;

class ItalianTextsTest : public WindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(italian_.Installed()) << italian_.Error(); }

    uikit::test::ScopedSatellite italian_{tolvane::KeySystemResources(), TOLVANE_ITA};
};

TEST_F(ItalianTextsTest, ConfigurationKeyGridHeadsAreTranslated) {
    tolvane::ConfigKeyReader reader;
    reader.deviceKind = tolvane::kDeviceModBus;
    reader.priceLines = 10;
    reader.blackListSize = 10;
    reader.decimals = 2;
    tolvane::CModeValues mode;
    tolvane::CPriceValues price;
    tolvane::CValidatorValues validators;
    std::vector<std::uint32_t> blackList;
    tolvane::ConfigKeySources sources{};
    sources.mode = &mode;
    sources.price = &price;
    sources.validators = &validators;
    sources.blackList = &blackList;
    sources.pricePageLines = 10;
    tolvane::CTLNKeyTabDialog_ConfigurationKeyDialog dialog(host.get(), reader, sources);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int id :
         {ck::kCoinGrid, ck::kNotesGrid, ck::kBlackListGrid, ck::kCashGrid, ck::kKeysGrid}) {
        uikit::CGridCtrl* grid = dialog.Grid(id);
        ASSERT_NE(grid, nullptr) << id;
        EXPECT_EQ(grid->GetItemText(0, 0), "Canale ") << id;
        EXPECT_EQ(grid->GetItemText(0, 1), "Scegli") << id;
    }
    uikit::test::SaveScreenshot(&dialog, "keysystem_italian_config_key_dialog");
}

TEST_F(ItalianTextsTest, SettingsFileDialogsOfferTranslatedFilters) {
    struct Case {
        std::uint32_t filter;
        const char* italian;
    };
    const Case cases[] = {
        {tolvane::kIdsModeFilter, "File modo Tolvane (*.tlm)|*.tlm||"},
        {tolvane::kIdsPriceFilter, "File prezzi Tolvane (*.tlp)|*.tlp||"},
        {tolvane::kIdsValidatorFilter, "File validatori Tolvane (*.tlv)|*.tlv||"},
    };
    std::vector<QString> asked;
    const uikit::FileDialogHook previous =
        uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
            asked.push_back(r.filter);
            return std::optional<QString>();
        });
    for (const Case& c : cases) {
        asked.clear();
        EXPECT_FALSE(tolvane::AskSettingsFileToLoad(host.get(), c.filter, "x"));
        EXPECT_FALSE(tolvane::AskSettingsFileToSave(host.get(), c.filter, "x",
                                                    tolvane::kIdsModeNameExecutive));
        EXPECT_EQ(asked, (std::vector<QString>{c.italian, c.italian})) << c.filter;
    }
    uikit::SetFileDialogHook(previous);
}

TEST_F(ItalianTextsTest, TheAuditReportHasItalianTitleAndLabels) {
    tolvane::AuditExportContext context = audit_export_test::SampleContext();
    context.texts = [](std::uint32_t id) { return tolvane::Text(id).toStdString(); };
    std::string report = testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE);
    ASSERT_FALSE(report.empty());
    tolvane::FillAuditReport(report, audit_export_test::SampleFigures(), context);
    for (const char* italian :
         {"<title>Report di audit</title>", "Data audit", "Matricola macchina",
          "Totale per prodotti", "Chiavi manutenzione"}) {
        EXPECT_NE(report.find(italian), std::string::npos) << italian;
    }
    for (const char* english : {"Audit report", "Audit date", "Total by products"}) {
        EXPECT_EQ(report.find(english), std::string::npos) << english;
    }
}

} // namespace
} // namespace window_test
