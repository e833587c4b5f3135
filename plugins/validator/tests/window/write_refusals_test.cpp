// A value the validator cannot hold, found as Write takes the pages, on the Status, Coins,
// Sorting and Channels pages: one message naming the page, the field and its range; nothing reaches
// the validator; every edit of every page stays as typed (also one still being typed in a grid);
// the refusing page comes to the front to be corrected there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "model/PageModel.h"
#include "model/ValidatorTextIds.h"
#include "ui/CoinsPage.h"
#include "ui/QV7ChannelsDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7SorterDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/StatusPage.h"
#include "uikit/color_controls.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;

constexpr int kCosTimeEdit = 7049;     // Status: "Inhibit Time (s) :"
constexpr int kAlarmEdit = 7050;       // Status: "Alarm Interval (s) :"
constexpr int kEnabledCoinEdit = 7322; // Status: "En.Coin"
constexpr std::uint8_t kPollHeader = 254;

class WriteRefusals : public validator_test::ValidatorSimWindowTest {
protected:
    WriteRefusals()
        : ValidatorSimWindowTest({.size = {1300, 900}, .maximized = true}, "validator-full") {}

public: // for the cases' setters
    QLineEdit* StatusEdit(int id) {
        return qobject_cast<QLineEdit*>(
            uikit::FindControl(window->Tabs()->Page(PageSlot::Status), id));
    }
    CQV7_SorterDialog* Sorting() {
        return static_cast<CQV7_SorterDialog*>(window->Tabs()->Page(PageSlot::Sorting));
    }
    CQV7_CoinsDialog* Coins() {
        return static_cast<CQV7_CoinsDialog*>(window->Tabs()->Page(PageSlot::Coins));
    }
    CQV7_ChannelsDialog* Channels() {
        return static_cast<CQV7_ChannelsDialog*>(window->Tabs()->Page(PageSlot::Channels));
    }
    // Starts typing `text` into a cell and leaves its edit open; reads back what the open
    // edit holds (nothing once the edit has ended).
    static std::function<QString()> TypeWithoutEnding(uikit::CGridCtrl* grid, int row, int col,
                                                      const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(row, col));
        if (edit == nullptr) {
            return {};
        }
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return [grid] { return grid->IsEditing() ? grid->GetEditingText() : QString(); };
    }
};

TEST_F(WriteRefusals, NameThePageAndTheFieldWriteNothingAndKeepEveryEdit) {
    struct Case {
        const char* name;
        PageSlot page;
        // Puts the refused value in and tells how to read it back.
        std::function<std::function<QString()>(WriteRefusals&)> refuse;
        const char* message;
        // An edit still open in a grid is refused where it is typed as the window greys the
        // pages to write them, before Write names it.
        const char* whereTyped = nullptr;
    };
    const Case cases[] = {
        {"SortingDefaultPath", PageSlot::Sorting,
         [](WriteRefusals& t) -> std::function<QString()> {
             uikit::CColorEdit* edit = t.Sorting()->DefaultPathEdit();
             edit->setText("300"); // typed past its refusal
             return [edit] { return edit->text(); };
         },
         "Page Sorting, Default sorter path:\nEnter an integer between 0 and 255.\nNothing was "
         "written."},
        {"SortingTimeBeingTyped", PageSlot::Sorting,
         [](WriteRefusals& t) -> std::function<QString()> {
             return TypeWithoutEnding(t.Sorting()->CustomGrid(), 2, 4, "70000");
         },
         "Page Sorting, Exit 2, T (ms):\nEnter an integer between 0 and 65535.\nNothing was "
         "written.",
         "Enter an integer between 0 and 65535."},
        {"StatusInhibitTime", PageSlot::Status,
         [](WriteRefusals& t) -> std::function<QString()> {
             QLineEdit* edit = t.StatusEdit(kCosTimeEdit);
             edit->setText("300");
             return [edit] { return edit->text(); };
         },
         "Page Status, Inhibit Time (s):\nEnter an integer between 0 and 255.\nNothing was "
         "written."},
        {"StatusEnabledCoin", PageSlot::Status,
         [](WriteRefusals& t) -> std::function<QString()> {
             QLineEdit* edit = t.StatusEdit(kEnabledCoinEdit);
             edit->setText("65");
             return [edit] { return edit->text(); };
         },
         "Page Status, En.Coin:\nEnter an integer between 0 and 64.\nNothing was written."},
        {"CoinIdBeingTyped", PageSlot::Coins,
         [](WriteRefusals& t) -> std::function<QString()> {
             return TypeWithoutEnding(t.Coins()->Grid(0), 2, 1, "EU050AXYZ");
         },
         "Page Coins, Coin 2, Coin ID:\nEnter no more than 6 characters.\nNothing was written.",
         "Enter no more than 6 characters."},
        {"ChannelLimitBeingTyped", PageSlot::Channels,
         [](WriteRefusals& t) -> std::function<QString()> {
             return TypeWithoutEnding(t.Channels()->ChannelGrid(), 5, 4, "70000");
         },
         "Page Channels, Ch 5, B Sup:\nEnter an integer between 0 and 65535.\nNothing was "
         "written.",
         "Enter an integer between 0 and 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        ASSERT_NE(window, nullptr);
        // Edits on other pages, and on the refusing page, that must all stay.
        StatusEdit(kAlarmEdit)->setText("17");
        uikit::test::TypeInCell(Sorting()->SorterGrid(), 1, 1, "7");
        const std::uint8_t devicePath = [&] {
            std::lock_guard lock(sim.Slave().Mutex());
            return sim.Slave().Model().defaultSorterPath;
        }();
        window->Tabs()->setCurrentIndex(int(c.page));
        const std::function<QString()> refused = c.refuse(*this);
        ASSERT_TRUE(refused) << "the value could not be typed";
        const QString typed = refused();
        window->Tabs()->setCurrentIndex(int(PageSlot::Test));
        boxes.Clear();
        sim.Slave().ClearRequests();
        window->OnWrite();
        ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
            << "Write never came back enabled after the refusal";
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes()) {
            texts.push_back(box.text.toStdString());
            EXPECT_EQ(box.icon, uikit::MsgIcon::Warning);
        }
        std::vector<std::string> expected{c.message};
        if (c.whereTyped != nullptr) {
            expected.insert(expected.begin(), c.whereTyped);
        }
        EXPECT_EQ(texts, expected) << "the refusal, and no command failure after it";
        std::vector<int> sent; // besides the monitor's polls
        for (const auto& request : sim.Slave().Requests()) {
            if (request.header != kPollHeader) {
                sent.push_back(request.header);
            }
        }
        EXPECT_EQ(sent, std::vector<int>{}) << "nothing but the monitor's polls reached the device";
        {
            std::lock_guard lock(sim.Slave().Mutex());
            EXPECT_EQ(sim.Slave().Model().defaultSorterPath, devicePath);
        }
        EXPECT_EQ(refused().toStdString(), typed.toStdString()) << "what was typed stays";
        EXPECT_EQ(StatusEdit(kAlarmEdit)->text().toStdString(), "17");
        EXPECT_EQ(Sorting()->SorterGrid()->GetItemText(1, 1).toStdString(), "7");
        EXPECT_TRUE(StatusEdit(kAlarmEdit)->isEnabled());
        EXPECT_EQ(window->Tabs()->currentIndex(), int(c.page)) << "to be corrected there";
        uikit::test::SaveScreenshot(window, QString("validator_write_refused_") + c.name);
        CloseWindow();
    }
}

} // namespace
} // namespace qv4hd
