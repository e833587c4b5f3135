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
#include "ui/ModePage.h"
#include "uikit/file_dialog.h"
#include "uikit/framework_language.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace window_test {
namespace {

namespace ck = tolvane::config_key;

// Installs the Italian satellite for every test here; SetUp fails the test with the satellite's
// own error if it is not installed, so no check below runs against the English texts.
class ItalianTextsTest : public WindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(italian_.Installed()) << italian_.Error(); }

    // Initialised when the fixture is built, before SetUp runs, so SetUp only reads the result.
    uikit::test::ScopedSatellite italian_{tolvane::KeySystemResources(), TOLVANE_ITA};
};

// Builds a configuration-key dialog for a ModBus reader with ten price lines and ten black-list
// entries, fed from empty mode, price and validator values. It then requires the first two head
// cells of each of the five grids to carry the Italian texts; the trailing space in the first head
// is part of the expected text.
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
    // Value-initialised, so any source not set below stays null.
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

// Write M / P / V on the legacy demo reader (120 prices at two decimals) with a base value of 0.1:
// the question names, in Italian, the amounts the new decimals round; No writes nothing.
TEST_F(ItalianTextsTest, TheDecimalsQuestionNamesTheRoundedAmounts) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetIdentity(0, 2, 50, 0x3E6F);
    sim.SeedDemo();
    // The program speaks its satellite's language in the framework's texts too (the count of
    // the amounts not named comes from there).
    struct ItalianFramework {
        // The language is set on construction and cleared with an empty name on destruction, so it
        // holds for the rest of this test, including when a failed ASSERT returns early.
        ItalianFramework() { uikit::SetFrameworkLanguage("it_IT"); }
        ~ItalianFramework() { uikit::SetFrameworkLanguage(""); }
    } const framework;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    QWidget* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    // A base value of 0.1 has one decimal, so the write would move the currency from two decimals
    // to one; that is what raises the question checked below.
    qobject_cast<QLineEdit*>(uikit::FindControl(mode, tolvane::mode_page::kBaseValue))
        ->setText("0.1");
    boxes.Clear();
    // The single queued No answers the question; the checks after it expect the reader to still
    // hold base value 1 and currency record {5, 2}, so nothing was written.
    boxes.QueueAnswer(uikit::IDNO);
    WriteAllRefused(window);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Only the first five rounded amounts are named, each with its old value and its value at one
    // decimal (1.07 becomes 1.1, 0.97 becomes 1.0). The count of the rest, "e altri 28", comes
    // from the framework's Italian texts.
    EXPECT_EQ(boxes.Boxes()[0].text,
              QString::fromUtf8("Il valore base cambia i decimali della valuta da 2 a 1.\n"
                                "Questi importi non mantengono il loro valore:\n\n"
                                "Pagina Prezzi, Contanti, riga 8: 1.07 diventa 1.1\n"
                                "Pagina Prezzi, Chiave, riga 8: 0.97 diventa 1.0\n"
                                "Pagina Prezzi, Contanti, riga 15: 1.14 diventa 1.1\n"
                                "Pagina Prezzi, Chiave, riga 15: 1.04 diventa 1.0\n"
                                "Pagina Prezzi, Contanti, riga 22: 1.21 diventa 1.2\n"
                                "e altri 28\n\n"
                                "I contatori di audit del lettore mantengono le loro unit\u00e0: "
                                "un importo contato come 1.00 si legger\u00e0 10.0.\n\n"
                                "Scrivere con 1 decimali?"));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), 1);
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency), (std::vector<std::uint8_t>{5, 2}));
    // The recorded text is shown in a real warning box only to save a screenshot of it; the
    // recorded request itself never displays anything.
    QMessageBox shown(QMessageBox::Warning, QString(), boxes.Boxes()[0].text,
                      QMessageBox::Yes | QMessageBox::No, window);
    shown.show();
    uikit::test::SaveScreenshot(&shown, "keysystem_italian_decimals_question");
}

// For each of the three settings-file filters, both the load and the save dialog must ask with the
// Italian filter. The hook records the filter and returns no file, so both calls report that
// nothing was chosen.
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
    // The hook is put back by hand; EXPECT failures do not return early, so this line is reached.
    uikit::SetFileDialogHook(previous);
}

// Fills the report template with sample figures, looking up each label through the satellite. The
// Italian strings must be present and the English ones absent, so a label left in English fails
// the test.
TEST_F(ItalianTextsTest, TheAuditReportHasItalianTitleAndLabels) {
    tolvane::AuditExportContext context = audit_export_test::SampleContext();
    // Routing text ids through tolvane::Text makes the report take the installed satellite's
    // strings.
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
