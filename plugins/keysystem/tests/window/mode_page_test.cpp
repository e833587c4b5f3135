// The mode page in a real key-system window against the reader simulators, offscreen: what it
// shows and enables for each reader kind and mode, its dialogs, typed values written with
// "Write M / P / V" and read back, refused entries, and saving and loading a mode file.
#include "test_pages.h"
#include "window_fixture.h"

#include "files/ModeFile.h"
#include "model/ModeModel.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/CashBoxDialog.h"
#include "ui/ChangeCurrencyDialog.h"
#include "ui/CodesDialog.h"
#include "ui/ModePage.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_ModeDialog;
using namespace tolvane::mode_page;

// Test settings whose currency list path points at the file the fixture constructor writes, so the
// page's currency box is filled from that list and not from a default location.
struct CurrencySettings : TestSettings {
    std::string path;
    std::string CurrencyListPath() const override { return path; }
};

// qobject_cast yields null when the id names no control or a control of another type. Callers
// dereference the result without a check, so each id used with it must name a control of type W on
// the page.
template <class W> W* Control(QWidget* page, int id) {
    return qobject_cast<W*>(uikit::FindControl(page, id));
}

// A missing control counts as not enabled. EXPECT_FALSE(Enabled(...)) therefore also passes when
// the page lacks the control entirely.
bool Enabled(QWidget* page, int id) {
    QWidget* w = uikit::FindControl(page, id);
    return w != nullptr && w->isEnabled();
}

// Opens a real window for one reader kind and hands the test its mode page. The fixture owns the
// temporary directory, the settings the window reads and the window pointer, which the status-pane
// check and the write helpers use.
class ModePageTest : public WindowTest {
protected:
    // Every status-bar pane and the outcome of a write show their whole texts, none over
    // another.
    void ExpectStatusPanesShowTheirWholeText() {
        // Each status pane first, then the write outcome label last. Every pair is compared below
        // for overlap.
        std::vector<QLabel*> labels;
        for (int i = 0; i < CTolvaneNewDialog::kPaneCount; ++i) {
            labels.push_back(window->StatusPane(i));
        }
        labels.push_back(window->OutcomeLabel());
        // A pane whose text the last poll cycle changed is laid out from the event loop.
        WaitFor([&] {
            return std::all_of(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->contentsRect().width() >=
                       label->fontMetrics().horizontalAdvance(label->text());
            });
        });
        uikit::test::SaveScreenshot(window, "keysystem_window_status_after_write");
        // Pairs are checked once each, with j starting after i, so n labels give n*(n-1)/2 overlap
        // checks.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            QLabel* label = labels[i];
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(label->geometry().intersects(labels[j]->geometry()))
                    << label->text().toStdString() << " / " << labels[j]->text().toStdString();
            }
        }
    }

    ModePageTest() {
        // Six currencies, one per line, with CRLF endings. Their order fixes the combo indexes the
        // tests rely on: EUR is 0, USD is 1 and SEK is 5.
        settings.path = dir.File("currencies.txt");
        testsupport::WriteWholeFile(settings.path, "EUR\r\nUSD\r\nGBP\r\nCHF\r\nJPY\r\nSEK\r\n");
    }
    // The file dialog hook is global, and tests install lambdas that capture their locals by
    // reference. Clearing it here keeps a later dialog from calling into a test that has already
    // ended.
    ~ModePageTest() override { uikit::SetFileDialogHook({}); }

    CTLNReaderTabDialog_ModeDialog* OpenPage(std::uint8_t kind) {
        CRS232Handler* port = OpenReaderPort(kind);
        EXPECT_NE(port, nullptr);
        // Built directly rather than through Open, so the window gets these settings: the currency
        // list path, plus the production settings one test sets before calling this. The raw port
        // is handed to the session inside a unique_ptr.
        auto* w = new CTolvaneNewDialog(
            std::make_unique<tolvane::CReaderSession>(kind, std::unique_ptr<CRS232Handler>(port)),
            tolvane::LandedPages(), timing);
        // The release callback counts into `released`. The parallel/MDB test waits on that count
        // after Cancel, before it opens the next window.
        w->SetStart({host.get(), 0, &ReleaseCounter::Callback, &released, 1});
        w->SetPluginSettings(&settings);
        EXPECT_TRUE(w->ShowModeless());
        // Stored before AwaitReload, which waits on the fixture's window until the first poll
        // cycle has reloaded the pages.
        window = w;
        AwaitReload();
        auto* page = dynamic_cast<CTLNReaderTabDialog_ModeDialog*>(
            window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode));
        EXPECT_NE(page, nullptr);
        return page;
    }
    void AwaitReload() { AwaitPagesReloaded(window); }
    void WriteAll() { WriteAllAndReload(window); }
    void Show(CTLNReaderTabDialog_ModeDialog* page, const char* name) {
        ShowReaderTab(window, page, name);
    }
    static QString TextOf(QWidget* page, int id) { return Control<QLineEdit>(page, id)->text(); }

    testsupport::TempDir dir;
    CurrencySettings settings;
    CTolvaneNewDialog* window = nullptr;
};

TEST_F(ModePageTest, ModBusExecutiveShowsTheReaderAndEnablesItsGroups) {
    // Register values are in hundredths, since SeedModBusReader gives two decimals. Max recharge
    // 5000 shows as "50.00", base value 5 as "0.05", and location 321 as it is.
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kMaxRecharge, 5000);
    sim.SetRegister(reader_map::kBaseValue, 5);
    sim.SetRegister(reader_map::kLocationCode, 321);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    Show(page, "keysystem_mode_page_modbus_executive");

    EXPECT_EQ(TextOf(page, kLocation), "321");
    EXPECT_EQ(TextOf(page, kMaxRecharge), "50.00");
    EXPECT_EQ(TextOf(page, kBaseValue), "0.05");
    // Index 5 of the currency list the fixture wrote is SEK.
    EXPECT_EQ(Control<QComboBox>(page, kCurrency)->currentText(), "SEK"); // currency 5
    EXPECT_TRUE(Control<QRadioButton>(page, kExecutive)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(page, kExecutive)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(page, kMdb)->isEnabled());
    EXPECT_FALSE(Enabled(page, kSerial));
    EXPECT_FALSE(Enabled(page, kRechargeUnitBox)); // a ModBus reader has none on the page
    EXPECT_FALSE(Enabled(page, kIsoBox));
    EXPECT_FALSE(Enabled(page, kGorlundBox));
    EXPECT_TRUE(Enabled(page, kPriceBox));
    EXPECT_TRUE(Enabled(page, kSignalEmptyKey));
    EXPECT_TRUE(Enabled(page, kChangeCurrency));
    EXPECT_TRUE(Control<QPushButton>(page, kParallelSettings)->isHidden());
    // Opening and showing the page must raise no message box.
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ModePageTest, TypedValuesAreWrittenAndReadBack) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // Each field is typed into directly, then written with the write-all button. The registers are
    // checked, and then the page is checked after the next poll cycle reads them back.
    Control<QLineEdit>(page, kLocation)->setText("4321");
    Control<QLineEdit>(page, kMaxRecharge)->setText("7.5");
    Control<QLineEdit>(page, kBaseValue)->setText("0.05");
    Control<QComboBox>(page, kCurrency)->setCurrentIndex(1);
    Control<QCheckBox>(page, kKeyFree)->setChecked(true);
    WriteAll();
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 4321);
    // 7.5 at two decimals is 750 units, and 0.05 is 5. Max recharge reads back as "7.50",
    // normalised to two decimals.
    EXPECT_EQ(sim.Register(reader_map::kMaxRecharge), 750);
    EXPECT_EQ(sim.Register(reader_map::kBaseValue), 5);
    // Currency index 1 (USD) is written as this register value.
    EXPECT_EQ(sim.Register(reader_map::kCurrency), 0x0201);
    // Only the bit the key-free box is expected to drive is checked, so other enabled-key bits
    // from the seed do not matter.
    EXPECT_EQ(sim.Register(reader_map::kEnabledKeys) & 0x10, 0x10);
    // Read back by the next poll cycle and shown.
    EXPECT_EQ(TextOf(page, kMaxRecharge), "7.50");
    EXPECT_EQ(Control<QComboBox>(page, kCurrency)->currentText(), "USD");
    EXPECT_TRUE(Control<QCheckBox>(page, kKeyFree)->isChecked());
}

TEST_F(ModePageTest, ARefusedEntryWritesNothingOfThePage) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kLocationCode, 11);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // The location 99 is valid on its own, but the base value 150 lies outside 0–100. The whole
    // page is refused, so the location register keeps its seeded 11.
    Control<QLineEdit>(page, kLocation)->setText("99");
    Control<QLineEdit>(page, kBaseValue)->setText("150");
    WriteAllRefused(window);
    EXPECT_THAT(boxes.Texts(), testing::Contains(QString("Enter a number between 0 and 100.")));
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 11);
    // No reload: what was typed stays, and the refused field has the focus on its page.
    EXPECT_EQ(TextOf(page, kLocation), "99");
    EXPECT_EQ(TextOf(page, kBaseValue), "150");
    // The refusal brings the mode page forward in the reader tabs and puts focus on the field that
    // failed. The user lands on what to correct.
    EXPECT_EQ(window->ReaderPage()->Tabs()->CurrentPage(), page);
    EXPECT_EQ(page->focusWidget(), Control<QLineEdit>(page, kBaseValue));
    EXPECT_TRUE(Control<QLineEdit>(page, kLocation)->isEnabled());
}

TEST_F(ModePageTest, ABaseValueThatChangesTheDecimalsIsWrittenOnlyWhenTheUserAgrees) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    // The legacy reader starts at base value 0.01, which has two decimals, and prices from 1.00.
    sim.SeedDemo(); // base value 0.01, prices from 1.00
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page, kBaseValue), "0.01");
    Control<QLineEdit>(page, kBaseValue)->setText("0.5");
    // Boxes are cleared before the queued answer, so the count below sees only the decimals
    // question. Boxes raised while opening are left out.
    boxes.Clear();
    // No answers the question. The write is then refused, and the reader's currency record and
    // base value must stay as seeded.
    boxes.QueueAnswer(uikit::IDNO);
    WriteAllRefused(window);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // 0.5 needs one decimal where the reader had two. That is the "from 2 to 1" the question
    // names.
    EXPECT_THAT(boxes.Texts().front().toStdString(), testing::HasSubstr("from 2 to 1"));
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency), (std::vector<std::uint8_t>{5, 2}));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), 1);
    EXPECT_EQ(TextOf(page, kBaseValue), "0.5") << "what was typed stays";

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    WriteAll();
    // With Yes, the second byte of the currency record follows the decimals from 2 to 1. The base
    // value word becomes 5, which is 0.5 at one decimal.
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency), (std::vector<std::uint8_t>{5, 1}));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), 5);
    // Prices are rescaled too. The first price, 1.00, is stored as 10 in tenths.
    EXPECT_EQ(sim.EntryWord(legacy_cmd::kReadPrice, 0), 10) << "1.00 is 1.0 at one decimal";
    EXPECT_EQ(window->OutcomeLabel()->text(), "Written: Mode, Price, Validators.");
    EXPECT_EQ(TextOf(page, kBaseValue), "0.5");
    // A write that needed a question still leaves every status pane readable. The screenshot of
    // the status bar is taken there.
    ExpectStatusPanesShowTheirWholeText();
}

// The reader holds at most 65000 units of maximum recharge: a larger amount typed is named,
// with the amount it becomes, before anything is written. No writes nothing and keeps what was
// typed; Yes writes the amount named.
TEST_F(ModePageTest, AMaxRechargeAboveTheMostTheReaderHoldsIsNamedBeforeTheWrite) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim); // two decimals
    sim.SetRegister(reader_map::kMaxRecharge, 5000);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page, kMaxRecharge), "50.00");
    // 700.00 at two decimals is 70000 units, above the 65000 the reader holds. It is therefore
    // capped to 65000, which is 650.00, and the question names both amounts.
    Control<QLineEdit>(page, kMaxRecharge)->setText("700.00");
    const QString question = "These amounts do not keep their value:\n\n"
                             "Page Mode, Max Recharge: 700.00 becomes 650.00, the most the reader "
                             "holds\n\nWrite with these values?";
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDNO);
    WriteAllRefused(window);
    ASSERT_EQ(boxes.Texts(), std::vector<QString>{question});
    EXPECT_EQ(boxes.Boxes()[0].buttons, uikit::MsgButtons::YesNo);
    Show(page, "keysystem_mode_max_recharge_kept");
    EXPECT_EQ(sim.Register(reader_map::kMaxRecharge), 5000) << "nothing was written";
    // No store-settings command reached the reader, so nothing was committed with No either.
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 0);
    EXPECT_EQ(TextOf(page, kMaxRecharge), "700.00") << "what was typed stays";

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    WriteAll();
    // Yes is reached through the same question: it is asked again on this second write before
    // anything is sent.
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{question});
    EXPECT_EQ(sim.Register(reader_map::kMaxRecharge), 65000);
    EXPECT_EQ(window->OutcomeLabel()->text(), "Written: Mode, Price, Validators.");
    // After the read back, the page shows the capped amount, not what was typed.
    EXPECT_EQ(TextOf(page, kMaxRecharge), "650.00");

    // An amount the reader holds as typed asks nothing.
    Control<QLineEdit>(page, kMaxRecharge)->setText("649.99");
    boxes.Clear();
    WriteAll();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
    EXPECT_EQ(sim.Register(reader_map::kMaxRecharge), 64999);
}

TEST_F(ModePageTest, OrvantaShowsCodesZeroAndItsSettingsDialog) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeOrvanta);
    // The location register holds 11, yet in Orvanta mode the page is expected to show 0 for the
    // codes.
    sim.SetRegister(reader_map::kLocationCode, 11);
    sim.SetRegister(reader_map::kCashBoxMultiplier, 3);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    Show(page, "keysystem_mode_page_modbus_orvanta");
    EXPECT_EQ(TextOf(page, kLocation), "0");
    auto* settingsButton = Control<QPushButton>(page, kParallelSettings);
    EXPECT_FALSE(settingsButton->isHidden());
    EXPECT_EQ(settingsButton->text(), "Orvanta Settings");
    EXPECT_FALSE(Enabled(page, kCurrencyBox));
    EXPECT_FALSE(Enabled(page, kCodesChangeBox));

    // The input levels are set on the model before the dialog opens, so the dialog starts from
    // 0x81. Checking the second High button should add bit 0x02, giving 0x83.
    page->ModeModel().Values().cashBoxInputLevels = 0x81;
    // The handler is registered before the click that opens the dialog. Control id 1 is the button
    // that accepts it.
    WhenDialogShows<tolvane::CTLNReaderTabDialog_CashBoxDialog>([](auto& dialog) {
        uikit::test::SaveScreenshot(&dialog, "keysystem_orvanta_settings_dialog");
        qobject_cast<QRadioButton*>(uikit::FindControl(&dialog, tolvane::cashbox_dialog::kHigh[1]))
            ->setChecked(true);
        dialog.LanguageBox()->setEditText("fr");
        qobject_cast<QPushButton*>(uikit::FindControl(&dialog, 1))->click();
    });
    settingsButton->click();
    ASSERT_TRUE(WaitFor([&] { return page->ModeModel().Values().cashBoxInputLevels == 0x83; }));
    EXPECT_EQ(page->ModeModel().Values().cashBoxLanguage, 2);
    // The multiplier comes from the register seeded with 3 and is untouched by the dialog, so
    // accepting keeps the values it did not edit.
    EXPECT_EQ(page->ModeModel().Values().cashBoxMultiplier, 3);
}

TEST_F(ModePageTest, LegacyParallelMultiPriceAndMdb) {
    // Each mode gets a fresh simulator and window. The simulator is destroyed at the end of each
    // pass, after the window was cancelled.
    for (std::uint8_t mode : {tolvane::kLegacyModeParallelMulti, tolvane::kLegacyModeMdb}) {
        devsim::LegacyReaderSim sim(ports, "COM1");
        SeedLegacyReader(sim, mode);
        CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceLegacy);
        ASSERT_NE(page, nullptr);
        if (mode == tolvane::kLegacyModeParallelMulti) {
            Show(page, "keysystem_mode_page_legacy_multi_price");
            EXPECT_TRUE(Control<QRadioButton>(page, kParallelMulti)->isChecked());
            EXPECT_FALSE(Enabled(page, kBaseValueBox));
            EXPECT_TRUE(Enabled(page, kRechargeUnitBox));
            EXPECT_FALSE(Control<QPushButton>(page, kParallelSettings)->isHidden());
            EXPECT_FALSE(Enabled(page, kChangeCurrency));
        } else {
            Show(page, "keysystem_mode_page_legacy_mdb");
            EXPECT_TRUE(Control<QRadioButton>(page, kMdb)->isChecked());
            EXPECT_TRUE(Enabled(page, kMdbAddressBox));
            EXPECT_TRUE(Enabled(page, kIsoBox));
            EXPECT_FALSE(Enabled(page, kRechargeUnitBox));
            EXPECT_FALSE(Enabled(page, kKeyConfiguration));
        }
        EXPECT_FALSE(Control<QCheckBox>(page, kKeyVip)->isChecked());
        // Cancel lets a read of the pages that the poll cycle has begun come to its end.
        window->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return released.calls > 0; }, kPagesReadLimitMs));
        released.calls = 0;
    }
}

TEST_F(ModePageTest, ChangeCurrencyEncodesTheFactorFromItsText) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    WhenDialogShows<tolvane::CTLNChangeCurrencyDialog>([this](auto& dialog) {
        using namespace tolvane::currency_dialog;
        auto* factor = qobject_cast<QLineEdit*>(uikit::FindControl(&dialog, kFactor));
        auto* ok = qobject_cast<QPushButton*>(uikit::FindControl(&dialog, 1));
        // The factor "abc" is tried first, with the other fields filled. The refusal must keep the
        // dialog open and keep those fields as typed.
        factor->setText("abc");
        qobject_cast<QLineEdit*>(uikit::FindControl(&dialog, kOldDecimals))->setText("2");
        qobject_cast<QComboBox*>(uikit::FindControl(&dialog, kOldCurrency))->setCurrentIndex(2);
        qobject_cast<QCheckBox*>(uikit::FindControl(&dialog, kEnable))->setChecked(true);
        // A factor that is no number is refused while the dialog is open, with all typed kept.
        ok->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_THAT(boxes.Texts(),
                    testing::ElementsAre(QString("Enter a number between 0 and 4294967.295.")));
        EXPECT_EQ(qobject_cast<QLineEdit*>(uikit::FindControl(&dialog, kOldDecimals))->text(), "2");
        // 1.15 is stored as 115 with exponent 2, that is 115 × 10^-2.
        factor->setText("1.15");
        uikit::test::SaveScreenshot(&dialog, "keysystem_change_currency_dialog");
        ok->click();
    });
    Control<QPushButton>(page, kChangeCurrency)->click();
    const auto& v = page->ModeModel().Values();
    // The model is filled when the dialog is accepted. The test waits for the factor because the
    // dialog runs from the click's event handling.
    ASSERT_TRUE(WaitFor([&] { return v.factorLow == 115; }));
    EXPECT_EQ(v.factorExponent, 2);
    EXPECT_EQ(v.oldCurrency, 2);
    EXPECT_EQ(v.oldCurrencyDecimals, 2);
    EXPECT_EQ(v.conversionEnabled, 1u);
    WriteAll();
    // The factor reaches the reader as the low word of the change registers.
    EXPECT_EQ(sim.Register(reader_map::kChangeLow), 115);
}

TEST_F(ModePageTest, BackupRestoreCodesAfterTheWarning) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kLocationCode, 21);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // Yes answers the warning raised by checking Change codes. Without it the box would stay
    // unchecked and Backup/Restore disabled.
    boxes.QueueAnswer(uikit::IDYES);
    Control<QCheckBox>(page, kChangeCodes)->click();
    EXPECT_TRUE(Control<QCheckBox>(page, kChangeCodes)->isChecked());
    EXPECT_TRUE(Enabled(page, kBackupRestore));
    WhenDialogShows<tolvane::CBackupRestoreCodesDialog>([](auto& dialog) {
        uikit::test::SaveScreenshot(&dialog, "keysystem_backup_restore_codes_dialog");
        // The current codes backed up, then a new location code.
        qobject_cast<QPushButton*>(uikit::FindControl(&dialog, tolvane::codes_dialog::kBackup))
            ->click();
        qobject_cast<QLineEdit*>(
            uikit::FindControl(&dialog, tolvane::codes_dialog::kCurrentLocation))
            ->setText("22");
        qobject_cast<QPushButton*>(uikit::FindControl(&dialog, 1))->click();
    });
    Control<QPushButton>(page, kBackupRestore)->click();
    // Backup copied the current location, 21, into the old code, and the dialog's new code 22 went
    // to the page. The write then sends both: 21 as the change code and 22 as the location.
    ASSERT_TRUE(WaitFor([&] { return page->ModeModel().Values().oldLocationCode == 21; }));
    EXPECT_EQ(TextOf(page, kLocation), "22");
    WriteAll();
    EXPECT_EQ(sim.Register(reader_map::kChangeLocationCode), 21);
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 22);
}

TEST_F(ModePageTest, SaveThenLoadBringsTheValuesBack) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    const QString file = QString::fromStdString(dir.File("saved"));
    std::vector<uikit::FileDialogRequest> asked;
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) -> std::optional<QString> {
        asked.push_back(r);
        // The hook answers both the save and the load dialog with the same path, extension
        // included. Every request is recorded in `asked`.
        return file + ".tlm"; // as the dialog gives it, with its default extension
    });
    Control<QLineEdit>(page, kOperator)->setText("777");
    Control<QPushButton>(page, kSave)->click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(file + ".tlm"); }));
    ASSERT_EQ(asked.size(), 1u);
    // The default file name offered starts with the reader's mode name, Executive here.
    EXPECT_TRUE(asked[0].defaultName.startsWith("Executive-"));
    EXPECT_EQ(asked[0].title, "Save file as...");
    EXPECT_THAT(testsupport::ReadWholeFile(dir.File("saved.tlm")),
                testing::HasSubstr("<Operator>777</Operator>\r\n"));

    // The operator is changed to 1 and the edit is collected into the model before the load. Only
    // a value read from the file can bring 777 back.
    Control<QLineEdit>(page, kOperator)->setText("1");
    page->CollectEdits();
    Control<QPushButton>(page, kLoad)->click();
    ASSERT_TRUE(WaitFor([&] { return TextOf(page, kOperator) == "777"; }));
    EXPECT_EQ(asked.back().title, "Select file to load");
    // A file within every limit loads without any message.
    EXPECT_TRUE(boxes.Texts().empty());
}

// A save gets the amounts as the reader would, so a maximum recharge above the most the reader
// holds is named first (No saves nothing); a file holding one is shown capped, and the user is
// told.
TEST_F(ModePageTest, AMaxRechargeAboveTheMostTheReaderHoldsIsSaidOnSaveAndLoad) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim); // two decimals
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // The file name already carries .tlm, so the same path is checked for existence and later read
    // and rewritten.
    const std::string file = dir.File("capped.tlm");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(file);
    });
    Control<QLineEdit>(page, kMaxRecharge)->setText("700.00");
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDNO);
    Control<QPushButton>(page, kSave)->click();
    // The question comes from the save click's handling. Waiting for it keeps the checks below
    // from running first.
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"These amounts do not keep their value:\n\n"
                                   "Page Mode, Max Recharge: 700.00 becomes 650.00, the most the "
                                   "reader holds\n\nSave with these values?"});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "nothing was saved";
    EXPECT_EQ(TextOf(page, kMaxRecharge), "700.00");

    // 600.00 is within the limit, so it saves with no question. The file stores it as
    // 60000.000000, the amount in units.
    Control<QLineEdit>(page, kMaxRecharge)->setText("600.00");
    boxes.Clear();
    Control<QPushButton>(page, kSave)->click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(file)); }));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
    // The file as another program, or an older page, may have left it: above the most the
    // reader holds.
    std::string text = testsupport::ReadWholeFile(file);
    const std::string saved = "<MaxRecharge>60000.000000</MaxRecharge>";
    ASSERT_NE(text.find(saved), std::string::npos) << text;
    // 65535 units is 655.35 at two decimals, above the most the reader holds. Loading it must cap
    // it and say so.
    text.replace(text.find(saved), saved.size(), "<MaxRecharge>65535.000000</MaxRecharge>");
    testsupport::WriteWholeFile(file, text);

    boxes.Clear();
    Control<QPushButton>(page, kLoad)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"These amounts of the file do not keep their "
                                                  "value on the page:\n\nPage Mode, Max "
                                                  "Recharge: 655.35 becomes 650.00, the most the "
                                                  "reader holds"});
    // Loading only warns, with no Yes/No, and the page shows the capped 650.00.
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);
    EXPECT_EQ(TextOf(page, kMaxRecharge), "650.00");
    Show(page, "keysystem_mode_max_recharge_loaded");
}

} // namespace
} // namespace window_test

namespace window_test {
namespace {

TEST_F(ModePageTest, InitDeviceInMassProductionSaysWhatItsModeFileLacks) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    // A file saved from a legacy reader: the exchange settings of a ModBus reader are missing.
    tolvane::CModeValues legacy;
    // Default mode values written in the file format, standing for a file saved from a legacy
    // reader. It lacks the ModBus exchange elements the next load requires.
    testsupport::WriteWholeFile(dir.File("legacy.tlm"), tolvane::FormatModeFile(legacy, 0, 0));
    // Mass-production settings are set before OpenPage so the window is created with them. They
    // point the init at the legacy file.
    settings.production = {true, QString::fromStdString(dir.File("legacy.tlm")), {}, {}};
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // OK answers the first box, the erase warning, so the init goes on to load the mode file.
    boxes.QueueAnswer(uikit::IDOK); // "this operation will ERASE your device"
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    // Four boxes in this order: the erase warning, the failed load, the incompatible file, and the
    // missing element naming NewChangeLow.
    ASSERT_TRUE(WaitFor([&] { return boxes.Texts().size() >= 4; }));
    std::vector<std::string> texts;
    for (const QString& text : boxes.Texts()) {
        texts.push_back(text.toStdString());
    }
    EXPECT_THAT(texts, testing::ElementsAre(
                           testing::HasSubstr("ERASE"),
                           "Loading of Mode settings failed!\nInitialization not complete!",
                           "Incompatible Mode File (Old/New devices)",
                           testing::AllOf(testing::HasSubstr("Some element is missing"),
                                          testing::HasSubstr("NewChangeLow"))));
}

TEST_F(ModePageTest, OrvantaCodesTypedBeyondTheirMaximumAreWarnedAbout) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeOrvanta);
    CTLNReaderTabDialog_ModeDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    auto* machine = Control<QLineEdit>(page, kMachine);
    // Keys are typed one at a time into the focused field. Only the full "300" exceeds 255, and
    // Contains lets other boxes appear alongside the warning.
    machine->setFocus();
    QTest::keyClicks(machine, "300");
    EXPECT_THAT(boxes.Texts(),
                testing::Contains(QString("Warning: this value will be set to 255 (Max)")));
}

} // namespace
} // namespace window_test
