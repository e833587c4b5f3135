// The window's settings handed to every page (the Status page's operating modes and sorter
// list, the Coins page's duty cycle) change what may be edited, never a value the user typed
// and has not written yet: coin identifiers, sorter paths and channel limits stay and reach
// the device with the next Write.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

#include "ui/CoinsPage.h"
#include "ui/QV7ChannelsDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7SorterDialog.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/screenshot.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;

// Control ids of the window's settings.
constexpr int kSorterListId = 7004;
constexpr int kDutyCycleId = 7348;

class ContextChange : public validator_test::ValidatorSimWindowTest {
protected:
    ContextChange()
        : ValidatorSimWindowTest({.size = {1300, 860}, .maximized = true}, "validator-full") {}

    CQV7Page* Page(PageSlot slot) { return window->Tabs()->Page(slot); }
    uikit::CGridCtrl* CoinGrid() {
        return static_cast<CQV7_CoinsDialog*>(Page(PageSlot::Coins))->Grid(0);
    }
    uikit::CGridCtrl* SorterGrid() {
        return static_cast<CQV7_SorterDialog*>(Page(PageSlot::Sorting))->SorterGrid();
    }
    uikit::CGridCtrl* ChannelGrid() {
        return static_cast<CQV7_ChannelsDialog*>(Page(PageSlot::Channels))->ChannelGrid();
    }
    template <class W> W* ControlOf(PageSlot slot, int id) {
        return qobject_cast<W*>(uikit::FindControl(Page(slot), id));
    }
    QRadioButton* Radio(const QString& text) {
        return validator_test::WidgetWithText<QRadioButton>(Page(PageSlot::Status), text);
    }
    // A list's choice as the user makes it (the list need not be enabled for the test).
    static void Choose(QComboBox* list, int entry) {
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(entry);
        emit list->activated(entry);
    }
    static void Click(QRadioButton* radio) {
        ASSERT_NE(radio, nullptr);
        radio->setChecked(true);
        emit radio->clicked(true);
    }
};

TEST_F(ContextChange, TypedCoinIdsSorterPathsAndChannelLimitsStay) {
    OpenWindow();
    // Typed, not written.
    uikit::test::TypeInCell(CoinGrid(), 1, 1, "ZZ99");
    uikit::test::TypeInCell(SorterGrid(), 2, 1, "7");
    uikit::test::TypeInCell(ChannelGrid(), 5, 1, "4321");
    const auto typedStays = [&](const char* change) {
        SCOPED_TRACE(change);
        EXPECT_EQ(CoinGrid()->GetItemText(1, 1).trimmed(), "ZZ99");
        EXPECT_EQ(SorterGrid()->GetItemText(2, 1), "7");
        EXPECT_EQ(ChannelGrid()->GetItemText(5, 1).trimmed(), "4321");
    };
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The simulated validator starts in ccTalk mode ("Totalizer"), as a device in service does.
    const Change changes[] = {
        {"Tot 20", [&] { Click(Radio("Tot 20")); }},
        {"Totalizer", [&] { Click(Radio("Totalizer")); }},
        {"Duty cycle", [&] { Choose(ControlOf<QComboBox>(PageSlot::Coins, kDutyCycleId), 2); }},
        {"sorter list", [&] { Choose(ControlOf<QComboBox>(PageSlot::Status, kSorterListId), 1); }},
    };
    for (const Change& c : changes) {
        const PageContext before = window->UiContext();
        c.make();
        const PageContext after = window->UiContext();
        EXPECT_TRUE(before.operatingMode != after.operatingMode ||
                    before.dutyCycle != after.dutyCycle || before.tot2xMode != after.tot2xMode ||
                    before.sorterPreset != after.sorterPreset)
            << c.name << " changed no setting";
        typedStays(c.name);
    }
    uikit::test::SaveScreenshot(window, "validator_context_change");

    // And Write takes them to the device.
    window->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    std::lock_guard lock(sim.Slave().Mutex());
    const auto id = sim.Slave().Model().coinIds[1];
    EXPECT_EQ(std::string(id.begin(), id.begin() + 4), "ZZ99");
    EXPECT_EQ(sim.Slave().Model().sorterPaths[2].at(0), 7);
    EXPECT_EQ(sim.State().channels[4][0] << 8 | sim.State().channels[4][1], 4321);
}

} // namespace
} // namespace qv4hd
