// The Coins page inside the validator window and the T-parameters dialog, offscreen, against
// the validator simulator: totalizer values shown and written in exact units, money refused
// with its field named, coin identifiers and the coin-ID file, and the T dialog's rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "model/ValidatorTextIds.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/CoinsPage.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TestDialog.h"
#include "ui/TDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;

constexpr int kBonusTimeId = 7303; // "Time for Bonus"

// Option word 1 of a full model in Totalizer mode, 16 coins; big-endian.
const std::vector<std::uint8_t> kTotalizerOption{0xFF, 0xFE, 0xFF, 0xFF};

class CoinsWindow : public validator_test::ValidatorSimWindowTest {
protected:
    CoinsWindow()
        : ValidatorSimWindowTest({.size = {1300, 860}, .maximized = true}, "validator-full") {}
    CQV7_CoinsDialog* Open(std::uint8_t bonusTime = 10) {
        sim.SetField("option", kTotalizerOption);
        sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0});
        sim.SetField("k52-params",
                     {0, 20, 0, 1, 0, 40, 0, 3, 0, 14, 25, bonusTime, 0x80 | (1 << 3) | 0});
        std::vector<std::uint8_t> values(32, 0);
        values[1] = 10; // coin 1: 0.50
        sim.SetField("coin-values", values);
        sim.SetField("credit-counter", {0, 0, 0x01, 0x00});
        OpenWindow();
        return SelectPage<CQV7_CoinsDialog>(PageSlot::Coins);
    }
    QLineEdit* Edit(CQV7_CoinsDialog* page, int id) {
        return qobject_cast<QLineEdit*>(page->Control(id));
    }
    void Write() {
        window->OnWrite();
        WaitFor([&] { return window->ButtonEnabled(kIdWrite); });
    }
};

TEST_F(CoinsWindow, TotalizerValuesShownAndWrittenInExactUnits) {
    CQV7_CoinsDialog* page = Open();
    EXPECT_EQ(window->UiContext().operatingMode, 2);
    EXPECT_EQ(Edit(page, 7291)->text(), "0.05");
    EXPECT_EQ(Edit(page, 7293)->text(), "0.70");
    EXPECT_EQ(Edit(page, 7307)->text(), "1.00");
    EXPECT_EQ(Edit(page, 7314)->text(), "256");
    EXPECT_EQ(page->Grid(0)->GetItemText(1, 3), "0.50");
    EXPECT_TRUE(Edit(page, 7293)->isEnabled());
    EXPECT_FALSE(page->Grid(1)->isEnabled()); // 16 coins
    uikit::test::SaveScreenshot(window, "validator_coins_totalizer");

    Edit(page, 7293)->setText("0.75");
    page->Grid(0)->SetItemText(2, 3, "1.2");
    page->Grid(0)->SetItemText(1, 1, "EU050A");
    sim.Slave().ClearRequests();
    Write();
    EXPECT_EQ(sim.Field("k52-params")[9], 15);
    EXPECT_EQ(sim.Field("coin-values")[3], 24);
    EXPECT_EQ(sim.Slave().RequestCount(185), 1u);
    EXPECT_EQ(page->GetCoinId(1), "EU050A");
    EXPECT_TRUE(boxes.Texts().empty());
}

// "Time for Bonus" 0 is the device's own value: shown as 0 and written back as 0.
TEST_F(CoinsWindow, BonusTimeZeroStaysZero) {
    CQV7_CoinsDialog* page = Open(0);
    EXPECT_EQ(qobject_cast<QSpinBox*>(page->Control(kBonusTimeId))->value(), 0);
    Write();
    EXPECT_EQ(sim.Field("k52-params").at(11), 0);
}

TEST_F(CoinsWindow, TestPageNamesCoinEventsByTheIdentifiersThisPageHolds) {
    CQV7_CoinsDialog* page = Open();
    page->Grid(0)->SetItemText(1, 1, "EU050A");
    Write();
    auto* test = static_cast<CQV7_TestDialog*>(window->Tabs()->Page(PageSlot::Test));
    uikit::CGridCtrl* events = test->EventsGrid();
    events->SetItemText(1, 1, "      1");
    EXPECT_EQ(events->GetCell(1, 1)->GetTipText(1, 1), "Coin : EU050A");
}

TEST_F(CoinsWindow, RefusedBaseValueNamesTheFieldAndLeavesTheBlocksUnwritten) {
    CQV7_CoinsDialog* page = Open();
    Edit(page, 7291)->setText("0.0001");
    sim.Slave().ClearRequests();
    Write();
    ASSERT_GE(boxes.Texts().size(), 2u);
    EXPECT_TRUE(boxes.Texts()[0].contains("Base Value"));
    EXPECT_EQ(boxes.Texts().back(), "Error executing Command");
    EXPECT_EQ(sim.Slave().RequestCount(74), 0u);
    EXPECT_EQ(sim.Slave().RequestCount(78), 0u);
}

TEST_F(CoinsWindow, CoinIdFileSavedWithCrLfAndLoadedFromLf) {
    CQV7_CoinsDialog* page = Open();
    testsupport::TempDir dir;
    page->Grid(0)->SetItemText(1, 1, QString::fromUtf8("\u20AC050A"));
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(dir.File("ids.txt")));
    });
    page->SaveCoinIds();
    const std::string bytes = testsupport::ReadWholeFile(dir.File("ids.txt"));
    EXPECT_EQ(bytes.substr(0, 16), "\x80"
                                   "050A \r\n      \r\n"); // padded to six

    testsupport::WriteWholeFile(dir.File("ids.txt"), "GB010A\nAB");
    page->LoadCoinIds();
    EXPECT_EQ(page->Grid(0)->GetItemText(1, 1), "GB010A");
    EXPECT_EQ(page->Grid(0)->GetItemText(2, 1), "AB    ");
}

TEST_F(CoinsWindow, OutputListsFollowTheSorterPresetAndAvoidEachOther) {
    CQV7_CoinsDialog* page = Open();
    auto* credit = qobject_cast<QComboBox*>(page->Control(7004));
    auto* counter = qobject_cast<QComboBox*>(page->Control(7003));
    EXPECT_EQ(credit->currentIndex(), 1); // code 1: Ch2
    EXPECT_EQ(counter->currentIndex(), 0);
    credit->setCurrentIndex(0); // the counter's output: moves on to Ch2
    emit credit->activated(0);
    EXPECT_EQ(credit->currentIndex(), 1);
    credit->setCurrentIndex(4); // Ch5 without a sorter preset: kept
    emit credit->activated(4);
    EXPECT_EQ(credit->currentIndex(), 4);
    window->SetSorterPreset(3); // a preset: Ch5 moves to Ch3
    EXPECT_EQ(credit->currentIndex(), 2);
    counter->setCurrentIndex(5); // Ch6 with a preset gives Ch1
    emit counter->activated(5);
    EXPECT_EQ(counter->currentIndex(), 0);
    // "Duty cycle" needs firmware 2.01.30 or later; this one has 0.00.97.
    EXPECT_FALSE(page->Control(7348)->isEnabled());
}

TEST_F(CoinsWindow, ChangeGiverShowsCoins17To64ReadOnlyAndNoDipSwitchView) {
    sim.ApplyPreset(*devsim::validator::FindValidatorPreset("validator-kg"));
    CQV7_CoinsDialog* page = Open(); // 16 coins: "64 Coins / 8 Paths" is off
    EXPECT_TRUE(page->Grid(3)->isEnabled());
    EXPECT_FALSE(page->Grid(3)->IsEditable());
    EXPECT_TRUE(page->Grid(0)->IsEditable());
    EXPECT_FALSE(page->Control(7313)->isEnabled());
    EXPECT_TRUE(page->Control(7290)->isEnabled()); // base value, always on a change-giver
    EXPECT_EQ(sim.Slave().RequestCount(184), 16u);
}

TEST(TDialog, MinutesWarningServiceTwoAndTimers) {
    uikit::test::ApplicationScope app;
    uikit::test::MessageBoxRecorder boxes;
    CQV7_TDialog dialog;
    dialog.block.time1 = 90;
    dialog.block.price1 = 14;
    dialog.block.flags = 0x01 | 0x08; // minutes; bit 3 kept
    dialog.scaling = {5, 2};
    dialog.modelClass = 2;
    dialog.show();
    auto* time1 = qobject_cast<QLineEdit*>(dialog.Control(7328));
    auto* price1 = qobject_cast<QLineEdit*>(dialog.Control(7326));
    EXPECT_EQ(time1->text(), "1");
    EXPECT_EQ(price1->text(), "0.70");
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(7327))->text(), "T (min) : ");
    EXPECT_FALSE(dialog.Control(7330)->isEnabled()); // service 2: no external activation

    // Twice "Time in Minutes": the same whole minutes; a price typed meanwhile is kept.
    price1->setText("0.75");
    qobject_cast<QCheckBox*>(dialog.Control(7340))->click();
    EXPECT_EQ(time1->text(), "60");
    qobject_cast<QCheckBox*>(dialog.Control(7340))->click();
    EXPECT_EQ(time1->text(), "1");
    EXPECT_EQ(price1->text(), "0.75");

    qobject_cast<QCheckBox*>(dialog.Control(7341))->click(); // external activation
    EXPECT_TRUE(dialog.Control(7330)->isEnabled());
    qobject_cast<QCheckBox*>(dialog.Control(7339))->click(); // warning signal wins
    EXPECT_FALSE(dialog.Control(7330)->isEnabled());
    EXPECT_TRUE(dialog.Control(7334)->isEnabled());
    uikit::test::SaveScreenshot(&dialog, "validator_t_parameters");

    ASSERT_TRUE(dialog.DisplayToBlock());
    EXPECT_FALSE(dialog.CheckTimers()); // external on, service 2 time 0
    EXPECT_EQ(boxes.Texts().back(), "The value for timer 2 is set to zero, please correct it");
    qobject_cast<QCheckBox*>(dialog.Control(7341))->click();
    ASSERT_TRUE(dialog.DisplayToBlock());
    EXPECT_TRUE(dialog.CheckTimers()); // service 2 time 0 accepted without external activation
    EXPECT_EQ(dialog.block.time1, 60u);
    EXPECT_EQ(dialog.block.price1, 15);
    EXPECT_EQ(dialog.block.flags, 0x01 | 0x02 | 0x08);

    qobject_cast<QLineEdit*>(dialog.Control(7334))->setText("1093"); // 65580 s > 16 bits
    EXPECT_FALSE(dialog.DisplayToBlock());
    EXPECT_TRUE(boxes.Texts().back().contains("Warning time"));
    EXPECT_EQ(dialog.block.warningTime, 0u);
}

TEST(TDialog, RestrictedModelOnlyShows) {
    uikit::test::ApplicationScope app;
    CQV7_TDialog dialog;
    dialog.modelClass = 3;
    dialog.block.time1 = 30;
    dialog.show();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(7328))->text(), "30");
    EXPECT_FALSE(dialog.Control(1)->isEnabled());
    EXPECT_FALSE(dialog.Control(7328)->isEnabled());
    EXPECT_TRUE(dialog.Control(2)->isEnabled());
}

} // namespace
} // namespace qv4hd
