// The Coins and Tubes pages in the change-giver window offscreen, with real clicks and edits:
// routes rewriting the tube table shown on the Tubes page at once, the tubes' corrections,
// and every landed page showing and storing a new image unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ui/CoinsPage.h"
#include "ui/KGTabCtrl.h"
#include "ui/StatusPage.h"
#include "ui/TubesPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;
using uikit::test::ClickBox;
using uikit::test::TypeInCell;

namespace {

using namespace cambiora::image;

class CoinsTubesTest : public WindowFixture {
protected:
    void OpenNew(const CKGPageSet& pages = LandedPages()) {
        const std::string path = dir.File("coins.kg6");
        WriteImage(path, 3);
        window = Open(path, false, pages);
        ASSERT_NE(window, nullptr);
        coins = dynamic_cast<CKG_CoinsDialog*>(window->Page(KGPageSlot::Coins));
        tubes = dynamic_cast<CKG_TubesDialog*>(window->Page(KGPageSlot::Tubes));
        ASSERT_NE(coins, nullptr);
        ASSERT_NE(tubes, nullptr);
    }
    void Show(CKGPage* page) {
        window->Tab()->SelectPage(page);
        QApplication::processEvents();
    }
    CKGMainDialog* window = nullptr;
    CKG_CoinsDialog* coins = nullptr;
    CKG_TubesDialog* tubes = nullptr;
};

TEST_F(CoinsTubesTest, ANewImageShownOnEveryPageAndStoredIsTheSameImage) {
    OpenNew();
    const std::string shown = Bytes(window->Image());
    ASSERT_TRUE(window->PagesToImage());
    EXPECT_EQ(Bytes(window->Image()), shown);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CoinsTubesTest, CheckingATubeOnTheCoinsPageShowsOnTheTubesPageAtOnce) {
    OpenNew();
    Show(coins);
    uikit::CGridCtrl* grid = coins->CoinsGrid();
    EXPECT_EQ(grid->GetItemText(0, 5), "Tube 1");
    EXPECT_EQ(grid->GetItemText(0, 11), "Cashbox");
    EXPECT_TRUE(grid->IsItemReadOnly(4, 0));
    EXPECT_TRUE(grid->GetCheck(3, 7)); // coin 3 in tube 3
    uikit::test::SaveScreenshot(&frame, "changegiver_coins_page");
    // Every header whole, on both grids, in the font in use.
    for (uikit::CGridCtrl* g : {grid, tubes->TubesGrid()}) {
        for (int c = 0; c < g->GetColumnCount(); ++c) {
            EXPECT_FALSE(g->IsTextCut(0, c)) << g->GetItemText(0, c).toStdString();
        }
    }

    // The user types a max level for coin 4 elsewhere on the Tubes page first: it stays.
    uikit::CGridCtrl* tubeGrid = tubes->TubesGrid();
    TypeInCell(tubeGrid, 2, 7, "12"); // charge level of the second record

    ClickBox(grid, 4, 7); // coin 4 into tube 3
    EXPECT_TRUE(grid->GetCheck(4, 7));
    EXPECT_FALSE(grid->GetCheck(3, 7));
    EXPECT_TRUE(grid->GetCheck(3, 11));
    EXPECT_FALSE(grid->GetCheck(4, 11));
    EXPECT_TRUE(grid->GetCheck(4, 1));
    EXPECT_EQ(window->Image().U8(Tube(3) + kTubeCoin), 4); // the record numbered 3
    EXPECT_EQ(tubeGrid->GetItemText(3, 1), " 4");
    EXPECT_EQ(tubeGrid->GetItemText(2, 7), "12");
    Show(tubes);
    uikit::test::SaveScreenshot(&frame, "changegiver_tubes_page");
    Show(coins);

    // A value edit of a coin in a tube reaches the tube at once.
    TypeInCell(grid, 4, 2, "0.30");
    EXPECT_EQ(window->Image().U16(Tube(3) + kTubeValue), 30); // the third record
    // Clicking beside a box changes nothing.
    const QRect cell = grid->GetCellRect(5, 11);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 2, cell.center().y()));
    EXPECT_TRUE(grid->GetCheck(5, 9)); // coin 5 still in tube 5
    EXPECT_FALSE(grid->GetCheck(5, 11));
    ASSERT_TRUE(window->PagesToImage());
    EXPECT_EQ(window->Image().U8(Coin(4) + CoinRouteToTube(3)), 3);
    EXPECT_EQ(window->Image().U8(Coin(3) + kCoinRouteToCashBox), 7);
    EXPECT_EQ(window->Image().U8(Tube(2) + kTubeChargeLevel), 12);
}

// A coin row that does not fit is refused with the field that failed, its own range, and the
// focus on that field: the value holds 32 bits, the change value 16, the max level a byte (a
// level beyond it is refused where it is typed too, never cut to 255); and so is a tube's
// charge level beyond its byte.
TEST_F(CoinsTubesTest, ARefusedCoinNamesTheFieldAndItsRange) {
    OpenNew();
    Show(coins);
    uikit::CGridCtrl* grid = coins->CoinsGrid();
    const struct {
        int column;
        const char* typed;
        const char* named;
        const char* largest;
        bool whereTyped;
    } cases[] = {
        {kCoinColValue, "99999999", "Coin 2, Value:\n", "42949672.95", false},
        {kCoinColChange, "700", "Coin 2, Change:\n", "655.35", false},
        {kCoinColMaxLevel, "256", "Coin 2, Max level:\n", "and 255.", true},
        {kCoinColMaxLevel, "99999999999", "Coin 2, Max level:\n", "and 255.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.named) + c.typed);
        const std::string before = Bytes(window->Image());
        const QString shown = grid->GetItemText(2, c.column);
        boxes.Clear();
        TypeInCell(grid, 2, c.column, c.typed);
        if (c.whereTyped) {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_TRUE(boxes.Texts()[0].startsWith(QString::fromUtf8(c.named)));
            EXPECT_EQ(Bytes(window->Image()), before) << "no tube took it";
        }
        boxes.Clear();
        EXPECT_FALSE(window->PagesToImage());
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(QString::fromUtf8(c.named)))
            << boxes.Texts()[0].toStdString();
        EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8(c.largest)))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(grid->GetFocusCell().row, 2);
        EXPECT_EQ(grid->GetFocusCell().col, c.column);
        EXPECT_EQ(Bytes(window->Image()), before);
        TypeInCell(grid, 2, c.column, shown.trimmed().toStdString().c_str());
    }
    boxes.Clear();
    EXPECT_TRUE(window->PagesToImage());
    EXPECT_TRUE(boxes.Texts().empty());

    Show(tubes);
    uikit::CGridCtrl* tubeGrid = tubes->TubesGrid();
    const std::string stored = Bytes(window->Image());
    TypeInCell(tubeGrid, 2, kTubeColChargeLevel, "256");
    boxes.Clear();
    EXPECT_FALSE(window->PagesToImage());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].toStdString(),
              "Tube 2, Charge Level:\nEnter an integer between 0 and 255.");
    EXPECT_EQ(tubeGrid->GetFocusCell().row, 2);
    EXPECT_EQ(tubeGrid->GetFocusCell().col, kTubeColChargeLevel);
    EXPECT_EQ(Bytes(window->Image()), stored);
    TypeInCell(tubeGrid, 2, kTubeColChargeLevel, "255");
    boxes.Clear();
    EXPECT_TRUE(window->PagesToImage());
    EXPECT_EQ(window->Image().U8(Tube(2) + kTubeChargeLevel), 255);
    Show(coins);

    // A value above what a tube's 16 bits hold keeps the coin out of the tube, and says so;
    // typed for a coin already in a tube, it is refused at once the same way.
    int free = 0; // a coin in no tube
    for (int n = 1; n <= 64 && free == 0; ++n) {
        bool inTube = false;
        for (int c = kCoinColTube1; c < kCoinColCashBox; ++c) {
            inTube = inTube || grid->GetCheck(n, c);
        }
        free = inTube ? 0 : n;
    }
    ASSERT_NE(free, 0);
    TypeInCell(grid, free, kCoinColValue, "700.00");
    EXPECT_TRUE(boxes.Texts().empty());
    const std::string before = Bytes(window->Image());
    ClickBox(grid, free, kCoinColTube1 + 2);
    EXPECT_FALSE(grid->GetCheck(free, kCoinColTube1 + 2));
    EXPECT_TRUE(grid->GetCheck(3, kCoinColTube1 + 2)); // coin 3 stays in tube 3
    EXPECT_EQ(Bytes(window->Image()), before);
    TypeInCell(grid, 3, kCoinColValue, "700.00");
    const std::vector<QString> expected(
        2, QString::fromLatin1("Coin %1, Value:\nEnter a number between 0.00 and 655.35."));
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], expected[0].arg(free));
    EXPECT_EQ(boxes.Texts()[1], expected[1].arg(3));
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    EXPECT_EQ(grid->GetFocusCell().col, kCoinColValue);
    // A value that fits goes in.
    TypeInCell(grid, free, kCoinColValue, "600.00");
    ClickBox(grid, free, kCoinColTube1 + 2);
    EXPECT_TRUE(grid->GetCheck(free, kCoinColTube1 + 2));
    EXPECT_EQ(window->Image().U16(Tube(3) + kTubeValue), 60000);
}

TEST_F(CoinsTubesTest, ATokenChosenOnTheStatusPageShowsOnTheCoinsPageAndItsValueFlowsBack) {
    OpenNew();
    auto* status = static_cast<CKG_StatusDialog*>(window->Page(KGPageSlot::Status));
    uikit::CGridCtrl* tokens = status->TokenGrid();
    auto* location = qobject_cast<QLineEdit*>(uikit::FindControl(status, 14034));
    location->setText("typed, not stored");
    auto* box = qobject_cast<QComboBox*>(tokens->EditCell(2, 1));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(2); // token 2 "Value"
    emit box->activated(2);
    QApplication::processEvents();
    uikit::CGridCtrl* grid = coins->CoinsGrid();
    EXPECT_EQ(grid->GetItemText(16, 0), "16");
    EXPECT_TRUE(grid->GetCheck(16, 1));
    EXPECT_TRUE(grid->GetCheck(16, 11));

    Show(coins);
    TypeInCell(grid, 16, 2, "0.40");
    EXPECT_EQ(window->Image().U16(Token(2) + kTokenValue), 40);
    EXPECT_EQ(tokens->GetItemText(2, 3), "0.40");
    EXPECT_EQ(location->text(), "typed, not stored");
}

TEST_F(CoinsTubesTest, TubesCorrectTypedLevelsOnRed) {
    OpenNew();
    Show(tubes);
    uikit::CGridCtrl* grid = tubes->TubesGrid();
    EXPECT_EQ(grid->GetItemText(0, 4), "Max User LEvel");
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(grid->GetItemBkColour(k, 5), QColor(255, 0, 0)) << k; // min level 3
        EXPECT_TRUE(grid->IsItemReadOnly(k, 6));
    }
    EXPECT_EQ(grid->GetItemBkColour(1, 1), QColor(236, 233, 216));
    const QRect last = grid->GetCellRect(6, 7);
    EXPECT_TRUE(grid->viewport()->rect().contains(last)); // all seven rows in view
    uikit::test::SaveScreenshot(&frame, "changegiver_tubes_page");

    const int maxUser = grid->GetItemText(1, 4).trimmed().toInt();
    TypeInCell(grid, 1, 5, "10");
    EXPECT_EQ(grid->GetItemText(1, 5), "10");
    EXPECT_EQ(grid->GetItemBkColour(1, 5), QColor(255, 255, 224));
    TypeInCell(grid, 1, 5, QString::number(maxUser + 5));
    EXPECT_EQ(grid->GetItemText(1, 5).trimmed().toInt(), maxUser);
    EXPECT_EQ(grid->GetItemBkColour(1, 5), QColor(255, 0, 0));
    TypeInCell(grid, 1, 4, "250");
    EXPECT_EQ(grid->GetItemText(1, 4).trimmed(), grid->GetItemText(1, 3).trimmed());
    EXPECT_EQ(grid->GetItemBkColour(1, 4), QColor(255, 0, 0));
    ASSERT_TRUE(window->PagesToImage());
    EXPECT_EQ(window->Image().U8(Tube(1) + kTubeMaxUserLevel),
              window->Image().U8(Tube(1) + kTubeMaxLevel));

    // A tube whose max level is its byte's largest: levels typed beyond the byte are corrected
    // as any level beyond the one above it, shown as the byte keeps them.
    window->Image().SetU8(Tube(2) + kTubeMaxLevel, 255);
    window->ImageToPages();
    for (const int column : {4, 5}) {
        SCOPED_TRACE(column);
        TypeInCell(grid, 2, 4, "255");
        TypeInCell(grid, 2, column, "300");
        EXPECT_EQ(grid->GetItemText(2, column).trimmed().toStdString(), "255");
        EXPECT_EQ(grid->GetItemBkColour(2, column), QColor(255, 0, 0));
        ASSERT_TRUE(window->PagesToImage());
        EXPECT_EQ(window->Image().U8(Tube(2) + (column == 4 ? kTubeMaxUserLevel : kTubeMinLevel)),
                  255);
    }
}

} // namespace
