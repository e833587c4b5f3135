// The Coins page inside the validator window and the T-parameters dialog, offscreen, against
// the validator simulator: totalizer values shown and written in exact units, money refused
// with its field named, coin identifiers and the coin-ID file, and the T dialog's rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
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
        ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
            << "Write never came back enabled";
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

// The T parameters are held in units of the base value. Under a base value retyped and not yet
// written, the dialog shows and takes its amounts at the base value the page shows, as the coin
// values and the totalizer amounts are: what it shows, or what is typed in it, is what the
// validator holds after Write.
class TCoinsWindow : public validator_test::ValidatorSimWindowTest {
protected:
    TCoinsWindow()
        : ValidatorSimWindowTest({.size = {1300, 860}, .maximized = true}, "validator-t") {}
};

TEST_F(TCoinsWindow, TParametersFollowTheBaseValueThePageShows) {
    constexpr int kPrice1 = 7326;
    constexpr int kOk = 1;
    struct Row {
        const char* what;
        const char* typed;  // in the dialog's first price; nullptr: nothing typed
        const char* shown;  // the first price the dialog shows on opening
        std::uint16_t held; // units of the base value after Write
    };
    const Row rows[] = {
        {"nothing typed", nullptr, "2.0", 20},
        {"a price typed", "1.50", "2.0", 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0}); // 0.05
        // Service 1: 20 units (1.00 at 0.05) for 60 seconds.
        sim.SetField("t-params", {0, 20, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        OpenWindow();
        auto* page = SelectPage<CQV7_CoinsDialog>(PageSlot::Coins);
        ASSERT_EQ(window->UiContext().operatingMode, 2);
        qobject_cast<QLineEdit*>(page->Control(7291))->setText("0.10");
        QString shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CQV7_TDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            answer.stop();
            auto* price1 = qobject_cast<QLineEdit*>(dialog->Control(kPrice1));
            shown = price1->text();
            if (row.typed != nullptr) {
                price1->setText(row.typed);
            }
            qobject_cast<QPushButton*>(dialog->Control(kOk))->click();
        });
        answer.start(5);
        qobject_cast<QPushButton*>(page->Control(7142))->click();
        EXPECT_EQ(shown, row.shown);
        window->OnWrite();
        ASSERT_TRUE(
            WaitFor([&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
        EXPECT_TRUE(boxes.Texts().empty());
        // 0.10 as factor / 10^decimals, in hundredths.
        const std::vector<std::uint8_t> base = sim.Field("base-values");
        std::uint32_t hundredths = std::uint32_t(base.at(0) << 8 | base.at(1)) * 100;
        for (std::uint8_t d = 0; d < base.at(2); ++d) {
            hundredths /= 10;
        }
        EXPECT_EQ(hundredths, 10U);
        const std::vector<std::uint8_t> t = sim.Field("t-params");
        EXPECT_EQ(std::uint16_t(t.at(0) << 8 | t.at(1)), row.held);
        CloseWindow();
    }
}

// A coin ID cell takes what the validator holds, six Windows-1252 characters, and refuses
// anything else where it is typed, saying why: a character Windows-1252 has not is never
// written as "?". The editor keeps what was typed; what it takes reaches the validator as is.
TEST_F(CoinsWindow, CoinIdCellRefusesWhatTheValidatorCannotHoldWhereTyped) {
    CQV7_CoinsDialog* page = Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    uikit::CGridCtrl* grid = page->Grid(0);
    const QString tooLong = "Enter no more than 6 characters.";
    const QString outside = "A coin ID holds only Western European (Windows-1252) characters; "
                            "these are not among them: %1";
    struct Case {
        QString typed;
        QString refusal;                 // empty: taken
        std::vector<std::uint8_t> bytes; // as the validator holds the taken one
    };
    const Case cases[] = {
        {QString::fromUtf8("EU\u21925"), outside.arg(QString::fromUtf8("\u2192")), {}},
        {QString::fromUtf8("\u0141\u20AC\u0141\u4E2D"),
         outside.arg(QString::fromUtf8("\u0141\u4E2D")),
         {}},
        {QString::fromUtf8("\U0001F600"), outside.arg(QString::fromUtf8("\U0001F600")), {}},
        {"EU050AX", tooLong, {}},
        {QString::fromUtf8("\u20AC2 \u00C6\u00F8"), "", {0x80, '2', ' ', 0xC6, 0xF8, ' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = grid->GetItemText(2, 1);
        boxes.Clear();
        auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(2, 1));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->insert(c.typed); // as a keyboard layout or an input method gives it
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_EQ(grid->GetItemText(2, 1), c.typed);
            sim.Slave().ClearRequests();
            Write();
            std::lock_guard lock(sim.Slave().Mutex());
            EXPECT_EQ(sim.Slave().Model().coinIds[2], c.bytes);
            continue;
        }
        ASSERT_EQ(boxes.Texts(), std::vector<QString>{c.refusal});
        EXPECT_TRUE(grid->IsEditing());
        EXPECT_EQ(edit->text(), c.typed) << "what was typed stays";
        if (c.refusal != tooLong) {
            uikit::test::SaveScreenshot(window, "validator_coins_id_refused");
        }
        QTest::keyClick(edit, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !grid->IsEditing(); })) << "the cell's edit never ended";
        EXPECT_EQ(grid->GetItemText(2, 1), before);
    }
}

// A value cell takes what the validator can hold in the scaling shown (base value 0.05: 0 to
// 65535 units of 0.05) and refuses anything else where it is typed, with that range, once; the
// editor keeps what was typed.
TEST_F(CoinsWindow, ValueCellRefusesWhatTheValidatorCannotHoldWhereTyped) {
    CQV7_CoinsDialog* page = Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    uikit::CGridCtrl* grid = page->Grid(0);
    const QString range = "Enter a number between 0.00 and 3276.75.";
    // Between two units of the base value: refused, never cut to the unit below.
    const QString between = "The validator holds amounts in whole units of the base value: enter "
                            "a multiple of 0.05 between 0.00 and 3276.75.";
    struct Case {
        QString typed;
        QString refusal; // empty: taken
    };
    const Case cases[] = {
        {"99999", range},  {"3276.80", range},   {"-1", range},      {"1,5", range},
        {"abc", range},    {"", range},          {"3276.75", ""},    {"1.2", ""},
        {"0.74", between}, {"3276.74", between}, {"0.051", between},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = grid->GetItemText(3, 3);
        boxes.Clear();
        auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(3, 3));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        if (c.typed.isEmpty()) {
            edit->clear();
        }
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_EQ(grid->GetItemText(3, 3), c.typed);
            continue;
        }
        ASSERT_EQ(boxes.Texts(), std::vector<QString>{c.refusal});
        EXPECT_TRUE(grid->IsEditing());
        EXPECT_EQ(edit->text(), c.typed) << "what was typed stays";
        if (c.typed == "99999") {
            uikit::test::SaveScreenshot(window, "validator_coins_value_refused");
        }
        QTest::keyClick(edit, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !grid->IsEditing(); })) << "the cell's edit never ended";
        EXPECT_EQ(grid->GetItemText(3, 3), before);
    }
}

// A totalizer field takes only what the validator can hold (base value 0.05: 0 to 65535 units
// of 0.05; credits 16 bits; pulse time 8 bits): anything else is refused as the user leaves the
// field, with its range, once; the field keeps what was typed and the focus.
TEST_F(CoinsWindow, TotalizerFieldRefusesWhatTheValidatorCannotHoldWhereTyped) {
    CQV7_CoinsDialog* page = Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString money = "Enter a number between 0.00 and 3276.75.";
    const QString credits = "Enter an integer between 0 and 65535.";
    const QString between = "The validator holds amounts in whole units of the base value: enter "
                            "a multiple of 0.05 between 0.00 and 3276.75.";
    struct Case {
        int edit;
        QString typed;
        QString refusal; // empty: taken
    };
    const Case cases[] = {
        {7293, "99999", money},
        {7293, "-1", money},
        {7293, "3276.75", ""},
        {7307, "3276.80", money},
        {7309, "abc", money},
        {7311, "99999", credits},
        {7312, "65536", credits},
        {7312, "65535", ""},
        {7305, "256", "Enter an integer between 0 and 255."},
        {7305, "255", ""},
        {7291, "0.0001", "Enter a number between 0.001 and 65535."},
        {7293, "0.74", between},
        {7307, "1.01", between},
        {7309, "0.0001", between},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in " + std::to_string(c.edit));
        QLineEdit* edit = Edit(page, c.edit);
        const QString before = edit->text();
        boxes.Clear();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Tab); // leaves the field
        QApplication::processEvents();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_FALSE(edit->hasFocus());
        } else {
            ASSERT_EQ(boxes.Texts(), std::vector<QString>{c.refusal});
            EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);
            EXPECT_TRUE(edit->hasFocus()) << "the user corrects it where it was typed";
            if (c.edit == 7293 && c.typed == "99999") {
                uikit::test::SaveScreenshot(window, "validator_coins_price_refused");
            }
            // Left again unchanged: the refusal is not repeated (Write names it).
            QTest::keyClick(edit, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(boxes.Texts().size(), 1u);
        }
        EXPECT_EQ(edit->text(), c.typed) << "what was typed stays";
        edit->setText(before);
    }
}

// A field the validator cannot hold, found as Write takes the page (typed past its refusal, or
// a value that no longer fits the base value typed): one message naming the page, the field
// and its range; nothing reaches the validator, no command failure follows, every edit of
// every page stays as typed, the pages enabled again, and the refusing page is in front.
TEST_F(CoinsWindow, RefusalAtWriteNamesTheFieldAndKeepsEveryEdit) {
    struct Case {
        const char* name;
        int edit;          // the edit typed into
        const char* typed; // into it
        const char* coin2; // the value of coin 2 shown (null: as read)
        const char* message;
    };
    const Case cases[] = {
        {"Price", 7293, "99999", nullptr,
         "Page Coins, Price:\nEnter a number between 0.00 and 3276.75.\nNothing was written."},
        {"BaseValue", 7291, "0.0001", nullptr,
         "Page Coins, Base Value:\nEnter a number between 0.001 and 65535.\nNothing was "
         "written."},
        {"CoinAfterTheBaseValue", 7291, "0.001", "70.00",
         "Page Coins, Coin 2:\nEnter a number between 0.000 and 65.535.\nNothing was written."},
        {"BonusLowCredits", 7311, "99999", nullptr,
         "Page Coins, Bonus Low Credits:\nEnter an integer between 0 and 65535.\nNothing was "
         "written."},
        {"PulseTime", 7305, "256", nullptr,
         "Page Coins, T x 10ms:\nEnter an integer between 0 and 255.\nNothing was written."},
        {"CoinBetweenUnits", 7291, "0.10", "0.25",
         "Page Coins, Coin 2:\nThe validator holds amounts in whole units of the base value: "
         "enter a multiple of 0.1 between 0.0 and 6553.5.\nNothing was written."},
    };
    constexpr int kCosTimeEdit = 7049; // Status page
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQV7_CoinsDialog* page = Open();
        auto* cosTime = qobject_cast<QLineEdit*>(
            uikit::FindControl(window->Tabs()->Page(PageSlot::Status), kCosTimeEdit));
        ASSERT_NE(cosTime, nullptr);
        cosTime->setText("42");
        page->Grid(0)->SetItemText(1, 1, "EU050A");
        page->Grid(0)->SetItemText(2, 3, c.coin2 != nullptr ? c.coin2 : "1.25");
        Edit(page, 7309)->setText("2.00");
        Edit(page, c.edit)->setText(c.typed);
        window->Tabs()->setCurrentIndex(int(PageSlot::Status));
        boxes.Clear();
        sim.Slave().ClearRequests();
        Write();
        ASSERT_EQ(boxes.Boxes().size(), 1u) << "one message, and no command failure after it";
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);
        for (const auto& request : sim.Slave().Requests()) {
            EXPECT_EQ(request.header, 254) << "only the monitor's polls: " << int(request.header);
        }
        EXPECT_EQ(Edit(page, c.edit)->text(), c.typed);
        EXPECT_EQ(Edit(page, 7309)->text(), "2.00");
        EXPECT_EQ(page->Grid(0)->GetItemText(1, 1), "EU050A");
        EXPECT_EQ(page->Grid(0)->GetItemText(2, 3), c.coin2 != nullptr ? c.coin2 : "1.25");
        EXPECT_EQ(cosTime->text(), "42");
        EXPECT_TRUE(Edit(page, c.edit)->isEnabled());
        EXPECT_TRUE(cosTime->isEnabled());
        EXPECT_EQ(window->Tabs()->currentIndex(), int(PageSlot::Coins)) << "to be corrected there";
        uikit::test::SaveScreenshot(window, QString("validator_coins_refused_") + c.name);
        CloseWindow();
    }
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

// Identifiers the program did not make (zero bytes, a byte Windows-1252 leaves undefined, a
// control byte) stay the validator's bytes through a Write with nothing typed, and through a
// coin-ID file saved from the page and loaded back before the Write: no identifier is sent. One
// typed beside them is the only one sent.
TEST_F(CoinsWindow, IdentifiersNotEditedKeepTheValidatorsBytes) {
    const std::vector<std::vector<std::uint8_t>> held = {
        {'E', 'U', '1', '0', 0, 0},           {0, 0, 0, 0, 0, 0},
        {'A', 0x81, 'B', 'C', 'D', 'E'},      {'A', 'B', 0, 'X', 'Y', 'Z'},
        {0x80, 0x8D, 0x90, 0x9D, 0x8F, 0x20}, {'	', 'x', 0, 0, 0, 0},
        {' ', ' ', ' ', ' ', ' ', ' '},       {'E', 'U', '0', '5', '0', 'A'},
    };
    {
        std::lock_guard lock(sim.Slave().Mutex());
        for (std::size_t i = 0; i < held.size(); ++i) {
            sim.Slave().Model().coinIds[std::uint8_t(i + 1)] = held[i];
        }
    }
    CQV7_CoinsDialog* page = Open();
    const auto expectHeld = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(sim.Slave().RequestCount(185), 0u) << "no identifier sent";
        std::lock_guard lock(sim.Slave().Mutex());
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(sim.Slave().Model().coinIds[std::uint8_t(i + 1)], held[i])
                << "coin " << i + 1;
        }
    };
    sim.Slave().ClearRequests();
    Write();
    expectHeld("Write with nothing typed");

    testsupport::TempDir dir;
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(dir.File("ids.txt")));
    });
    page->SaveCoinIds();
    page->LoadCoinIds();
    sim.Slave().ClearRequests();
    Write();
    expectHeld("saved, loaded and written");

    page->Grid(0)->SetItemText(9, 1, "GB010A");
    sim.Slave().ClearRequests();
    Write();
    EXPECT_EQ(sim.Slave().RequestCount(185), 1u) << "only the identifier typed";
    std::lock_guard lock(sim.Slave().Mutex());
    EXPECT_EQ(sim.Slave().Model().coinIds[9],
              (std::vector<std::uint8_t>{'G', 'B', '0', '1', '0', 'A'}));
    EXPECT_EQ(sim.Slave().Model().coinIds[1], held[0]);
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

// Choosing an output or the enabling shown takes only that choice: what is typed elsewhere on
// the page stays, also a value the validator cannot hold (Write names it), and says nothing.
TEST_F(CoinsWindow, OutputAndViewChoicesKeepWhatIsTyped) {
    CQV7_CoinsDialog* page = Open();
    Edit(page, 7311)->setText("99999");
    Edit(page, 7305)->setText("30");
    boxes.Clear();
    auto* credit = qobject_cast<QComboBox*>(page->Control(7004));
    credit->setCurrentIndex(2);
    emit credit->activated(2);
    EXPECT_EQ(credit->currentIndex(), 2);

    page->Grid(0)->SetCheck(1, 2, false); // coin 1 off in the ccTalk enabling
    qobject_cast<QRadioButton*>(page->Control(7313))->click();
    EXPECT_EQ(page->Values().viewedMask, 1);
    EXPECT_FALSE(CoinsValues::Enabled(page->Values().inhibit, 1));
    EXPECT_EQ(page->Grid(0)->GetCheck(1, 2), CoinsValues::Enabled(page->Values().dip, 1));

    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Edit(page, 7311)->text(), "99999");
    EXPECT_EQ(Edit(page, 7305)->text(), "30");
    uikit::test::SaveScreenshot(window, "validator_coins_choices_keep_typed");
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
    EXPECT_EQ(time1->text(), "90"); // the minute shown was the held 90 s, nothing typed over it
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
    EXPECT_EQ(dialog.block.time1, 90u);
    EXPECT_EQ(dialog.block.price1, 15);
    EXPECT_EQ(dialog.block.flags, 0x01 | 0x02 | 0x08);

    qobject_cast<QLineEdit*>(dialog.Control(7334))->setText("1093"); // 65580 s > 16 bits
    EXPECT_FALSE(dialog.DisplayToBlock());
    EXPECT_TRUE(boxes.Texts().back().contains("Warning time"));
    EXPECT_EQ(dialog.block.warningTime, 0u);
}

// Times shown in whole minutes that are not whole minutes on the validator: OK with nothing
// typed keeps every held time; a time typed is taken in minutes.
TEST(TDialog, TimesShownInMinutesKeepTheHeldSecondsUntilTyped) {
    struct Case {
        const char* typed; // into service 1's time, nullptr for nothing typed
        std::uint32_t time1;
    };
    for (const Case c : {Case{nullptr, 90}, Case{"2", 120}, Case{"0", 0}}) {
        SCOPED_TRACE(c.typed ? c.typed : "nothing typed");
        uikit::test::ApplicationScope app;
        uikit::test::MessageBoxRecorder boxes;
        CQV7_TDialog dialog;
        dialog.block.time1 = 90;
        dialog.block.time2 = 150;
        dialog.block.warningTime = 59;
        dialog.block.flags = 0x01 | 0x02; // minutes, warning signal
        dialog.scaling = {5, 2};
        dialog.modelClass = 2;
        dialog.show();
        auto* time1 = qobject_cast<QLineEdit*>(dialog.Control(7328));
        EXPECT_EQ(time1->text(), "1");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(7334))->text(), "0");
        if (c.typed) {
            time1->setText(c.typed);
        }
        ASSERT_TRUE(dialog.DisplayToBlock());
        EXPECT_EQ(dialog.block.time1, c.time1);
        EXPECT_EQ(dialog.block.time2, 150u);
        EXPECT_EQ(dialog.block.warningTime, 59u);
        EXPECT_EQ(dialog.block.flags, 0x01 | 0x02);
    }
}

// An option clicked beside a value that cannot be stored: the value is named, and every field
// keeps what was typed; the options' enabling follows the click, and the unit of the times,
// which cannot convert a refused number, stays as it was.
TEST(TDialog, RefusedValueKeepsWhatIsTypedThroughTheOptions) {
    uikit::test::ApplicationScope app;
    uikit::test::MessageBoxRecorder boxes;
    CQV7_TDialog dialog;
    dialog.block.time1 = 30;
    dialog.scaling = {5, 2};
    dialog.modelClass = 2;
    dialog.show();
    auto* price1 = qobject_cast<QLineEdit*>(dialog.Control(7326));
    auto* time1 = qobject_cast<QLineEdit*>(dialog.Control(7328));
    auto* external = qobject_cast<QCheckBox*>(dialog.Control(7341));
    auto* minutes = qobject_cast<QCheckBox*>(dialog.Control(7340));
    price1->setText("99999"); // beyond 65535 units of 0.05
    time1->setText("45");

    external->click();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("cannot be stored"));
    EXPECT_TRUE(external->isChecked());
    EXPECT_TRUE(dialog.Control(7330)->isEnabled()); // service 2 follows the click
    EXPECT_EQ(price1->text(), "99999");
    EXPECT_EQ(time1->text(), "45");

    minutes->click();
    EXPECT_EQ(boxes.Texts().size(), 2u);
    EXPECT_FALSE(minutes->isChecked());
    EXPECT_EQ(price1->text(), "99999");
    EXPECT_EQ(time1->text(), "45");
    uikit::test::SaveScreenshot(&dialog, "validator_t_parameters_refused_kept");

    price1->setText("0.75");
    minutes->click(); // now the numbers convert
    EXPECT_TRUE(minutes->isChecked());
    EXPECT_EQ(time1->text(), "0");
    EXPECT_EQ(price1->text(), "0.75");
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
