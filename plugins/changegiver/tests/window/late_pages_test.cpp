// A page is built when its tab is first shown: it then shows the image as the window's pages
// left it, the window's operations pass by the pages never shown, and a write with such pages
// stores what the image holds for them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "cg_test_util.h"
#include "event_wait.h"
#include "testsupport/Files.h"
#include "ui/KGTabCtrl.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

using window_test::WaitFor;
using LatePages = WindowFixture;

TEST_F(LatePages, APageShownLateShowsWhatTheImageHoldsThen) {
    for (KGPageSlot slot : {KGPageSlot::Protocols, KGPageSlot::Coins, KGPageSlot::Tubes}) {
        SCOPED_TRACE(SlotName(slot));
        PageLog pageLog;
        const std::string path = dir.File(std::string(SlotName(slot)) + ".kg6");
        WriteImage(path, 1);
        CKGMainDialog* window = Open(path, false, AllRecordingPages(pageLog));
        ASSERT_NE(window, nullptr);
        // Only the page on screen was built and filled.
        EXPECT_EQ(pageLog.calls, std::vector<std::string>{"show Status"});
        EXPECT_EQ(window->BuiltPage(slot), nullptr);

        // The status page's edit goes into the image (as a write stores it), so a page built
        // now shows the new value, as the window's refill would have shown it on every page.
        static_cast<RecordingPage*>(window->BuiltPage(KGPageSlot::Status))->edit->setText("777");
        ASSERT_TRUE(window->PagesToImage());
        window->ImageToPages();
        pageLog.calls.clear();

        window->Tab()->setCurrentIndex(static_cast<int>(slot));
        ASSERT_TRUE(WaitFor([&] { return window->BuiltPage(slot) != nullptr; }));
        auto* page = static_cast<RecordingPage*>(window->BuiltPage(slot));
        EXPECT_EQ(pageLog.calls, std::vector<std::string>{std::string("show ") + SlotName(slot)});
        EXPECT_EQ(page->edit->text(), "777");
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(window->Tab()->CurrentPage(), page);
        EXPECT_FALSE(page->HoldsChanges());
        CloseWindows();
    }
}

TEST_F(LatePages, AWriteWithPagesNeverShownStoresTheImageAndBuildsNone) {
    const std::string path = dir.File("a.kg6");
    WriteImage(path, 1);
    CKGMainDialog* window = Open(path, false, AllRecordingPages(log));
    ASSERT_NE(window, nullptr);
    const CKGImage before = window->Image();
    static_cast<RecordingPage*>(window->BuiltPage(KGPageSlot::Status))->edit->setText("4242");
    log.calls.clear();
    window->Button(kWindowWrite)->click();
    // Only the page shown took part; the others were neither built nor asked.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"store Status", "show Status"}));
    for (KGPageSlot slot : {KGPageSlot::Protocols, KGPageSlot::NotesCashless, KGPageSlot::Coins,
                            KGPageSlot::Prices, KGPageSlot::Tubes}) {
        EXPECT_EQ(window->BuiltPage(slot), nullptr) << SlotName(slot);
    }
    const std::string bytes = testsupport::ReadWholeFile(path);
    CKGImage written;
    std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
    EXPECT_EQ(written.U32(image::kAssetNumber), 4242u);
    // Everything else is what the image held.
    written.SetU32(image::kAssetNumber, before.U32(image::kAssetNumber));
    written.StoreChecksum();
    CKGImage expected = before;
    expected.StoreChecksum();
    EXPECT_TRUE(written == expected);
    EXPECT_FALSE(window->HoldsUnsavedChanges());
    uikit::test::SaveScreenshot(&frame, "changegiver_window_late_pages");
}

TEST_F(LatePages, AWriteStoresThePagesNeverShownAsTheyWouldHaveStoredWhatTheyShow) {
    // A device's file with bytes a page shows corrected: min levels below 3 or above the max
    // user level, a coin's route held as 1, both parts of a discount set. Every Write and Save
    // as stores what the pages would show, whether they were opened or not.
    CKGImage file = MakeImage(5);
    file.SetU8(image::Tube(1) + image::kTubeMinLevel, 0);
    file.SetU8(image::Tube(2) + image::kTubeMinLevel, 90); // max user level 66
    file.SetU8(image::Coin(4) + image::CoinRouteToTube(3), 1);
    file.SetU32(image::kPriceLineA + image::kDiscountAmount, 30);
    file.SetU8(image::kPriceLineA + image::kDiscountPercent, 15);
    file.StoreChecksum();
    struct Case {
        bool opened;
        bool saveAs;
    };
    std::vector<std::string> written;
    for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.opened ? "every page opened" : "no page opened") +
                     (c.saveAs ? ", Save as" : ", Write"));
        const std::string path = dir.File("odd" + std::to_string(written.size()) + ".kg6");
        testsupport::WriteWholeFile(path, Bytes(file));
        CKGMainDialog* window = Open(path, false, LandedPages());
        ASSERT_NE(window, nullptr);
        for (KGPageSlot slot : kKGPageOrder) {
            if (c.opened) {
                window->Tab()->setCurrentIndex(static_cast<int>(slot));
                ASSERT_TRUE(WaitFor([&] { return window->BuiltPage(slot) != nullptr; }));
            }
        }
        std::string target = path;
        if (c.saveAs) {
            target = dir.File("odd-copy.kg6");
            files.answers.push_back(QString::fromStdString(target));
            window->Button(kWindowSaveAs)->click();
        } else {
            window->Button(kWindowWrite)->click();
        }
        written.push_back(testsupport::ReadWholeFile(target));
        CKGImage image;
        ASSERT_EQ(written.back().size(), kImageSize);
        std::copy(written.back().begin(), written.back().end(), image.Raw().begin());
        EXPECT_EQ(int(image.U8(image::Tube(1) + image::kTubeMinLevel)), 3);
        EXPECT_EQ(int(image.U8(image::Tube(2) + image::kTubeMinLevel)), 66);
        EXPECT_EQ(int(image.U8(image::Coin(4) + image::CoinRouteToTube(3))), 3);
        EXPECT_EQ(image.U32(image::kPriceLineA + image::kDiscountAmount), 0u);
        EXPECT_EQ(int(image.U8(image::kPriceLineA + image::kDiscountPercent)), 15);
        EXPECT_TRUE(written.back() == written.front()) << "not as with every page opened";
        EXPECT_FALSE(window->HoldsUnsavedChanges());
        CloseWindows();
    }
}

} // namespace
