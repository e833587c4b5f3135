// The validator page in a real key-system window against the reader simulators, offscreen:
// the sides a reader's mode uses, channel values typed in the grids written with "Write M / P /
// V" and read back, and refused values.
#include "window_fixture.h"

#include "ui/ModePage.h"
#include "ui/ValidatorPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_ValidatorDialog;
using namespace tolvane::validator_page;

bool Enabled(QWidget* page, int id) {
    QWidget* w = uikit::FindControl(page, id);
    return w != nullptr && w->isEnabled();
}

class ValidatorPageTest : public WindowTest {
protected:
    CTLNReaderTabDialog_ValidatorDialog* OpenPage(std::uint8_t kind) {
        window = Open(kind, tolvane::LandedPages());
        if (window == nullptr) {
            return nullptr;
        }
        AwaitPagesReloaded(window);
        auto* page = dynamic_cast<CTLNReaderTabDialog_ValidatorDialog*>(
            window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Validators));
        EXPECT_NE(page, nullptr);
        return page;
    }
    CTolvaneNewDialog* window = nullptr;
};

TEST_F(ValidatorPageTest, LegacyMonoPriceUsesTheCoinSideOnly) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim, tolvane::kLegacyModeParallelMono);
    CTLNReaderTabDialog_ValidatorDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ShowReaderTab(window, page, "keysystem_validator_page_legacy_mono_price");
    EXPECT_TRUE(Enabled(page, kCoinGrid));
    EXPECT_TRUE(Enabled(page, kSave));
    EXPECT_FALSE(Enabled(page, kNoteGrid));
    EXPECT_FALSE(Enabled(page, kKeyRequired));

    // The base value keeps the currency's two decimals through the mode page's write.
    auto* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    qobject_cast<QLineEdit*>(uikit::FindControl(mode, tolvane::mode_page::kBaseValue))
        ->setText("0.05");
    page->CoinGrid().SetItemText(1, 1, "0.5");
    page->CoinGrid().SetItemText(2, 1, "0.125");
    qobject_cast<QRadioButton*>(uikit::FindControl(page, kCoinOutput[2]))->setChecked(true);
    qobject_cast<QRadioButton*>(uikit::FindControl(page, kCoinEnable[1]))->setChecked(true);
    WriteAllAndReload(window);
    // A key read in between may enable the buttons before the pages show the reload.
    EXPECT_TRUE(
        WaitFor([&] { return page->CoinGrid().GetItemText(1, 1) == "0.50"; }, kPagesReadLimitMs));
    EXPECT_EQ(page->CoinGrid().GetItemText(2, 1), "0.13");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(uikit::FindControl(page, kCoinOutput[2]))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(uikit::FindControl(page, kCoinEnable[1]))->isChecked());
}

TEST_F(ValidatorPageTest, AValueBeyondTheReaderIsRefusedAndNothingOfThePageWritten) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTLNReaderTabDialog_ValidatorDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enabled(page, kNoteGrid));
    page->NoteGrid().SetItemText(1, 1, "655.36");
    page->CoinGrid().SetItemText(1, 1, "1.00");
    // The refusal stops the write before anything reaches the reader, and what was typed stays.
    WriteAllRefused(window);
    EXPECT_THAT(boxes.Texts(),
                testing::Contains(QString("Page Validators, Notes Reader, line 1:\nEnter a number "
                                          "between 0.00 and 655.35.")));
    EXPECT_EQ(sim.Register(reader_map::kCoinValues), 5);
    EXPECT_EQ(page->CoinGrid().GetItemText(1, 1), "1.00");
}

TEST_F(ValidatorPageTest, ModBusMdbDisablesThePage) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeMdb);
    CTLNReaderTabDialog_ValidatorDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, kCoinGrid));
    EXPECT_FALSE(Enabled(page, kLoad));
    EXPECT_FALSE(Enabled(page, kNoteBox));
}

} // namespace
} // namespace window_test
