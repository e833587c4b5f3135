// The Protocols page in the change-giver window offscreen: the Executive and MDB settings, the
// hidden MDB options passing through, range refusals, and the price mode the Status page's
// token rule reads from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/KGTabCtrl.h"
#include "ui/ProtocolsPage.h"
#include "ui/StatusPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

using namespace cambiora::image;

// Fixture for the Protocols page: each test opens one window whose page set holds only the slots
// it names, each built by the same factory the full window uses.
class ProtocolsPageTest : public WindowFixture {
protected:
    // Copies the factories of the requested slots out of LandedPages, writes the image to a file
    // and opens a window on it. It returns the Protocols page, or null when the read failed;
    // EXPECT_NE lets the test go on, so every caller asserts on the result.
    CKG_ProtocolsDialog* OpenWith(CKGImage image, std::initializer_list<KGPageSlot> which = {
                                                      KGPageSlot::Protocols}) {
        CKGPageSet set;
        for (KGPageSlot slot : which) {
            set.pages[slot] = LandedPages().pages.at(slot);
        }
        const std::string path = dir.File("protocols.kg6");
        // The checksum is recomputed after the caller's SetU8 edits, so the file's checksum
        // matches its bytes.
        image.StoreChecksum();
        testsupport::WriteWholeFile(path, Bytes(image));
        window = Open(path, false, set);
        EXPECT_NE(window, nullptr);
        // The cast relies on every caller keeping KGPageSlot::Protocols in `which`, as the default
        // does.
        return window ? static_cast<CKG_ProtocolsDialog*>(window->Page(KGPageSlot::Protocols))
                      : nullptr;
    }
    // Finds a child by its numeric control id; qobject_cast gives null when the widget found is of
    // another type.
    template <class W> W* Control(QWidget* page, int id) {
        return qobject_cast<W*>(uikit::FindControl(page, id));
    }
    // The window last opened; the fixture's CloseWindows deletes it with its sub-window.
    CKGMainDialog* window = nullptr;
};

TEST_F(ProtocolsPageTest, ShowsAndStoresTheSettings) {
    CKGImage image = MakeImage(5);
    image.SetU8(kMdbLevel, 3);
    image.SetU8(kChangeOptimization, 0);
    image.SetU8(kReportLevel, 1);
    CKG_ProtocolsDialog* page = OpenWith(image);
    ASSERT_NE(page, nullptr);
    // Selects a tab so the window is drawn for the screenshot and the visibility check below.
    window->Tab()->setCurrentIndex(0);
    EXPECT_TRUE(Control<QRadioButton>(page, 14054)->isChecked()); // "Level 3"
    EXPECT_EQ(Control<QLineEdit>(page, 14040)->text(), "50.00");
    EXPECT_EQ(Control<QComboBox>(page, 14044)->currentText(), "Price Holding");
    EXPECT_EQ(Control<QLineEdit>(page, 14048)->text(), "30");
    // The hidden MDB check box is neither shown nor enabled, yet its byte passes through the store
    // unchanged (see kChangeOptimization below).
    auto* hidden = Control<QCheckBox>(page, 14035);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(hidden->isEnabled());
    uikit::test::SaveScreenshot(&frame, "changegiver_protocols_page");

    // Selecting the Level 2 button stores 2 in kMdbLevel.
    Control<QRadioButton>(page, 14053)->setChecked(true);
    Control<QLineEdit>(page, 14040)->setText("50");
    Control<QLineEdit>(page, 14056)->setText("756");
    // Typed "50" is stored as 5000 and shown back as "50.00", so the amount is kept in hundredths:
    // 50 × 100 = 5000.
    ASSERT_TRUE(page->ControlsToImage());
    EXPECT_EQ(window->Image().U8(kMdbLevel), 2);
    EXPECT_EQ(window->Image().U32(kMaximumCredit), 5000u);
    EXPECT_EQ(window->Image().U16(kCurrencyCode), 756);
    EXPECT_EQ(window->Image().U8(kChangeOptimization), 0); // hidden, as read
    EXPECT_EQ(window->Image().U8(kReportLevel), 1);
    page->ImageToControls();
    EXPECT_EQ(Control<QLineEdit>(page, 14040)->text(), "50.00");
}

TEST_F(ProtocolsPageTest, OutOfRangeEntriesAreRefusedAndStopTheExchange) {
    struct Case {
        int control;
        const char* text;
        const char* message;
        // ControlsToImage exchanges the controls in a fixed order and stops at the first refusal.
        // Fields exchanged before the failing one have already reached the image.
        bool currencyTaken; // the currency code comes before it in the exchange
    };
    // The upper bound 42949672.95 is the largest 32-bit value, 4294967295, read as hundredths.
    // "2,50" is refused because only a decimal point is accepted.
    const Case cases[] = {
        {14048, "601", "Enter an integer between 0 and 600.", true},
        {14051, "1000", "Enter an integer between 0 and 999.", false},
        {14040, "-1", "Enter a number between 0.00 and 42949672.95.", false},
        {14040, "42949672.96", "Enter a number between 0.00 and 42949672.95.", false},
        {14040, "2,50", "Enter a number between 0.00 and 42949672.95.", false}, // decimal comma
    };
    CKG_ProtocolsDialog* page = OpenWith(MakeImage(5));
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        // Cleared for each case so the single-message check sees only this case's refusal.
        boxes.Clear();
        // The currency code is reset to 978 and shown again, so each case starts from controls
        // that match the image.
        window->Image().SetU16(kCurrencyCode, 978);
        page->ImageToControls();
        Control<QLineEdit>(page, c.control)->setText(c.text);
        // Typing 1 marks whether the exchange got as far as the currency code: the image holds 1
        // when it did and 978 when it stopped earlier.
        Control<QLineEdit>(page, 14056)->setText("1");
        EXPECT_FALSE(page->ControlsToImage()) << c.text;
        // Exactly one box: the refusal is reported once, and nothing after it is exchanged.
        ASSERT_EQ(boxes.Texts().size(), 1) << c.text;
        EXPECT_EQ(boxes.Texts().front(), c.message);
        EXPECT_EQ(window->Image().U16(kCurrencyCode), c.currencyTaken ? 1 : 978) << c.text;
    }
}

// With price mode 0 a Vend token falls back to None. Choosing another mode on the Protocols page
// must let the Status page accept Vend even though ControlsToImage has not been called.
TEST_F(ProtocolsPageTest, APriceModeChosenHereAllowsAVendTokenBeforeTheStore) {
    CKGImage image = MakeImage(5);
    image.SetU8(kPriceMode, 0);
    CKG_ProtocolsDialog* page = OpenWith(image, {KGPageSlot::Status, KGPageSlot::Protocols});
    ASSERT_NE(page, nullptr);
    auto* list = Control<QComboBox>(page, 14044);
    list->setCurrentIndex(1);
    // setCurrentIndex alone does not emit QComboBox::activated, so the signal is sent by hand as a
    // user's pick would send it.
    emit list->activated(1);
    auto* status = static_cast<CKG_StatusDialog*>(window->Page(KGPageSlot::Status));
    // Opens the in-place editor of token 1's type cell; row 1 is the first token below the heading
    // row.
    auto* box = qobject_cast<QComboBox*>(status->TokenGrid()->EditCell(1, 1));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    emit box->activated(1);
    // Lets the grid finish the in-place edit and rewrite the coin before the checks.
    QApplication::processEvents();
    EXPECT_EQ(status->TokenGrid()->GetItemText(1, 1), "Vend");
    // Token 1 is kept in coin 15; a Vend token's coin is routed to the cash box, 7.
    EXPECT_EQ(window->Image().U8(Coin(15) + kCoinRouteToCashBox), 7);
}

} // namespace
