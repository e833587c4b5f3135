// The price page in a real key-system window against the reader simulators, offscreen: the
// grid for each reader size, what the page enables for the reader's kind, mode and bugfix,
// prices typed in the grid written with "Write M / P / V" and read back, and the period check.
#include "window_fixture.h"

#include "grid_typing.h"
#include "keysystem_legacy/legacy_command_table.h"

#include "model/PriceModel.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/DialogParts.h"
#include "ui/ModePage.h"
#include "ui/PricePage.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_PriceDialog;
using namespace tolvane::price_page;

bool Enabled(QWidget* page, int id) {
    QWidget* w = uikit::FindControl(page, id);
    return w != nullptr && w->isEnabled();
}

template <class W> W* Control(QWidget* page, int id) {
    return qobject_cast<W*>(uikit::FindControl(page, id));
}

class PricePageTest : public WindowTest {
protected:
    CTLNReaderTabDialog_PriceDialog* OpenPage(std::uint8_t kind) {
        window = Open(kind, tolvane::LandedPages());
        if (window == nullptr) {
            return nullptr;
        }
        AwaitReload();
        auto* page = dynamic_cast<CTLNReaderTabDialog_PriceDialog*>(
            window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Price));
        EXPECT_NE(page, nullptr);
        return page;
    }
    void AwaitReload() { AwaitPagesReloaded(window); }
    void WriteAll() { WriteAllAndReload(window); }
    void Show(CTLNReaderTabDialog_PriceDialog* page, const char* name) {
        ShowReaderTab(window, page, name);
    }
    // Types `base` as the base value, presses Write M / P / V and answers its question No.
    uikit::MessageBoxRequest DecimalsQuestionAnsweredNo(devsim::LegacyReaderSim& sim,
                                                        const QString& base) {
        auto* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
        Control<QLineEdit>(mode, tolvane::mode_page::kBaseValue)->setText(base);
        boxes.Clear();
        sim.ClearExchanges();
        boxes.QueueAnswer(uikit::IDNO);
        WriteAllRefused(window);
        EXPECT_EQ(boxes.Boxes().size(), 1u) << "the question only";
        return boxes.Boxes().empty() ? uikit::MessageBoxRequest{} : boxes.Boxes()[0];
    }
    // Shows the question as a message box would and saves a screenshot of it.
    void ShowQuestion(const uikit::MessageBoxRequest& question, const char* name) {
        QMessageBox shown(QMessageBox::Warning, QString(), question.text,
                          QMessageBox::Yes | QMessageBox::No, window);
        shown.show();
        uikit::test::SaveScreenshot(&shown, name);
    }

    CTolvaneNewDialog* window = nullptr;
    testsupport::TempDir dir;
};

TEST_F(PricePageTest, ModBusExecutiveTypedPricesAreWrittenAndReadBack) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    Show(page, "keysystem_price_page_modbus_executive");
    uikit::CGridCtrl& grid = page->Grid();
    EXPECT_EQ(grid.GetRowCount(), 51);
    EXPECT_EQ(grid.GetItemText(0, 1), "Cash");
    EXPECT_EQ(grid.GetItemText(50, 0), "50");
    EXPECT_TRUE(grid.isEnabled());
    // Bugfix 0105: a ModBus reader of that age keeps its discounts to itself.
    EXPECT_FALSE(Enabled(page, kDiscountClass));
    EXPECT_TRUE(Enabled(page, kHappyEnabled[0]));

    grid.SetItemText(1, 1, "1.5");
    grid.SetItemText(2, 1, "0.125");
    grid.SetCheck(3, 3, true);
    Control<QCheckBox>(page, kHappyEnabled[0])->setChecked(true);
    Control<QLineEdit>(page, kHappyStart[0])->setText("7:05");
    Control<QLineEdit>(page, kHappyEnd[0])->setText("08:00");
    WriteAll();
    // Only the mode page's word about its currency list (none in this test) was said.
    EXPECT_THAT(boxes.Texts(), testing::Each(QString("Currency File not found or damaged!")));
    // Read back by the next poll cycle and shown.
    EXPECT_EQ(grid.GetItemText(1, 1), "1.50");
    EXPECT_EQ(grid.GetItemText(2, 1), "0.13");
    EXPECT_TRUE(grid.GetCheck(3, 3));
    EXPECT_EQ(Control<QLineEdit>(page, kHappyStart[0])->text(), "07:05");
}

TEST_F(PricePageTest, OverlappingPeriodsWriteNothingOfThePage) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    page->Grid().SetItemText(1, 1, "2.00");
    for (int p = 0; p < 2; ++p) {
        Control<QCheckBox>(page, kHappyEnabled[p])->setChecked(true);
    }
    Control<QLineEdit>(page, kHappyStart[0])->setText("08:00");
    Control<QLineEdit>(page, kHappyEnd[0])->setText("09:00");
    Control<QLineEdit>(page, kHappyStart[1])->setText("09:00");
    Control<QLineEdit>(page, kHappyEnd[1])->setText("10:00");
    WriteAllRefused(window);
    EXPECT_THAT(boxes.Texts(), testing::Contains(QString("Periods overlapping!")));
    EXPECT_EQ(page->Grid().GetItemText(1, 1), "2.00") << "what was typed stays";
    EXPECT_EQ(Control<QLineEdit>(page, kHappyStart[1])->text(), "09:00");
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 0);
}

TEST_F(PricePageTest, APriceBeyondTheReaderIsRefusedWhereTyped) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    page->Grid().SetItemText(4, 1, "655.36");
    WriteAllRefused(window);
    EXPECT_THAT(boxes.Texts(), testing::Contains(QString(
                                   "Page Price, Cash, line 4:\nEnter a number between 0.00 and "
                                   "655.35.")));
    EXPECT_EQ(page->Grid().GetItemText(4, 1), "655.36") << "what was typed stays";
    EXPECT_EQ(window->ReaderPage()->Tabs()->CurrentPage(), page);
}

TEST_F(PricePageTest, APriceThatNoLongerFitsTheNewDecimalsStopsTheWriteBeforeTheQuestion) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SeedDemo(); // base value 0.01, prices from 1.00
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    auto* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    // 0.005 needs 3 decimals, where the reader's 16 bits end at 65.535.
    Control<QLineEdit>(mode, tolvane::mode_page::kBaseValue)->setText("0.005");
    page->Grid().SetItemText(3, 1, "66.00");
    boxes.Clear();
    WriteAllRefused(window);
    EXPECT_THAT(boxes.Texts(), testing::ElementsAre(QString("Page Price, Cash, line 3:\nEnter a "
                                                            "number between 0.000 and 65.535.")))
        << "refused before the decimals question";
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency), (std::vector<std::uint8_t>{5, 2}));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), 1);
    EXPECT_EQ(window->ReaderPage()->Tabs()->CurrentPage(), page);
    EXPECT_EQ(page->Grid().GetFocusCell(), (uikit::CCellID{3, 1}));
    EXPECT_EQ(page->Grid().GetItemText(3, 1), "66.00") << "what was typed stays";
    EXPECT_EQ(Control<QLineEdit>(mode, tolvane::mode_page::kBaseValue)->text(), "0.005");
    Show(page, "keysystem_price_page_refused_in_new_decimals");
}

// Nothing but reads reached the legacy reader since its exchanges were last cleared.
bool NoWriteSeen(const devsim::LegacyReaderSim& sim) {
    for (std::uint8_t code : sim.Commands()) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(code);
        if (info == nullptr || (info->action != devsim::LegacyAction::ReadRecord &&
                                info->action != devsim::LegacyAction::ReadEntry &&
                                info->action != devsim::LegacyAction::ReadClock &&
                                info->action != devsim::LegacyAction::ReadBank)) {
            return false;
        }
    }
    return true;
}

// The legacy demo reader (120 prices at two decimals): a base value of 0.1 rounds the prices of
// line 8, 1.07 and 0.97, and more, and the five-cent coin. The question names them before
// anything is written; No writes nothing and the pages keep what they show. A base value whose
// decimals round nothing says that every amount keeps its value.
TEST_F(PricePageTest, ADecimalsChangeNamesTheAmountsItRoundsAndNoWritesNothing) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetIdentity(0, 2, 50, 0x3E6F); // the 120 prices of the demo
    sim.SeedDemo();
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl& grid = page->Grid();
    ASSERT_EQ(grid.GetItemText(8, 1), "1.07");
    ASSERT_EQ(grid.GetItemText(8, 2), "0.97");
    auto* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    auto* base = Control<QLineEdit>(mode, tolvane::mode_page::kBaseValue);
    Control<QLineEdit>(mode, tolvane::mode_page::kMaxRecharge)->setText("10.55");
    const uikit::MessageBoxRequest question = DecimalsQuestionAnsweredNo(sim, "0.1");
    // The maximum recharge typed; lines 8, 15, 22, ..., 120 less line 71 (1.70, 1.60), both
    // prices; and the coin.
    EXPECT_EQ(question.text, "The base value changes the currency's decimals from 2 to 1.\n"
                             "These amounts do not keep their value:\n\n"
                             "Page Mode, Max Recharge: 10.55 becomes 10.6\n"
                             "Page Price, Cash, line 8: 1.07 becomes 1.1\n"
                             "Page Price, Key, line 8: 0.97 becomes 1.0\n"
                             "Page Price, Cash, line 15: 1.14 becomes 1.1\n"
                             "Page Price, Key, line 15: 1.04 becomes 1.0\n"
                             "and 29 more\n\n"
                             "The reader's audit counters keep their units: an amount counted "
                             "as 1.00 will read 10.0.\n\n"
                             "Write with 1 decimals?");
    EXPECT_EQ(question.icon, uikit::MsgIcon::Warning);
    EXPECT_EQ(question.buttons, uikit::MsgButtons::YesNo);
    ShowQuestion(question, "keysystem_decimals_question_names_rounded_amounts");

    EXPECT_TRUE(NoWriteSeen(sim));
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency), (std::vector<std::uint8_t>{5, 2}));
    EXPECT_EQ(sim.Word(legacy_cmd::kReadBaseValue), 1);
    EXPECT_EQ(grid.GetItemText(8, 1), "1.07");
    EXPECT_EQ(grid.GetItemText(8, 2), "0.97");
    EXPECT_EQ(page->PriceModel().Decimals(), 2);
    EXPECT_EQ(page->PriceModel().Values().cash[7], 107u);
    EXPECT_EQ(base->text(), "0.1") << "what was typed stays";
    Show(page, "keysystem_price_page_after_decimals_question_no");

    // Three decimals keep every amount: the question says so.
    const uikit::MessageBoxRequest kept = DecimalsQuestionAnsweredNo(sim, "0.005");
    EXPECT_EQ(kept.text,
              "The base value changes the currency's decimals from 2 to 3.\nThe prices and coin "
              "values keep their amounts.\nThe reader's audit counters keep their units: an "
              "amount counted as 1.00 will read 0.100.\n\nWrite with 3 decimals?");
    EXPECT_EQ(kept.icon, uikit::MsgIcon::Question);
    EXPECT_TRUE(NoWriteSeen(sim));
    EXPECT_EQ(page->PriceModel().Values().cash[7], 107u);
}

// A legacy reader in its parallel mono-price mode with 100.00 as the largest cash without a
// key: three decimals cannot hold it in the reader's 16 bits, and the question names it as
// capped. No writes nothing; the reader keeps 100.00.
TEST_F(PricePageTest, ADecimalsChangeNamesTheMonoPriceCashItCaps) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetIdentity(tolvane::kLegacyModeParallelMono, 2, 49, 0x3E6F);
    sim.SeedDemo();
    sim.SetEntryWord(legacy_cmd::kReadPrice, 1, 10000);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    const uikit::MessageBoxRequest question = DecimalsQuestionAnsweredNo(sim, "0.005");
    EXPECT_EQ(question.text,
              "The base value changes the currency's decimals from 2 to 3.\n"
              "These amounts do not keep their value:\n\n"
              "Page Mode, Parallel Settings, Max Cash without Key: 100.00 becomes 65.535, the "
              "most the reader holds\n\n"
              "The reader's audit counters keep their units: an amount counted as 1.00 will "
              "read 0.100.\n\n"
              "Write with 3 decimals?");
    EXPECT_EQ(question.icon, uikit::MsgIcon::Warning);
    ShowQuestion(question, "keysystem_decimals_question_names_capped_mono_cash");
    EXPECT_TRUE(NoWriteSeen(sim));
    EXPECT_EQ(sim.EntryWord(legacy_cmd::kReadPrice, 1), 10000);
    EXPECT_EQ(sim.Record(legacy_cmd::kReadCurrency)[1], 2);
}

// Typed into a price cell, letters, a sign or an amount beyond the reader's field get the range
// message naming the cell, the editor keeping what was typed; a cell the user cannot edit looks
// read-only and typing on it leaves the grid where it is.
TEST_F(PricePageTest, PriceCellsRefuseWhatTheReaderCannotTakeWhereTyped) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl& grid = page->Grid();
    CheckTypedEntries(grid, 2, 1,
                      {{"abc", Qt::Key_Return, false},
                       {"-1", Qt::Key_Tab, false},
                       {"655.36", Qt::Key_Return, false},
                       {"1.5", Qt::Key_Return, true}},
                      "Page Price, Cash, line 2:\nEnter a number between 0.00 and 655.35.", boxes,
                      [&](const TypedEntry& entry, QLineEdit*) {
                          if (entry.typed == "abc") {
                              Show(page, "keysystem_price_page_refused_letters");
                          }
                      });

    // The Key column is the reader's own unless the discount is "Manual".
    EXPECT_TRUE(grid.IsItemReadOnly(1, 2));
    EXPECT_EQ(grid.GetItemBkColour(1, 2), tolvane::kReadOnlyCellBack);
    EXPECT_FALSE(grid.IsItemReadOnly(1, 1));
    EXPECT_NE(grid.GetItemBkColour(1, 1), tolvane::kReadOnlyCellBack);
    grid.SetFocusCell(1, 2);
    QTest::keyClicks(&grid, "0");
    QApplication::processEvents();
    EXPECT_EQ(grid.GetFocusCell(), (uikit::CCellID{1, 2})) << "typing does not move the grid";
    EXPECT_FALSE(grid.IsEditing());
}

struct BugfixCase {
    std::uint16_t bugfix;
    bool group;
    bool fixed;
};

class PriceBugfix : public PricePageTest, public ::testing::WithParamInterface<BugfixCase> {};

TEST_P(PriceBugfix, DecidesTheModBusMdbDiscountGroup) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeMdb);
    sim.SetRegister(reader_map::kBugfix, GetParam().bugfix);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Enabled(page, kDiscountClass), GetParam().group);
    EXPECT_EQ(Enabled(page, kPercent), GetParam().group);
    EXPECT_EQ(Enabled(page, kFixed), GetParam().fixed);
    EXPECT_FALSE(Enabled(page, kSave)); // MDB mode
    // "All Keys" is no class of its own here.
    EXPECT_EQ(Control<QComboBox>(page, kDiscountClass)->currentText(), "Discount Key");
}

INSTANTIATE_TEST_SUITE_P(Words, PriceBugfix,
                         ::testing::Values(BugfixCase{0x0200, false, false},
                                           BugfixCase{0x0201, true, false}));

TEST_F(PricePageTest, ALegacy120LineReaderShowsAllItsLines) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetIdentity(0, 2, 50, 0x3E6F);
    sim.SetExtended(true);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    Show(page, "keysystem_price_page_legacy_120_lines");
    EXPECT_EQ(page->Grid().GetRowCount(), 121);
    EXPECT_EQ(page->Grid().GetItemText(120, 0), "120");
    EXPECT_EQ(Control<QComboBox>(page, kBonusClass)->count(), 2);
    EXPECT_EQ(Control<QComboBox>(page, kDiscountClass)->count(), 2);
    EXPECT_TRUE(Enabled(page, kSave));
}

TEST_F(PricePageTest, AModeFileThatSwitchesOrvantaRebuildsTheGrid) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeOrvanta);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CTLNReaderTabDialog_PriceDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl& grid = page->Grid();
    EXPECT_EQ(grid.GetRowCount(), 11);
    auto* modePage = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    ASSERT_NE(modePage, nullptr);
    std::string chosen = dir.File("orvanta.tlm");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(chosen);
    });
    Control<QPushButton>(modePage, tolvane::mode_page::kSave)->click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(chosen)); }));
    std::string text = testsupport::ReadWholeFile(chosen);
    const std::string orvantaMode = "<KeyType>3</KeyType>";
    ASSERT_NE(text.find(orvantaMode), std::string::npos);
    text.replace(text.find(orvantaMode), orvantaMode.size(), "<KeyType>0</KeyType>");
    // The reader, not the machine, keeps the prices, so the price lines are written.
    const std::string byMachine = "<PriceManagement>0</PriceManagement>";
    ASSERT_NE(text.find(byMachine), std::string::npos);
    text.replace(text.find(byMachine), byMachine.size(), "<PriceManagement>1</PriceManagement>");
    testsupport::WriteWholeFile(dir.File("executive.tlm"), text);

    struct Step {
        const char* file;
        int rows;
    };
    for (const Step& step : {Step{"executive.tlm", 51}, Step{"orvanta.tlm", 11}}) {
        SCOPED_TRACE(step.file);
        chosen = dir.File(step.file);
        Control<QPushButton>(modePage, tolvane::mode_page::kLoad)->click();
        ASSERT_TRUE(WaitFor([&] { return grid.GetRowCount() == step.rows; }));
        // The last line of the new size takes a price, written and read back.
        boxes.Clear();
        grid.SetItemText(step.rows - 1, 1, "2.50");
        WriteAll();
        EXPECT_THAT(boxes.Texts(), testing::Each(QString("Currency File not found or damaged!")));
        EXPECT_EQ(grid.GetRowCount(), step.rows);
        EXPECT_EQ(grid.GetItemText(step.rows - 1, 1), "2.50");
    }
    uikit::SetFileDialogHook({});
}

} // namespace
} // namespace window_test
