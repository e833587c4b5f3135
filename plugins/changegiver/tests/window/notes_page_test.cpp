// The Notes/CashLess page in the change-giver window offscreen: the notes grid edited in place
// and the cashless amounts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "uikit/test/grid_input.h"
#include "ui/NotesCashlessPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;
using uikit::test::ClickBox;
using uikit::test::TypeInCell;

namespace {

using namespace cambiora::image;

class NotesPageTest : public WindowFixture {
protected:
    CKG_NotesCashlessDialog* OpenNew() {
        CKGPageSet set;
        set.pages[KGPageSlot::NotesCashless] = LandedPages().pages.at(KGPageSlot::NotesCashless);
        const std::string path = dir.File("notes.kg6");
        WriteImage(path, 9);
        window = Open(path, false, set);
        EXPECT_NE(window, nullptr);
        return window
                   ? static_cast<CKG_NotesCashlessDialog*>(window->Page(KGPageSlot::NotesCashless))
                   : nullptr;
    }
    CKGMainDialog* window = nullptr;
};

TEST_F(NotesPageTest, NotesAndCashlessAmountsEditedAndStored) {
    CKG_NotesCashlessDialog* page = OpenNew();
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl* grid = page->NotesGrid();
    EXPECT_EQ(grid->GetRowCount(), 17);
    EXPECT_EQ(grid->GetItemText(0, 0), "Note");
    EXPECT_EQ(grid->GetItemText(0, 2), "Enable");
    EXPECT_EQ(grid->GetItemText(16, 0), "16");
    EXPECT_EQ(grid->GetItemText(4, 1), "0.50");
    EXPECT_TRUE(grid->GetCheck(4, 2));
    EXPECT_FALSE(grid->GetCheck(5, 2));
    auto* bonus = qobject_cast<QLineEdit*>(uikit::FindControl(page, 14064));
    EXPECT_EQ(bonus->text(), "1.00");
    uikit::test::SaveScreenshot(&frame, "changegiver_notes_page");

    TypeInCell(grid, 5, 1, "5x.0"); // a cell of digits and points: refused, the text stays
    EXPECT_EQ(grid->GetItemText(5, 1), "0.00");
    TypeInCell(grid, 5, 1, "5");
    ClickBox(grid, 5, 2);
    EXPECT_TRUE(grid->GetCheck(5, 2));
    bonus->setText("1");
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(window->Image().U16(NoteValue(5)), 500);
    EXPECT_EQ(window->Image().U8(NoteEnable(5)), 1);
    EXPECT_EQ(window->Image().U32(kBonusAmount), 100u);

    TypeInCell(grid, 6, 1, "1000");
    EXPECT_FALSE(page->ControlsToImage());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().front(), "Enter a number between 0.00 and 655.35.");
    EXPECT_EQ(window->Image().U16(NoteValue(6)), 0);
}

} // namespace
