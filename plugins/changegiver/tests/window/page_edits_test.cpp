// A scripted set of edits on every page gives the image an independent script expects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cg_test_util.h"
#include "uikit/test/grid_input.h"
#include "testsupport/Files.h"
#include "ui/CoinsPage.h"
#include "ui/KGTabCtrl.h"
#include "ui/NotesCashlessPage.h"
#include "ui/PricesPage.h"
#include "ui/TubesPage.h"
#include "uikit/resources.h"
#include "window_fixture.h"

using namespace cgtest;
using uikit::test::ClickBox;
using uikit::test::TypeInCell;

namespace {

using PageEdits = WindowFixture;

// Every page is opened and edited in one window, then the stored image must match, byte for byte,
// what the script builds from the same starting file.
TEST_F(PageEdits, EveryPageStoresItsEditsAtTheirOffsets) {
    const std::string path = dir.File("edits.kg6");
    WriteImage(path, 31);
    // LandedPages() opens all pages, unlike the single-page tests, so each page's store runs in
    // one PagesToImage call.
    CKGMainDialog* window = Open(path, false, LandedPages());
    ASSERT_NE(window, nullptr);
    // Looks up a control by its id on one page; qobject_cast yields null if that control is not a
    // QLineEdit.
    auto line = [window](KGPageSlot slot, int id) {
        return qobject_cast<QLineEdit*>(uikit::FindControl(window->Page(slot), id));
    };
    line(KGPageSlot::Status, 14034)->setText("Hall 2");
    line(KGPageSlot::Status, 14009)->setText("4242");
    line(KGPageSlot::Status, 14019)->setText("10");
    line(KGPageSlot::Protocols, 14040)->setText("12.5");
    qobject_cast<QRadioButton*>(uikit::FindControl(window->Page(KGPageSlot::Protocols), 14054))
        ->setChecked(true);
    line(KGPageSlot::Protocols, 14048)->setText("45");
    auto* notes = static_cast<CKG_NotesCashlessDialog*>(window->Page(KGPageSlot::NotesCashless));
    TypeInCell(notes->NotesGrid(), 5, 1, "5");
    ClickBox(notes->NotesGrid(), 5, 2);
    auto* coins = static_cast<CKG_CoinsDialog*>(window->Page(KGPageSlot::Coins));
    window->Tab()->setCurrentIndex(3);
    ClickBox(coins->CoinsGrid(), 4, 7);
    auto* prices = static_cast<CKG_PricesDialog*>(window->Page(KGPageSlot::Prices));
    prices->Line(PriceLine::A).allEdit->setText("2.5");
    // Set copies line A's all-prices amount into its prices.
    prices->Line(PriceLine::A).set->click();
    auto* tubes = static_cast<CKG_TubesDialog*>(window->Page(KGPageSlot::Tubes));
    TypeInCell(tubes->TubesGrid(), 2, 7, "12");

    // An empty box list means no edit was refused at store time.
    ASSERT_TRUE(window->PagesToImage());
    EXPECT_TRUE(boxes.Boxes().empty());
    // The checksum is recomputed so its bytes are compared along with the edits.
    window->Image().StoreChecksum();
    const std::string expected = dir.File("expected.kg6");
    // The script reads the file at path, which still holds the unedited image, and writes its own
    // expected result.
    ASSERT_TRUE(RunPython("page_edits.py", {path, expected}));
    const std::string want = testsupport::ReadWholeFile(expected);
    const std::string got = Bytes(window->Image());
    ASSERT_EQ(want.size(), got.size());
    // Each byte is compared as an unsigned number so a failure shows the two values and its
    // offset.
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(int(static_cast<unsigned char>(got[i])), int(static_cast<unsigned char>(want[i])))
            << "offset " << i;
    }
}

} // namespace
