// The Prices page in the change-giver window offscreen: a new image, Apply and Set through
// their buttons, the period lists and "Enable Line B", with line B's prices kept while it is
// off.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ui/KGTabCtrl.h"
#include "ui/PricesPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;
using uikit::test::ClickBox;
using uikit::test::TypeInCell;
using uikit::test::WaitFor;

namespace {

using namespace cambiora::image;

class PricesPageTest : public WindowFixture {
protected:
    CKG_PricesDialog* OpenWith(CKGImage image) {
        CKGPageSet set;
        set.pages[KGPageSlot::Prices] = LandedPages().pages.at(KGPageSlot::Prices);
        const std::string path = dir.File("prices.kg6");
        image.StoreChecksum();
        testsupport::WriteWholeFile(path, Bytes(image));
        window = Open(path, false, set);
        EXPECT_NE(window, nullptr);
        return window ? static_cast<CKG_PricesDialog*>(window->Page(KGPageSlot::Prices)) : nullptr;
    }
    // A fresh window on a new image with `decimals`, no message shown yet.
    CKG_PricesDialog* OpenAt(std::uint8_t decimals) {
        CKGImage image = MakeImage(1);
        image.SetU8(kDecimals, decimals);
        boxes.Clear();
        return OpenWith(image);
    }
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
        QApplication::processEvents();
    }
    std::uint32_t Price(std::size_t line, std::size_t field) const {
        return window->Image().U32(line + field);
    }
    CKGMainDialog* window = nullptr;
};

TEST_F(PricesPageTest, ANewImage) {
    CKG_PricesDialog* page = OpenWith(MakeImage(1));
    ASSERT_NE(page, nullptr);
    const auto& a = page->Line(PriceLine::A);
    const auto& b = page->Line(PriceLine::B);
    EXPECT_EQ(a.grid->GetItemText(0, 0), "N.");
    EXPECT_EQ(a.grid->GetItemText(100, 0), "100");
    EXPECT_EQ(a.grid->GetItemText(1, 0), "  1");
    EXPECT_EQ(a.grid->GetItemText(1, 1), "1.00");
    EXPECT_EQ(b.grid->GetItemText(100, 2), "2.00");
    EXPECT_TRUE(a.percent->isChecked());
    EXPECT_EQ(a.fixedEdit->text(), "0.00");
    EXPECT_FALSE(a.fixedEdit->isEnabled());
    EXPECT_EQ(page->FromMonth()->currentText(), "April");
    EXPECT_EQ(page->ToDay()->currentText(), "1");
    EXPECT_TRUE(page->EnableLineBBox()->isChecked());
    EXPECT_EQ(page->PeriodText(1)->text(), "1 January -> 31 March");
    EXPECT_EQ(page->PeriodText(2)->text(), "2 September -> 31 December");
    uikit::test::SaveScreenshot(&frame, "changegiver_prices_page");
    const std::string shown = Bytes(window->Image());
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(Bytes(window->Image()), shown);
}

TEST_F(PricesPageTest, ApplyAndSetStoreThePageFirst) {
    CKG_PricesDialog* page = OpenWith(MakeImage(1));
    ASSERT_NE(page, nullptr);
    const auto& a = page->Line(PriceLine::A);
    const auto& b = page->Line(PriceLine::B);
    TypeInCell(a.grid, 2, 1, "0.20");
    a.fixed->click();
    EXPECT_TRUE(a.fixedEdit->isEnabled());
    a.fixedEdit->setText("0.30");
    TypeInCell(b.grid, 5, 1, "3.33"); // an unsaved edit of the other line
    a.apply->click();
    EXPECT_EQ(a.grid->GetItemText(1, 2), "0.70");
    EXPECT_EQ(a.grid->GetItemText(2, 2), "0.00");
    EXPECT_EQ(Price(kPriceLineA, kDiscountAmount), 30u);
    EXPECT_EQ(b.grid->GetItemText(5, 1), "3.33");

    b.percent->click();
    b.percentEdit->setText("15");
    TypeInCell(b.grid, 1, 1, "1.99");
    b.apply->click();
    EXPECT_EQ(b.grid->GetItemText(1, 2), "1.69");

    b.percentEdit->setText("101");
    a.allEdit->setText("2.5");
    a.set->click();
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().front(), "Enter an integer between 0 and 100.");
    EXPECT_EQ(Price(kPriceLineA, CashPrice(1)), 100u); // refused: nothing set
    b.percentEdit->setText("15");
    a.set->click();
    EXPECT_EQ(Price(kPriceLineA, CashPrice(7)), 250u);
    EXPECT_EQ(Price(kPriceLineA, CashlessPrice(100)), 250u);
    EXPECT_EQ(Price(kPriceLineB, CashPrice(5)), 333u); // stored, not dropped
    EXPECT_EQ(a.grid->GetItemText(3, 1), "2.50");

    a.allEdit->setText("-1");
    a.set->click();
    EXPECT_EQ(boxes.Texts().back(),
              "Line A, All prices:\nEnter a number between 0.00 and 42949672.95.");
    EXPECT_EQ(Price(kPriceLineA, CashPrice(7)), 250u);
}

// A price holds 32 bits: 99999 fits at every decimals setting and is taken as typed; an amount
// beyond 32 bits is refused where it is typed, naming the line, the selection and the column
// with the range, the focus left on the cell, and the store refuses it too.
TEST_F(PricesPageTest, APriceIsRefusedWhereTypedOnlyWhenItsThirtyTwoBitsCannotHoldIt) {
    struct Case {
        std::uint8_t decimals;
        PriceLine line;
        int col;
        const char* typed;
        const char* refusal; // empty: taken
        std::uint32_t stored;
    };
    const Case cases[] = {
        {0, PriceLine::A, 1, "99999", "", 99999u},
        {2, PriceLine::A, 2, "99999", "", 9999900u},
        {3, PriceLine::B, 2, "99999", "", 99999000u},
        {2, PriceLine::B, 1, "42949672.95", "", 4294967295u},
        {0, PriceLine::A, 2, "4294967296",
         "Line A, N. 5, Cashless:\nEnter a number between 0 and 4294967295.", 200u},
        {2, PriceLine::B, 1, "42949672.96",
         "Line B, N. 5, Cash:\nEnter a number between 0.00 and 42949672.95.", 100u},
        {3, PriceLine::A, 1, "99999999",
         "Line A, N. 5, Cash:\nEnter a number between 0.000 and 4294967.295.", 100u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.decimals));
        CKG_PricesDialog* page = OpenAt(c.decimals);
        ASSERT_NE(page, nullptr);
        uikit::CGridCtrl* grid = page->Line(c.line).grid;
        grid->SetFocusCell(1, 1);
        TypeInCell(grid, 5, c.col, c.typed);
        ExpectTypedAmount(page, grid, 5, c.col, c.refusal);
        const std::size_t line = c.line == PriceLine::A ? kPriceLineA : kPriceLineB;
        EXPECT_EQ(Price(line, c.col == 1 ? CashPrice(5) : CashlessPrice(5)), c.stored);
        CloseWindows();
    }
}

// The fixed discount and the "all prices" amount are 32-bit fields too: an amount the field
// cannot hold is refused as soon as the user leaves the edit, naming the line and the edit with
// the range, and the edit keeps the focus with its text selected; Apply and Set refuse it the
// same way and change nothing.
TEST_F(PricesPageTest, ADiscountOrAllPricesAmountIsRefusedWhereTyped) {
    enum class Edit { Fixed, All };
    struct Case {
        std::uint8_t decimals;
        PriceLine line;
        Edit edit;
        const char* typed;
        const char* refusal; // empty: taken
    };
    const Case cases[] = {
        {2, PriceLine::A, Edit::Fixed, "0.30", ""},
        {2, PriceLine::B, Edit::All, "42949672.95", ""},
        {0, PriceLine::A, Edit::All, "99999", ""},
        {2, PriceLine::A, Edit::Fixed, "42949672.96",
         "Line A, Discount, Fixed:\nEnter a number between 0.00 and 42949672.95."},
        {3, PriceLine::B, Edit::Fixed, "-1",
         "Line B, Discount, Fixed:\nEnter a number between 0.000 and 4294967.295."},
        {2, PriceLine::A, Edit::All, "99999999",
         "Line A, All prices:\nEnter a number between 0.00 and 42949672.95."},
        {0, PriceLine::B, Edit::All, "4294967296",
         "Line B, All prices:\nEnter a number between 0 and 4294967295."},
        // the decimal comma: its whole part alone would be taken without a word
        {2, PriceLine::A, Edit::All, "1,50",
         "Line A, All prices:\nEnter a number between 0.00 and 42949672.95."},
        {1, PriceLine::B, Edit::Fixed, "0,3",
         "Line B, Discount, Fixed:\nEnter a number between 0.0 and 429496729.5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.decimals));
        CKG_PricesDialog* page = OpenAt(c.decimals);
        ASSERT_NE(page, nullptr);
        window->activateWindow();
        const auto& l = page->Line(c.line);
        l.fixed->click();
        QLineEdit* edit = c.edit == Edit::Fixed ? l.fixedEdit : l.allEdit;
        QPushButton* command = c.edit == Edit::Fixed ? l.apply : l.set;
        const std::string before = Bytes(window->Image());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        l.percent->setFocus(); // the user leaves the edit
        QApplication::processEvents();
        if (*c.refusal == '\0') {
            EXPECT_TRUE(boxes.Texts().empty());
            command->click();
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_NE(Bytes(window->Image()), before);
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts().front(), c.refusal);
            EXPECT_EQ(window->focusWidget(), edit);
            EXPECT_EQ(edit->selectedText(), c.typed);
            l.percent->setFocus(); // left again unchanged: said once is enough
            QApplication::processEvents();
            EXPECT_EQ(boxes.Texts().size(), 1u);
            command->click();
            ASSERT_EQ(boxes.Texts().size(), 2u);
            EXPECT_EQ(boxes.Texts().back(), c.refusal);
            EXPECT_EQ(window->focusWidget(), edit);
            EXPECT_EQ(Bytes(window->Image()), before);
        }
        CloseWindows();
    }
}

TEST_F(PricesPageTest, PeriodListsAndLineB) {
    CKG_PricesDialog* page = OpenWith(MakeImage(1));
    ASSERT_NE(page, nullptr);
    const auto& b = page->Line(PriceLine::B);

    page->EnableLineBBox()->click(); // off: the whole year
    EXPECT_FALSE(page->EnableLineBBox()->isChecked());
    EXPECT_EQ(window->Image().U8(kPriceLineB + kPeriodDay), 31);
    EXPECT_EQ(window->Image().U8(kPriceLineB + kPeriodMonth), 12);
    EXPECT_EQ(b.grid->GetItemText(1, 1), "0.00");
    EXPECT_FALSE(b.grid->isEnabled());
    EXPECT_EQ(b.grid->GetDefaultBkColour(), QColor(160, 160, 160));
    EXPECT_EQ(page->PeriodText(1)->text(), "");
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(Price(kPriceLineB, CashPrice(1)), 100u); // kept while off

    page->EnableLineBBox()->click(); // on: 1 January to 1 June
    EXPECT_EQ(page->PeriodText(1)->text(), "2 June -> 31 December");
    EXPECT_EQ(b.grid->GetItemText(1, 1), "1.00"); // the stored prices again

    // To 31 May, then To month April: the day becomes 30.
    Choose(page->ToMonth(), 4);
    Choose(page->ToDay(), 30);
    Choose(page->ToMonth(), 3);
    EXPECT_EQ(page->ToDay()->currentText(), "30");
    EXPECT_EQ(page->ToDay()->count(), 30);
    EXPECT_EQ(window->Image().U8(kPriceLineB + kPeriodDay), 30);
    EXPECT_EQ(window->Image().U8(kPriceLineB + kPeriodMonth), 4);

    // From after To: refused, the lists return to the stored period.
    Choose(page->FromMonth(), 6);
    EXPECT_EQ(page->FromMonth()->currentText(), "January");
    EXPECT_EQ(window->Image().U8(kPriceLineA + kPeriodMonth), 1);
}

TEST_F(PricesPageTest, PeriodBytesOutsideTheirRangeAreShownAsNoChoice) {
    CKGImage image = MakeImage(1);
    image.SetU8(kPriceLineA + kPeriodDay, 0);
    image.SetU8(kPriceLineB + kPeriodMonth, 13);
    CKG_PricesDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FromDay()->currentIndex(), -1);
    EXPECT_EQ(page->ToMonth()->currentIndex(), -1);
    EXPECT_EQ(page->PeriodText(1)->text(), "");
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(window->Image().U8(kPriceLineA + kPeriodDay), 0);
    EXPECT_EQ(window->Image().U8(kPriceLineB + kPeriodMonth), 13);
}

// A price typed into a cell and saved (Write, or "Save as..." onto another file) is no unsaved
// change any more: Read and Cancel ask nothing afterwards, also once the cell's editor, closed
// by the click on the button, has been freed by the event loop.
TEST_F(PricesPageTest, ASavedPriceIsNoUnsavedChange) {
    enum class Save { Write, SaveAs };
    enum class Then { Read, Cancel };
    for (const Save save : {Save::Write, Save::SaveAs}) {
        for (const Then then : {Then::Read, Then::Cancel}) {
            SCOPED_TRACE(std::string(save == Save::Write ? "Write" : "Save as") + ", then " +
                         (then == Then::Read ? "Read" : "Cancel"));
            CKG_PricesDialog* page = OpenAt(2);
            ASSERT_NE(page, nullptr);
            frame.activateWindow();
            ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &frame; }));
            QPointer<CKGMainDialog> open = window;
            uikit::CGridCtrl* grid = page->Line(PriceLine::A).grid;
            // Typed, and the button clicked while the cell's editor is still open.
            auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(3, 1));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
            edit->selectAll();
            QTest::keyClicks(edit, "4.5");
            EXPECT_TRUE(window->HoldsUnsavedChanges());
            const std::string copy = dir.File("copy.kg6");
            std::filesystem::remove(copy);
            QPushButton* button = window->Button(kWindowWrite);
            if (save == Save::SaveAs) {
                files.answers.push_back(QString::fromStdString(copy));
                button = window->Button(kWindowSaveAs);
            }
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(Price(kPriceLineA, CashPrice(3)), 450u);
            const std::string bytes =
                testsupport::ReadWholeFile(save == Save::Write ? window->FilePath() : copy);
            ASSERT_EQ(bytes.size(), kImageSize);
            CKGImage written;
            std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
            EXPECT_EQ(written.U32(kPriceLineA + CashPrice(3)), 450u);
            // The event loop runs: the closed editor is freed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_FALSE(window->HoldsUnsavedChanges());
            if (save == Save::SaveAs && then == Then::Read) {
                uikit::test::SaveScreenshot(&frame, "changegiver_prices_saved");
            }

            boxes.Clear();
            if (then == Then::Read) {
                window->Button(kWindowRead)->click();
                EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front().toStdString();
                EXPECT_EQ(grid->GetItemText(3, 1).toStdString(), "4.50");
            } else {
                window->Button(kWindowCancel)->click();
                EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front().toStdString();
                EXPECT_TRUE(WaitFor([&] { return open.isNull(); }));
            }
            CloseWindows();
        }
    }
}

} // namespace
