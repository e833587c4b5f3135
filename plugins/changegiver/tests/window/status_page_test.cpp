// The Status page in the change-giver window offscreen: identification and colours, the store
// of the edited fields, and the tokens grid edited in place, rewriting coins 15 and 16.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "ui/KGTabCtrl.h"
#include "ui/StatusPage.h"
#include "uikit/color_controls.h"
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

// A page set with only the Status page, so PagesToImage in the tests below stores no other page.
CKGPageSet StatusOnly() {
    CKGPageSet set;
    set.pages[KGPageSlot::Status] = LandedPages().pages.at(KGPageSlot::Status);
    return set;
}

class StatusPageTest : public WindowFixture {
protected:
    // The image is copied before its checksum is stored, because the argument is const. The path
    // is kept in the fixture.
    CKG_StatusDialog* OpenWith(const CKGImage& image) {
        path = dir.File("status.kg6");
        CKGImage sealed = image;
        sealed.StoreChecksum();
        testsupport::WriteWholeFile(path, Bytes(sealed));
        window = Open(path, false, StatusOnly());
        EXPECT_NE(window, nullptr);
        return window ? static_cast<CKG_StatusDialog*>(window->Page(KGPageSlot::Status)) : nullptr;
    }
    template <class W> W* Control(CKG_StatusDialog* page, int id) {
        return qobject_cast<W*>(uikit::FindControl(page, id));
    }
    // Chooses a type in the token's type cell as the user does: open the list, pick.
    void ChooseType(CKG_StatusDialog* page, int token, int index) {
        auto* box = qobject_cast<QComboBox*>(page->TokenGrid()->EditCell(token, 1));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, and activated is what the grid reacts to, so
        // the signal is sent by hand.
        emit box->activated(index);
        // Processing the queued events commits the edit, so the grid text and the coin bytes are
        // up to date when the caller checks them.
        QApplication::processEvents();
    }

    std::string path;
    CKGMainDialog* window = nullptr;
};

TEST_F(StatusPageTest, ShowsTheIdentificationWithTheValidatorColours) {
    CKGImage image = MakeImage(4711, 150, 2, 3); // a firmware byte beyond 99 is only shown
    // A description of only spaces across its 19 bytes is shown as an empty field.
    for (std::size_t i = 0; i < 19; ++i) {
        image.SetU8(kDescription + i, ' ');
    }
    const char location[] = "Bar Centrale";
    // `sizeof location - 1` leaves out the string's terminating NUL.
    for (std::size_t i = 0; i < sizeof location - 1; ++i) {
        image.SetU8(kLocation + i, static_cast<std::uint8_t>(location[i]));
    }
    // The factory and actual serials differ, so the actual serial box is coloured red-orange (255,
    // 63, 0); equal serials turn it green.
    image.SetU32(kFactoryValidatorSerial, 1234);
    image.SetU32(kActualValidatorSerial, 1235);
    image.SetU8(kDecimals, 2);
    CKG_StatusDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);

    EXPECT_EQ(Control<QLineEdit>(page, 14005)->text(), "4711");
    EXPECT_EQ(Control<QLineEdit>(page, 14007)->text(), "");
    EXPECT_EQ(Control<QLineEdit>(page, 14034)->text(), "Bar Centrale");
    // maxLength matches the 19-byte field, so no longer text can be typed.
    EXPECT_EQ(Control<QLineEdit>(page, 14034)->maxLength(), 19);
    EXPECT_EQ(Control<QLineEdit>(page, 14011)->text(), "150");
    // The firmware byte is only shown, never edited.
    EXPECT_FALSE(Control<QLineEdit>(page, 14011)->isEnabled());
    EXPECT_EQ(Control<QSpinBox>(page, 14021)->value(), 2);
    EXPECT_EQ(Control<QComboBox>(page, 14017)->currentText(), "Italiano");
    uikit::CColorEdit* actual = page->ActualSerialBox();
    EXPECT_EQ(actual->text(), "1235");
    EXPECT_FALSE(actual->isEnabled());
    EXPECT_TRUE(actual->isReadOnly());
    EXPECT_EQ(actual->BkColor(), QColor(255, 63, 0));
    // The box is disabled, so Qt draws it with the Disabled palette; the colour must be set there
    // too, or the red would not show.
    EXPECT_EQ(actual->palette().color(QPalette::Disabled, QPalette::Base), QColor(255, 63, 0));
    EXPECT_EQ(actual->TextColor(), QColor(0, 0, 0));

    // Tokens grid: heads, widths, rows.
    uikit::CGridCtrl* grid = page->TokenGrid();
    // One heading row plus one row for each of the two tokens, and four columns.
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetColumnCount(), 4);
    const char* heads[] = {"Token", "Type", "Line", "Value"};
    const int widths[] = {50, 75, 75, 75};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid->GetItemText(0, c), heads[c]);
        EXPECT_EQ(grid->GetColumnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid->GetItemText(2, 0), "2");
    EXPECT_EQ(grid->GetItemText(1, 1), "None");
    // With type None, both the line and the value cells stay read-only.
    EXPECT_TRUE(grid->IsItemReadOnly(1, 2));
    EXPECT_TRUE(grid->IsItemReadOnly(1, 3));
    EXPECT_EQ(grid->GetDefaultBkColour(), QColor(255, 255, 224));

    // A device-owned byte never blocks the store.
    EXPECT_TRUE(window->PagesToImage());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(window->Image().U8(kFirmwareVersion), 150);
    uikit::test::SaveScreenshot(&frame, "changegiver_status_page");

    // Equal serials: green.
    window->Image().SetU32(kActualValidatorSerial, 1234);
    // Showing the image again recomputes the colour from the two serials.
    page->ImageToControls();
    EXPECT_EQ(actual->BkColor(), QColor(0, 255, 0));
}

TEST_F(StatusPageTest, ANewImageShownAndStoredAgainIsTheSameImage) {
    CKGImage image = MakeImage(77);
    // A type the list does not offer is shown as "False". Its line stays read-only and the store
    // keeps both bytes as they were.
    image.SetU8(Token(1) + kTokenType, 3); // shown "False", kept
    image.SetU8(Token(1) + kTokenLine, 12);
    CKG_StatusDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TokenGrid()->GetItemText(1, 1), "False");
    EXPECT_TRUE(page->TokenGrid()->IsItemReadOnly(1, 2));
    // A copy taken before the store, so the byte comparison below has something to compare
    // against.
    const CKGImage shown = window->Image();
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(Bytes(window->Image()), Bytes(shown));
}

TEST_F(StatusPageTest, EditedFieldsReachTheImageAndARefusalStopsTheExchangeThere) {
    CKG_StatusDialog* page = OpenWith(MakeImage(77));
    ASSERT_NE(page, nullptr);
    Control<QLineEdit>(page, 14009)->setText("123456");
    Control<QLineEdit>(page, 14034)->setText("Hall 2");
    Control<QComboBox>(page, 14017)->setCurrentIndex(5);
    Control<QLineEdit>(page, 14019)->setText("10");
    Control<QSpinBox>(page, 14021)->setValue(3);
    // These two check boxes are stored as 1 in kPayoutPriority and kDantrixOption, as the checks
    // below show.
    qobject_cast<QAbstractButton*>(uikit::FindControl(page, 14027))->setChecked(true);
    qobject_cast<QAbstractButton*>(uikit::FindControl(page, 14015))->setChecked(true);
    ASSERT_TRUE(page->ControlsToImage());
    // `image` refers to the window's live image, so the later checks see what the refused store
    // left.
    const CKGImage& image = window->Image();
    EXPECT_EQ(image.U32(kAssetNumber), 123456u);
    EXPECT_EQ(image.U8(kLocation), 'H');
    EXPECT_EQ(image.U8(kDisplayLanguage), 5);
    EXPECT_EQ(image.U8(kScaleFactor), 10);
    EXPECT_EQ(image.U8(kDecimals), 3);
    EXPECT_EQ(image.U8(kPayoutPriority), 1);
    EXPECT_EQ(image.U8(kDantrixOption), 1);

    // A scale factor of 256 is refused: the members after it keep what the image had.
    Control<QLineEdit>(page, 14019)->setText("256");
    Control<QSpinBox>(page, 14021)->setValue(1);
    Control<QLineEdit>(page, 14034)->setText("Elsewhere");
    EXPECT_FALSE(page->ControlsToImage());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().front(), "Enter an integer between 0 and 255.");
    EXPECT_EQ(image.U8(kScaleFactor), 10);
    EXPECT_EQ(image.U8(kDecimals), 3);
    EXPECT_EQ(image.U8(kLocation), 'H');
}

// The device keeps location and description in Windows-1252: its bytes 0x80-0x9F are letters
// and signs (the euro sign among them), shown as such and stored back as the same bytes.
TEST_F(StatusPageTest, TextsTravelInWindows1252) {
    CKGImage image = MakeImage(77);
    const std::uint8_t description[] = {'C', 'a', 'f', 0xE9, ' ', 0x80, ' ', 0x93, 'x', 0x94};
    for (std::size_t i = 0; i < sizeof description; ++i) {
        image.SetU8(kDescription + i, description[i]);
    }
    const std::uint8_t location[] = {'B', 'a', 'r', ' ', 0x80, 0x8A};
    for (std::size_t i = 0; i < sizeof location; ++i) {
        image.SetU8(kLocation + i, location[i]);
    }
    CKG_StatusDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);
    // Compared after trimming, so only the text itself counts and not the field's filler.
    EXPECT_EQ(Control<QLineEdit>(page, 14007)->text().trimmed(),
              QString::fromUtf8("Caf\u00E9 \u20AC \u201Cx\u201D"));
    EXPECT_EQ(Control<QLineEdit>(page, 14034)->text().trimmed(),
              QString::fromUtf8("Bar \u20AC\u0160"));

    const struct {
        const char* typed;
        std::vector<std::uint8_t> stored;
    } cases[] = {
        {"\u20AC 2,50", {0x80, ' ', '2', ',', '5', '0'}},
        {"Caff\u00E8 \u0152", {'C', 'a', 'f', 'f', 0xE8, ' ', 0x8C}},
        {"Bar \u20AC\u0160", {'B', 'a', 'r', ' ', 0x80, 0x8A}},
    };
    // Each typed text goes into the location field, and the stored bytes are compared one by one.
    // Only the bytes of the text are checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Control<QLineEdit>(page, 14034)->setText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(page->ControlsToImage());
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(window->Image().U8(kLocation + i), c.stored[i]) << i;
        }
    }
}

TEST_F(StatusPageTest, TokenTypesChosenInPlaceRewriteTheirCoins) {
    CKGImage image = MakeImage(77);
    image.SetU8(kPriceMode, 0); // "VMC": no vend tokens
    CKG_StatusDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl* grid = page->TokenGrid();

    // Under price mode 0 the rule refuses Vend: the cell goes back to None and coin 15 stays
    // disabled.
    ChooseType(page, 1, 1); // "Vend" falls back to "None"
    EXPECT_EQ(grid->GetItemText(1, 1), "None");
    EXPECT_EQ(window->Image().U8(Coin(15) + kCoinEnable), 0);

    // The rule reads the price mode from the image at each choice, so setting the byte is enough.
    window->Image().SetU8(kPriceMode, 1);
    ChooseType(page, 1, 1);
    EXPECT_EQ(grid->GetItemText(1, 1), "Vend");
    EXPECT_FALSE(grid->IsItemReadOnly(1, 2));
    EXPECT_TRUE(grid->IsItemReadOnly(1, 3));
    // Choosing Vend rewrites coin 15 with its number, a cash-box route of 7 and a value of 0. Only
    // the line cell becomes editable.
    EXPECT_EQ(window->Image().U8(Coin(15) + kCoinNumber), 15);
    EXPECT_EQ(window->Image().U8(Coin(15) + kCoinRouteToCashBox), 7);
    EXPECT_EQ(window->Image().U32(Coin(15) + kCoinValue), 0u);

    ChooseType(page, 2, 2); // "Value"
    EXPECT_TRUE(grid->IsItemReadOnly(2, 2));
    EXPECT_FALSE(grid->IsItemReadOnly(2, 3));
    // "0.50" at two decimals is 50, written both to the coin's 32-bit value and to its 16-bit
    // change value. The coin is also enabled and routed to the cash box.
    TypeInCell(page->TokenGrid(), 2, 3, "0.50");
    EXPECT_EQ(grid->GetItemText(2, 3), "0.50");
    EXPECT_EQ(window->Image().U32(Coin(16) + kCoinValue), 50u);
    EXPECT_EQ(window->Image().U16(Coin(16) + kCoinChangeValue), 50u);
    EXPECT_EQ(window->Image().U8(Coin(16) + kCoinEnable), 1);
    EXPECT_EQ(window->Image().U8(Coin(16) + kCoinRouteToCashBox), 7);

    // Too large for the 16-bit field: refused, the coin keeps its value.
    TypeInCell(page->TokenGrid(), 2, 3, "700");
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts().front(), "Enter a number between 0.00 and 655.35.");
    EXPECT_EQ(window->Image().U32(Coin(16) + kCoinValue), 50u);
    // An accepted amount is typed again, because a refused amount left in the cell would be
    // refused again at the store.
    TypeInCell(page->TokenGrid(), 2, 3, "0.50");

    // The token records follow at the store; the line is capped at 100.
    TypeInCell(grid, 1, 2, "250");
    EXPECT_EQ(grid->GetItemText(1, 2), "250");
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(window->Image().U8(Token(1) + kTokenType), 1);
    EXPECT_EQ(window->Image().U8(Token(1) + kTokenLine), 100);
    EXPECT_EQ(window->Image().U8(Token(2) + kTokenType), 2);
    EXPECT_EQ(window->Image().U16(Token(2) + kTokenValue), 50u);
    uikit::test::SaveScreenshot(&frame, "changegiver_status_page_tokens");
}

} // namespace
