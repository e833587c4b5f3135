// The Notes/CashLess page in the change-giver window offscreen: the notes grid edited in place
// and the cashless amounts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ui/NotesCashlessPage.h"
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

class NotesPageTest : public WindowFixture {
protected:
    CKG_NotesCashlessDialog* OpenNew() { return OpenWith(MakeImage(9)); }
    CKG_NotesCashlessDialog* OpenWith(CKGImage image) {
        CKGPageSet set;
        set.pages[KGPageSlot::NotesCashless] = LandedPages().pages.at(KGPageSlot::NotesCashless);
        const std::string path = dir.File("notes.kg6");
        image.StoreChecksum();
        testsupport::WriteWholeFile(path, Bytes(image));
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
    ASSERT_EQ(boxes.Texts().size(), 2u); // where typed, and again at the store
    EXPECT_EQ(boxes.Texts().back(), "Note 6, Value:\nEnter a number between 0.00 and 655.35.");
    EXPECT_EQ(window->Image().U16(NoteValue(6)), 0);
}

// A note's value holds 16 bits: an amount beyond them is refused where it is typed, naming the
// note and the range, with the focus left on the cell; the store refuses it too, so its low
// bits never reach the image. The largest amount that fits goes in.
TEST_F(NotesPageTest, ANoteValueTooLargeForSixteenBitsIsRefusedWhereTyped) {
    struct Case {
        std::uint8_t decimals;
        const char* typed;
        const char* refusal; // empty: taken
        std::uint16_t stored;
    };
    const Case cases[] = {
        {0, "99999", "Note 3, Value:\nEnter a number between 0 and 65535.", 0},
        {0, "65536", "Note 3, Value:\nEnter a number between 0 and 65535.", 0},
        {0, "65535", "", 65535},
        {2, "99999", "Note 3, Value:\nEnter a number between 0.00 and 655.35.", 0},
        {2, "655.36", "Note 3, Value:\nEnter a number between 0.00 and 655.35.", 0},
        {2, "655.35", "", 65535},
        {3, "65.536", "Note 3, Value:\nEnter a number between 0.000 and 65.535.", 0},
        {3, "9.5", "", 9500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.decimals));
        CKGImage image = MakeImage(9);
        image.SetU8(kDecimals, c.decimals);
        image.SetU16(NoteValue(3), 0);
        boxes.Clear();
        CKG_NotesCashlessDialog* page = OpenWith(image);
        ASSERT_NE(page, nullptr);
        uikit::CGridCtrl* grid = page->NotesGrid();
        grid->SetFocusCell(1, 2);
        TypeInCell(grid, 3, 1, c.typed);
        ExpectTypedAmount(page, grid, 3, 1, c.refusal);
        EXPECT_EQ(window->Image().U16(NoteValue(3)), c.stored);
        CloseWindows();
    }
}

} // namespace
