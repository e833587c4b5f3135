// The reader pages of a real key-system window are built when their tab is first shown: a page
// shown for the first time after the poll cycle read the reader shows what its model holds,
// enabled as the others are, and "Write M / P / V" sends what the models of pages never shown
// hold, without building them.
#include "window_fixture.h"

#include "protocol/ModBusReaderMap.h"
#include "ui/ModePage.h"
#include "ui/PricePage.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QLineEdit>

#include <chrono>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::PageSlot;

// A ModBus reader whose mode and price pages hold values of their own.
void SeedReader(devsim::ModbusReaderSim& sim) {
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    sim.SetRegister(reader_map::kLocationCode, 321);
    sim.SetRegister(reader_map::kMaxRecharge, 5000);
    sim.SetRegister(reader_map::kCashPrices, 150);
    sim.SetRegister(reader_map::kCashPrices + 1, 275);
}

class LatePagesTest : public WindowTest {
protected:
    CTolvaneNewDialog* OpenShown() {
        CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
        EXPECT_NE(window, nullptr);
        if (window == nullptr || !WaitForPagesShown(window)) {
            ADD_FAILURE() << "the window did not show its pages";
            return nullptr;
        }
        return window;
    }
    // Selects the reader page's tab of `slot` the way a user does (the inner tab, then the
    // reader page).
    static void SelectTab(CTolvaneNewDialog* window, PageSlot slot) {
        tolvane::CTLNReaderTabCtrl* tabs = window->ReaderPage()->Tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == tabs->TabTitle(slot)) {
                tabs->setCurrentIndex(i);
            }
        }
        window->PageTab()->setCurrentWidget(window->ReaderPage());
    }
    // SelectTab, then waits until its page was built.
    static QWidget* ShowTab(CTolvaneNewDialog* window, PageSlot slot) {
        SelectTab(window, slot);
        tolvane::CTLNReaderTabCtrl* tabs = window->ReaderPage()->Tabs();
        EXPECT_TRUE(WaitFor([&] { return tabs->BuiltPage(slot) != nullptr; }));
        return tabs->BuiltPage(slot);
    }
};

TEST_F(LatePagesTest, APageFirstShownAfterTheReadShowsWhatItsModelHolds) {
    struct Case {
        PageSlot slot;
        const char* screenshot;
        std::function<void(QWidget*)> check;
    };
    const Case cases[] = {
        {PageSlot::Mode, "keysystem_late_mode_page",
         [](QWidget* page) {
             auto field = [page](int id) {
                 return qobject_cast<QLineEdit*>(uikit::FindControl(page, id));
             };
             EXPECT_EQ(field(tolvane::mode_page::kLocation)->text(), "321");
             EXPECT_EQ(field(tolvane::mode_page::kMaxRecharge)->text(), "50.00");
             EXPECT_TRUE(field(tolvane::mode_page::kLocation)->isEnabled());
         }},
        {PageSlot::Price, "keysystem_late_price_page",
         [](QWidget* page) {
             uikit::CGridCtrl& grid =
                 static_cast<tolvane::CTLNReaderTabDialog_PriceDialog*>(page)->Grid();
             EXPECT_EQ(grid.GetRowCount(), 51);
             EXPECT_EQ(grid.GetItemText(1, 1), "1.50");
             EXPECT_EQ(grid.GetItemText(2, 1), "2.75");
             EXPECT_TRUE(grid.isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        devsim::ModbusReaderSim sim(ports, "COM1");
        SeedReader(sim);
        CTolvaneNewDialog* window = OpenShown();
        ASSERT_NE(window, nullptr);
        // The window opens on the key page: no reader page was built for the read.
        for (PageSlot slot : {PageSlot::Mode, PageSlot::Price, PageSlot::BlackList,
                              PageSlot::Validators, PageSlot::Audit}) {
            EXPECT_EQ(window->ReaderPage()->Tabs()->BuiltPage(slot), nullptr);
        }
        QWidget* page = ShowTab(window, c.slot);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        c.check(page);
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, c.screenshot);
        window->RequestClose();
        ASSERT_TRUE(WaitFor([&] { return PortIsFree(); }));
    }
}

// A page first shown while the poll cycle holds the bus is built once the cycle gives it back;
// meanwhile the window says so instead of showing an empty tab without a word.
TEST_F(LatePagesTest, APageWaitingForTheBusSaysPleaseWait) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedReader(sim);
    CTolvaneNewDialog* window = OpenShown();
    ASSERT_NE(window, nullptr);
    // The test holds the bus as a poll cycle probing for a key does.
    ASSERT_TRUE(window->BusToken().TakeWithin(std::chrono::seconds(30)));
    tolvane::CTLNReaderTabCtrl* tabs = window->ReaderPage()->Tabs();
    SelectTab(window, PageSlot::Price);
    EXPECT_TRUE(WaitFor([&] { return window->StatusTextLabel()->text() == "Please wait..."; }));
    EXPECT_EQ(tabs->BuiltPage(PageSlot::Price), nullptr);
    uikit::test::SaveScreenshot(window, "keysystem_late_page_waiting_for_the_bus");

    window->BusToken().Release();
    EXPECT_TRUE(WaitFor([&] { return tabs->BuiltPage(PageSlot::Price) != nullptr; }));
    EXPECT_TRUE(WaitFor([&] { return window->StatusTextLabel()->text().isEmpty(); }));
    window->RequestClose();
    ASSERT_TRUE(WaitFor([&] { return PortIsFree(); }));
}

TEST_F(LatePagesTest, WriteAllSendsWhatTheModelsOfPagesNeverShownHold) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedReader(sim);
    CTolvaneNewDialog* window = OpenShown();
    ASSERT_NE(window, nullptr);
    ShowTab(window, PageSlot::Mode);
    // The reader changes meanwhile: the models hold what was read, and so is written.
    sim.SetRegister(reader_map::kCashPrices, 990);
    sim.ClearRequests();
    WriteAllAndReload(window);

    // The price page was written from its model: the first cash price as read.
    bool priceWritten = false;
    for (const devsim::ModbusRequest& r : sim.Requests()) {
        if (r.function == 0x10 && r.address == reader_map::kCashPrices && r.frame.size() > 8) {
            priceWritten = true;
            EXPECT_EQ((r.frame[7] << 8) | r.frame[8], 150);
        }
    }
    EXPECT_TRUE(priceWritten);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 150);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices + 1), 275);
    EXPECT_EQ(window->OutcomeLabel()->text(), "Written: Mode, Price, Validators.");
    // Nothing needed the pages never shown.
    EXPECT_EQ(window->ReaderPage()->Tabs()->BuiltPage(PageSlot::Price), nullptr);
    EXPECT_EQ(window->ReaderPage()->Tabs()->BuiltPage(PageSlot::Validators), nullptr);
    // Shown now, the price page shows what was written and read back.
    QWidget* price = ShowTab(window, PageSlot::Price);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(
        static_cast<tolvane::CTLNReaderTabDialog_PriceDialog*>(price)->Grid().GetItemText(1, 1),
        "1.50");
}

} // namespace
} // namespace window_test
