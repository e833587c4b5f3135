// The Sorting page offscreen: colours from the paths and the override checks (also after a
// click on an override box), typed values refused outside their range, the enabling rules per
// model class, the edits collected, and the page inside the window against the simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "model/ValidatorTextIds.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/test/message_box_recorder.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

#include "model/ModelClass.h"
#include "model/SorterModel.h"
#include "serilon/Serilon.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7SorterDialog.h"
#include "uikit/color_controls.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/screenshot.h"

namespace qv4hd {
namespace {

const QColor kCell(255, 255, 224);
const QColor kGrey(236, 233, 216);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

class SorterPage : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t n = 0; n < kSorterCoins; ++n) {
            for (std::size_t k = 0; k < kSorterPositions; ++k) {
                values.paths[n][k] = std::uint8_t(1 + (n + k) % 8);
            }
        }
        values.readPaths = values.paths;
        values.overrideStatus = 0xFF;
        values.defaultPath = 2;
        values.actuation = {1, 2, 4, 7, 0, 0, 0, 0};
        values.times = {100, 200, 300, 400, 500, 600, 700, 65535};
        values.readActuation = values.actuation;
        values.readTimes = values.times;
        page.resize(900, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    void Show(std::uint8_t modelClass, int sixtyFour = 0) {
        PageContext context;
        context.modelClass = modelClass;
        context.sixtyFourCoins = sixtyFour;
        page.SetContext(context);
        page.ShowPage(values);
    }
    QColor Colour(int coin, int position) const {
        return page.SorterGrid()->GetItemBkColour(coin, position);
    }
    uikit::test::ApplicationScope app;
    CSorterModel values;
    CQV7_SorterDialog page;
};

TEST_F(SorterPage, ColoursShowTheExitEachCoinTakes) {
    values.overrideStatus = 0xFE; // exit 1 disabled
    Show(kClassProfessional);
    // Coin 1 goes 1, 2, ...: its first exit is disabled, the second takes it.
    EXPECT_EQ(Colour(1, 1), kRed);
    EXPECT_EQ(Colour(1, 2), kGreen);
    EXPECT_EQ(Colour(1, 3), kCell);
    // Coin 2 goes 2, ..., 8, 1: exit 1 at position 8.
    EXPECT_EQ(Colour(2, 1), kGreen);
    EXPECT_EQ(Colour(2, 8), kRed);
    EXPECT_EQ(page.DefaultPathEdit()->BkColor(), kCell);
    uikit::test::SaveScreenshot(&page, "validator_sorter_page");
}

TEST_F(SorterPage, EveryExitDisabledMakesAllCellsRedAndTheDefaultPathGreen) {
    values.overrideStatus = 0;
    Show(kClassFull);
    for (int n = 1; n <= 64; ++n) {
        for (int k = 1; k <= 8; ++k) {
            ASSERT_EQ(Colour(n, k), kRed) << n << "," << k;
        }
    }
    EXPECT_EQ(page.DefaultPathEdit()->BkColor(), kGreen);
    uikit::test::SaveScreenshot(&page, "validator_sorter_page_all_disabled");
}

TEST_F(SorterPage, ClickingAnOverrideBoxRecolours) {
    Show(kClassProfessional);
    ASSERT_EQ(Colour(1, 1), kGreen); // coin 1: exit 1 first
    uikit::CGridCtrl* grid = page.OverrideGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCheckBoxRect(1, 1).center());
    EXPECT_FALSE(grid->GetCheck(1, 1));
    EXPECT_EQ(Colour(1, 1), kRed);
    EXPECT_EQ(Colour(1, 2), kGreen);
    // A path cell edited is coloured only at the next click.
    uikit::test::TypeInCell(page.SorterGrid(), 3, 1, "1");
    EXPECT_EQ(page.SorterGrid()->GetItemText(3, 1), "1");
    EXPECT_EQ(Colour(3, 1), kGreen);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCheckBoxRect(1, 5).center());
    EXPECT_EQ(Colour(3, 1), kRed);
}

TEST_F(SorterPage, ValuesOutsideTheirRangeAreRefused) {
    Show(kClassProfessional);
    const struct {
        uikit::CGridCtrl* grid;
        int row, col;
        const char* typed;
        const char* kept;
    } cases[] = {
        {page.SorterGrid(), 1, 1, "9", "1"},
        {page.SorterGrid(), 1, 1, "0", "1"},
        {page.SorterGrid(), 1, 1, "8", "8"},
        {page.CustomGrid(), 1, 4, "70000", "  100"},
        {page.CustomGrid(), 1, 4, "99999999999999999999999", "  100"},
        {page.CustomGrid(), 1, 4, "65535", "65535"},
    };
    uikit::test::MessageBoxRecorder refusals;
    for (const auto& c : cases) {
        refusals.Clear();
        uikit::test::TypeInCell(c.grid, c.row, c.col, c.typed);
        EXPECT_EQ(c.grid->GetItemText(c.row, c.col), c.kept) << c.typed;
        const bool refused = QString::fromLatin1(c.typed) != QString::fromLatin1(c.kept);
        EXPECT_EQ(refusals.Texts().size(), refused ? 1u : 0u) << c.typed;
        if (refused) {
            EXPECT_EQ(refusals.Texts().front(), c.grid == page.SorterGrid()
                                                    ? "Enter an integer between 1 and 8."
                                                    : "Enter an integer between 0 and 65535.");
            c.grid->EndEditing();
        }
    }
}

// The default path is a byte: a number beyond it is refused as the field is left, with its
// range, and stays as typed to be corrected there (nothing typed is dropped unseen); Write then
// names the page and the field and takes nothing, rather than cutting it to 255.
TEST_F(SorterPage, DefaultPathBeyondAByteIsRefusedWhereTypedAndAtWrite) {
    Show(kClassProfessional);
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    uikit::CColorEdit* edit = page.DefaultPathEdit();
    const struct {
        const char* typed;
        const char* refusal; // empty: taken
    } cases[] = {
        {"300", "Enter an integer between 0 and 255."},
        {"-1", "Enter an integer between 0 and 255."},
        {"", "Enter an integer between 0 and 255."},
        {"255", ""},
        {"0", ""},
    };
    uikit::test::MessageBoxRecorder refusals;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        refusals.Clear();
        edit->setFocus();
        edit->selectAll();
        if (*c.typed == '\0') {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, c.typed);
        }
        QTest::keyClick(edit, Qt::Key_Tab); // leaves the field
        QApplication::processEvents();
        EXPECT_EQ(edit->text().toStdString(), c.typed) << "what was typed stays";
        CSorterModel collected = values;
        if (*c.refusal == '\0') {
            EXPECT_TRUE(refusals.Texts().empty());
            ASSERT_TRUE(page.CollectEdits(collected));
            EXPECT_EQ(collected.defaultPath, QString(c.typed).toUInt());
            EXPECT_TRUE(refusals.Texts().empty());
            continue;
        }
        ASSERT_EQ(refusals.Texts(), std::vector<QString>{c.refusal}) << refusals.Texts().size();
        EXPECT_TRUE(edit->hasFocus()) << "the user corrects it where it was typed";
        refusals.Clear();
        EXPECT_FALSE(page.CollectEdits(collected));
        EXPECT_EQ(refusals.Texts(),
                  std::vector<QString>{QString("Page Sorting, Default sorter path:\n%1\nNothing "
                                               "was written.")
                                           .arg(c.refusal)});
        EXPECT_EQ(collected.defaultPath, values.defaultPath) << "nothing cut to fit";
        EXPECT_EQ(edit->text().toStdString(), c.typed);
    }
    uikit::test::SaveScreenshot(&page, "validator_sorter_default_path_refused");
}

TEST_F(SorterPage, EnablingFollowsTheModelClass) {
    Show(kClassRestricted);
    EXPECT_FALSE(page.CustomGrid()->isEnabled());
    EXPECT_EQ(page.CustomGrid()->GetItemBkColour(1, 4), kGrey);
    EXPECT_TRUE(page.SorterGrid()->isEnabled());
    // A 16-coin device never takes coins 17..64: their rows are read-only.
    EXPECT_FALSE(page.SorterGrid()->IsItemReadOnly(16, 1));
    EXPECT_TRUE(page.SorterGrid()->IsItemReadOnly(17, 1));
    EXPECT_EQ(page.SorterGrid()->EditCell(17, 1), nullptr);

    Show(kClassProfessional);
    EXPECT_TRUE(page.CustomGrid()->isEnabled());
    EXPECT_EQ(page.CustomGrid()->GetItemBkColour(1, 4), kCell);
    EXPECT_FALSE(page.SorterGrid()->IsItemReadOnly(64, 8));

    page.ClearPage();
    EXPECT_FALSE(page.SorterGrid()->isEnabled());
    EXPECT_FALSE(page.DefaultPathEdit()->isEnabled());
    EXPECT_EQ(Colour(1, 1), kGrey);
    uikit::test::SaveScreenshot(&page, "validator_sorter_page_cleared");
}

TEST_F(SorterPage, CollectEditsTakesGridsChecksAndDefaultPath) {
    Show(kClassProfessional);
    uikit::test::TypeInCell(page.SorterGrid(), 17, 3, "5");
    uikit::test::TypeInCell(page.CustomGrid(), 2, 4, "1234");
    QTest::mouseClick(page.CustomGrid()->viewport(), Qt::LeftButton, {},
                      page.CustomGrid()->GetCheckBoxRect(2, 3).center());
    QTest::mouseClick(page.OverrideGrid()->viewport(), Qt::LeftButton, {},
                      page.OverrideGrid()->GetCheckBoxRect(1, 8).center());
    page.DefaultPathEdit()->setText("7");
    CSorterModel collected = values;
    ASSERT_TRUE(page.CollectEdits(collected));
    EXPECT_EQ(collected.paths[16][2], 5);
    EXPECT_EQ(collected.readPaths, values.readPaths);
    EXPECT_EQ(collected.times[1], 1234);
    EXPECT_EQ(collected.actuation[1], 2 | 4);
    EXPECT_EQ(collected.actuation[3], 7);
    EXPECT_EQ(collected.overrideStatus, 0x7F);
    EXPECT_EQ(collected.defaultPath, 7);
}

// The page in the window, read from and written to the simulator by the window's Read and
// Write: a typed exit and an override click reach the device.
class SorterPageInWindow : public validator_test::ValidatorSimWindowTest {
protected:
    SorterPageInWindow() : ValidatorSimWindowTest({.size = {1100, 850}}, "validator-full") {}
};

TEST_F(SorterPageInWindow, EditsAreWrittenByTheWindow) {
    // Option bit 26 set: the device is set up for 16 coins and 4 paths (the Status page reads
    // it and shares it with this page).
    sim.SetField("option", {0x04, 0x00, 0x00, 0x00});
    OpenWindow();
    auto* page = SelectPage<CQV7_SorterDialog>(PageSlot::Sorting);
    // Coin 1 of this model goes 2, 3, 4, 5.
    EXPECT_EQ(page->SorterGrid()->GetItemText(1, 1), "2");
    EXPECT_EQ(page->SorterGrid()->GetItemText(1, 5), "0");
    EXPECT_TRUE(page->SorterGrid()->IsItemReadOnly(17, 1)) << "a 16-coin device";
    uikit::test::TypeInCell(page->SorterGrid(), 1, 1, "7");
    uikit::CGridCtrl* override = page->OverrideGrid();
    uikit::test::ClickBox(override, 1, 7);
    EXPECT_EQ(page->SorterGrid()->GetItemBkColour(1, 1), QColor(255, 0, 0)) << "exit 7 disabled";
    uikit::test::SaveScreenshot(window, "validator_sorter_page_in_window");
    window->OnWrite();
    ASSERT_TRUE(validator_test::WaitFor([&] { return !window->CommandRunning(); }))
        << "the window's command never ended";
    {
        std::lock_guard lock(sim.Slave().Mutex());
        EXPECT_EQ(sim.Slave().Model().sorterPaths[1], (std::vector<std::uint8_t>{7, 3, 4, 5}));
        EXPECT_EQ(sim.Slave().Model().sorterOverride, 0xBF);
    }
    EXPECT_TRUE(boxes.Texts().empty());
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

// Each sort position of a coin typed with an exit where the page lets it be typed: after Write
// and after a Read the page shows what the validator holds. A position the validator does not
// take from a write (beyond four paths; beyond the first on a restricted validator with 16
// coins) cannot be typed, so nothing is shown as kept that the validator does not hold.
class SorterPositionsInWindow : public validator_test::ValidatorWindowTest {
protected:
    SorterPositionsInWindow() : ValidatorWindowTest({.size = {1100, 850}}) {}
};

TEST_F(SorterPositionsInWindow, EveryPositionTypedIsHeldOrCannotBeTyped) {
    struct Case {
        const char* preset;
        std::vector<std::uint8_t> option; // empty: the preset's
        int editable;                     // positions of coin 1 that can be typed
    };
    const Case cases[] = {
        {"validator-full", {0x04, 0x00, 0x00, 0x00}, 4}, // 16 coins, 4 paths
        // As it leaves the factory, with "64 Coins / 8 Paths" off (bit 26 set): 16 coins.
        {"validator-restricted", {0xD4, 0x7F, 0xD8, 0xFF}, 1},
        {"validator", {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        devsim::validator::ValidatorSim sim(ports, "COM3",
                                            *devsim::validator::FindValidatorPreset(c.preset));
        if (!c.option.empty()) {
            sim.SetField("option", c.option);
        }
        OpenWindow();
        auto* page = SelectPage<CQV7_SorterDialog>(PageSlot::Sorting);
        uikit::CGridCtrl* grid = page->SorterGrid();
        const auto expectShownAsHeld = [&](const char* step) {
            SCOPED_TRACE(step);
            std::vector<std::uint8_t> held;
            {
                std::lock_guard lock(sim.Slave().Mutex());
                held = sim.Slave().Model().sorterPaths[1];
            }
            held.resize(kSorterPositions, 0);
            for (int k = 1; k <= int(kSorterPositions); ++k) {
                EXPECT_EQ(grid->GetItemText(1, k), QString::number(held[std::size_t(k - 1)]))
                    << "Sort " << k;
            }
        };
        for (int k = 1; k <= int(kSorterPositions); ++k) {
            if (grid->IsItemReadOnly(1, k)) {
                EXPECT_EQ(grid->EditCell(1, k), nullptr);
                continue;
            }
            EXPECT_LE(k, c.editable) << "Sort " << k << " can be typed";
            uikit::test::TypeInCell(grid, 1, k, QString::number(9 - k));
        }
        window->OnWrite();
        ASSERT_TRUE(validator_test::WaitFor([&] { return !window->CommandRunning(); }));
        EXPECT_TRUE(boxes.Texts().empty());
        expectShownAsHeld("written");
        EXPECT_EQ(grid->GetItemText(1, c.editable), QString::number(9 - c.editable))
            << "the last position that can be typed arrived";
        window->OnRead();
        ASSERT_TRUE(validator_test::WaitFor(
            [&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
        expectShownAsHeld("read again");
        CloseWindow();
    }
}

} // namespace
} // namespace qv4hd
