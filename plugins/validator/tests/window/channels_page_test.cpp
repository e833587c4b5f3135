// The Channels page offscreen: the grids as set up, what the cells take, Reset Channel, Reset
// All and Copy, the enabling rules of a restricted validator, the overlap check with its dialog
// answered OK and Cancel; and inside the window against the simulator: a typed limit written
// as one upload and one stamp, a channel reloaded from a worker, and the three file buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "channel_records.h"
#include "files/ChannelCsv.h"
#include "model/ChannelsModel.h"
#include "model/ChannelsPageIds.h"
#include "model/ModelClass.h"
#include "model/ValidatorTextIds.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/ChannelGrid.h"
#include "ui/QV7ChannelsDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7OverlappedChannelsDialog.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using namespace channels_page;
using validator_test::WaitFor;

// The background of every cell once the page is cleared, checked at the first data cell and at the
// last row's last column.
const QColor kGrey(236, 233, 216);

// A channel of `coin` whose ten windows are [base, base + 100].
ChannelRecord Channel(std::uint8_t coin, std::uint16_t base) {
    return validator_test::WindowsChannel(coin, base);
}

// Handles every overlapped channels dialog that comes up modally while it lives.
class OverlapDialogs {
public:
    // A QTimer polls every 5 ms because the overlap dialog runs modally and the button click that
    // opens it does not return until it closes; the timer still fires inside the dialog's own
    // event loop. Each tick that finds a visible overlap dialog active counts one and calls `act`,
    // so `act` must close the dialog, or the same dialog is counted and handled again on the next
    // tick.
    explicit OverlapDialogs(std::function<void(CQV7_OverlappedChannelsDialog&)> act)
        : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d =
                qobject_cast<CQV7_OverlappedChannelsDialog*>(QApplication::activeModalWidget());
            if (d != nullptr && d->isVisible()) {
                ++count_;
                act_(*d);
            }
        });
        // Polling runs from construction until the object is destroyed, which is why the tests
        // below put each handler in its own block.
        timer_.start(5);
    }
    int Count() const { return count_; }

private:
    std::function<void(CQV7_OverlappedChannelsDialog&)> act_;
    QTimer timer_;
    int count_ = 0;
};

// Finds a dialog button by its control id, not by its text; null when no child button has that id,
// and the callers click the result without checking.
QPushButton* DialogButton(QWidget* dialog, int id) {
    for (auto* b : dialog->findChildren<QPushButton*>()) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

class ChannelsPage : public ::testing::Test {
protected:
    void SetUp() override {
        // Channel c gets coin c % 60 + 1 and base 100 + c * 1000. For example, c = 1 is channel 1
        // in grid row 2: coin 2, windows [1100, 1200]. That is why row 2 shows " 1100" and " 1200"
        // and coin "    2" once the page is shown.
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            values.read[c] = Channel(std::uint8_t(c % 60 + 1), std::uint16_t(100 + c * 1000));
        }
        // These values come back as "  9" and "  300 -  5/11/2012" on the page; the year 12 is
        // shown as 2012 against the baseYear 2000 that Show sets.
        values.databaseVersion = 9;
        values.databaseVersionExt = {300, 5, 11, 12};
        // Edited starts equal to read, so no channel differs until a test changes one.
        values.edited = values.read;
        page.resize(1000, 620);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // The context has to be set before ShowPage. Calling Show again with another class applies
    // that class's enabling rules to the same page, as the restricted test does with kClassFull.
    void Show(std::uint8_t modelClass = kClassProfessional) {
        PageContext context;
        context.modelClass = modelClass;
        context.baseYear = 2000;
        page.SetContext(context);
        page.ShowPage(values);
    }
    uikit::CGridCtrl* Grid() { return page.ChannelGrid(); }
    // Null when the id is missing or the control is of another widget type; Click asserts against
    // that.
    template <class W> W* Control(int id) { return qobject_cast<W*>(page.Control(id)); }
    void Click(int id) {
        auto* b = Control<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
        // Handles whatever the click queued, so the checks that follow see its effect.
        QCoreApplication::processEvents();
    }
    // The row as its cells show it.
    ChannelRecord Row(int r) { return ChannelRowRecord(*Grid(), r, page.Edited()[r - 1]); }

    // Members are built in declaration order and destroyed in reverse. The application scope and
    // the box recorder therefore exist before the dialog is built and outlive it.
    uikit::test::ApplicationScope app;
    // Records each message box's text instead of showing it; tests compare the list and clear it
    // between steps.
    uikit::test::MessageBoxRecorder boxes;
    CChannelsModel values;
    CQV7_ChannelsDialog page;
};

// How the user ends an in-place edit.
enum class EndBy { Enter, Tab, FocusElsewhere };

// A number outside its cell's range, a sign or letters are kept as typed and refused with the
// range message, once per attempt, the editor keeping the focus; a number in range is taken.
TEST_F(ChannelsPage, GridCellRefusesWhatIsOutsideItsRangeAndSaysSoOnce) {
    Show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    const QString limitRange = "Enter an integer between 0 and 65535.";
    const QString coinRange = "Enter an integer between 0 and 127.";
    struct Case {
        int col;
        QString typed;
        EndBy end;
        // An empty refusal marks a case the cell takes.
        QString refusal; // empty: taken
    };
    const Case cases[] = {
        {1, "250", EndBy::Enter, ""},
        {2, "65535", EndBy::Tab, ""},
        {kCoinColumn, "99", EndBy::FocusElsewhere, ""},
        {1, "70000", EndBy::Enter, limitRange},
        {1, "99999999999999999999", EndBy::Enter, limitRange},
        {3, "12ab", EndBy::Enter, limitRange},
        {3, "-5", EndBy::Tab, limitRange},
        {3, "+5", EndBy::Enter, limitRange},
        {kCoinColumn, "128", EndBy::Enter, coinRange},
        {kCoinColumn, "x", EndBy::FocusElsewhere, coinRange},
        {kCoinColumn, "-1", EndBy::FocusElsewhere, coinRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Kept so the test can show that neither a refusal nor Escape changes the cell's text.
        const QString before = Grid()->GetItemText(5, c.col);
        boxes.Clear();
        // Opens row 5's in-place editor; a null editor would mean the cell does not edit.
        auto* edit = qobject_cast<QLineEdit*>(Grid()->EditCell(5, c.col));
        ASSERT_NE(edit, nullptr);
        // With the old text selected, the typed text replaces it rather than being appended.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // The editor does not filter keystrokes: range and sign are judged only when the edit
        // ends.
        ASSERT_EQ(edit->text(), c.typed) << "every character is typed as is";
        switch (c.end) {
        case EndBy::Enter:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case EndBy::Tab:
            QTest::keyClick(edit, Qt::Key_Tab);
            break;
        case EndBy::FocusElsewhere:
            // Moving the focus to the grid itself ends the edit by focus loss rather than by a
            // key.
            Grid()->setFocus(Qt::MouseFocusReason);
            break;
        }
        QApplication::processEvents();
        if (c.refusal.isEmpty()) {
            // Waited for, because taking the value may happen only once the event loop runs again.
            ASSERT_TRUE(WaitFor([&] { return Grid()->GetItemText(5, c.col) == c.typed; }))
                << "never held: Grid()->GetItemText(5, c.col) == c.typed";
            EXPECT_TRUE(boxes.Texts().empty());
            continue;
        }
        // Exactly one message for the attempt, whichever way it was ended.
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{c.refusal});
        ASSERT_TRUE(Grid()->IsEditing()) << "the refused edit stays open";
        EXPECT_EQ(Grid()->GetEditingCell().col, c.col);
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(Grid()->GetItemText(5, c.col), before);
        // Only one case saves a picture of a refused cell, so the screenshot is not overwritten by
        // the others.
        if (c.col == kCoinColumn && c.typed == "128") {
            uikit::test::SaveScreenshot(&page, "validator_channels_refused_cell");
        }
        // A click on another cell neither ends the edit nor asks twice.
        boxes.Clear();
        // Row 8, column 1 is a cell other than the one being edited, so the click tries to move
        // the edit away.
        const QPoint other = Grid()->GetCellRect(8, 1).center();
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, other);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{c.refusal});
        EXPECT_TRUE(Grid()->IsEditing());
        // Escape drops the typed text and closes the editor.
        QTest::keyClick(edit, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !Grid()->IsEditing(); })) << "the cell's edit never ended";
        EXPECT_EQ(Grid()->GetItemText(5, c.col), before) << "Escape leaves the old value";
    }
}

// The refusal's box takes the focus from the editor, as a real box does: that focus change
// must neither show the message again nor end the edit.
TEST_F(ChannelsPage, RefusalBoxTakingTheFocusShowsOneMessageAndKeepsTheEdit) {
    Show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    std::vector<QString> shown;
    // The hook stands in for the box: it moves the focus off the editor and runs events while the
    // box is notionally open, so the editor's focus-out handling happens during the refusal. It
    // answers IDOK.
    const uikit::MessageBoxHook recorder =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            shown.push_back(box.text);
            Grid()->setFocus(Qt::ActiveWindowFocusReason);
            QApplication::processEvents();
            return uikit::IDOK;
        });
    // Row 2, column 4 is a limit column, so its range is 0 to 65535 and 70000 is refused.
    auto* edit = qobject_cast<QLineEdit*>(Grid()->EditCell(2, 4));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "70000");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<QString>{"Enter an integer between 0 and 65535."});
    ASSERT_TRUE(Grid()->IsEditing());
    EXPECT_EQ(edit->text(), "70000");
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !Grid()->IsEditing(); })) << "the cell's edit never ended";
}

TEST_F(ChannelsPage, GridsAsSetUpThenFilledAndColoured) {
    // Before any Show, the version labels still hold their placeholder text and the grid is empty.
    EXPECT_EQ(Control<QLabel>(kVersionText)->text(), "Static");
    EXPECT_EQ(Control<QLabel>(kVersionExtText)->text(), "Static");
    EXPECT_EQ(Grid()->GetItemText(1, 1), "") << "every data cell starts empty";
    // 63 rows are a heading row plus channels 1 to 62. 24 columns are Ch, twenty limit columns in
    // Inf/Sup pairs, then Coin, En. and Fake.
    EXPECT_EQ(Grid()->GetRowCount(), 63);
    EXPECT_EQ(Grid()->GetColumnCount(), 24);
    const char* heads[] = {"Ch", "Inf", "Sup"};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Grid()->GetItemText(0, c), heads[c]);
    }
    EXPECT_EQ(Grid()->GetItemText(0, 20), "Sup");
    EXPECT_EQ(Grid()->GetItemText(0, 21), "Coin");
    EXPECT_EQ(Grid()->GetItemText(0, 22), "En.");
    EXPECT_EQ(Grid()->GetItemText(0, 23), "Fake");
    EXPECT_EQ(Grid()->GetItemText(7, 0), " 7");
    // Pixels of the layout's font, scaled to the page's.
    const uikit::DialogBaseUnits base = page.BaseUnits();
    EXPECT_EQ(Grid()->GetColumnWidth(0), GridPixelsX(base, 25));
    EXPECT_EQ(Grid()->GetColumnWidth(1), GridPixelsX(base, 35));
    EXPECT_FALSE(Grid()->IsTextCut(0, 1));
    EXPECT_EQ(Grid()->GetColumnWidth(22), GridPixelsX(base, 45));
    // Each header column spans one Inf/Sup pair, so it is twice a limit column wide; the header
    // runs from "  A" at column 0 to " L" at column 9.
    EXPECT_EQ(page.HeaderGrid()->GetColumnWidth(3), 2 * Grid()->GetColumnWidth(5));
    EXPECT_EQ(GridPixelsX({6, 13}, 35), 35);
    EXPECT_EQ(GridPixelsY({6, 13}, 20), 20);
    EXPECT_EQ(page.HeaderGrid()->GetItemText(0, 0), "  A");
    EXPECT_EQ(page.HeaderGrid()->GetItemText(0, 9), " L");

    Show();
    EXPECT_EQ(Grid()->GetItemText(2, 1), " 1100");
    EXPECT_FALSE(Grid()->IsTextCut(2, 1)) << "five digits fit a column";
    EXPECT_EQ(Grid()->GetItemText(2, 2), " 1200");
    EXPECT_EQ(Grid()->GetItemText(2, 21), "    2");
    EXPECT_TRUE(Grid()->GetCheck(2, 22));
    EXPECT_FALSE(Grid()->GetCheck(2, 23));
    EXPECT_EQ(Control<QLabel>(kVersionText)->text(), "  9");
    EXPECT_EQ(Control<QLabel>(kVersionExtText)->text(), "  300 -  5/11/2012");
    // Row 40's background by column: the limit columns shade from blue towards red pair by pair,
    // and Coin, En. and Fake each have a colour of their own.
    const struct {
        int col;
        QColor colour;
    } colours[] = {{1, {91, 156, 201}},  {2, {91, 156, 201}},   {3, {91, 128, 201}},
                   {6, {91, 101, 202}},  {7, {108, 91, 201}},   {10, {136, 91, 201}},
                   {11, {215, 174, 51}}, {14, {215, 133, 51}},  {15, {215, 92, 51}},
                   {18, {215, 51, 51}},  {20, {141, 173, 126}}, {21, {255, 255, 224}},
                   {22, {0, 255, 0}},    {23, {255, 0, 0}}};
    for (const auto& c : colours) {
        EXPECT_EQ(Grid()->GetItemBkColour(40, c.col), c.colour) << c.col;
    }
    uikit::test::SaveScreenshot(&page, "validator_channels_page");

    // Clearing disables the grid, greys every cell, and disables the overlap check and the version
    // group.
    page.ClearPage();
    EXPECT_FALSE(Grid()->isEnabled());
    EXPECT_EQ(Grid()->GetItemBkColour(1, 1), kGrey);
    EXPECT_EQ(Grid()->GetItemBkColour(62, 23), kGrey);
    EXPECT_FALSE(Control<QPushButton>(kCheckOverload)->isEnabled());
    EXPECT_FALSE(Control<QGroupBox>(kVersionGroup)->isEnabled());
}

TEST_F(ChannelsPage, CellsTakeWholeLimitsAndCoinsInTheirRangesOnly) {
    Show();
    // Values set with TypeInCell are clamped to the cell's range rather than refused: 65536
    // becomes 65535, and the twenty-digit number becomes 0. A coin above 127 becomes 127.
    const struct {
        int col;
        const char* typed;
        const char* kept;
    } cases[] = {
        {1, "65535", "65535"}, {1, "65536", "65535"},
        {1, "0", "0"},         {1, "99999999999999999999", "0"},
        {21, "127", "127"},    {21, "128", "127"},
        {21, "256", "127"},
    };
    for (const auto& c : cases) {
        uikit::test::TypeInCell(Grid(), 4, c.col, c.typed);
        EXPECT_EQ(Grid()->GetItemText(4, c.col), c.kept) << c.typed;
    }
    // The record read back from the cells carries the clamped values.
    const ChannelRecord r = Row(4);
    EXPECT_EQ(r.limits[0], 0);
    EXPECT_EQ(r.coin, 127);
}

TEST_F(ChannelsPage, ResetChannelResetAllAndCopy) {
    Show();
    // Row 3's typed 777 is not kept: Reset Channel refills the other rows from the values last
    // taken.
    uikit::test::TypeInCell(Grid(), 3, 5, "777"); // typed, then replaced by the reset's refill
    Control<QSpinBox>(kResetChannelEdit)->setValue(7);
    Click(kResetChannel);
    // A reset channel has every limit at 65535, coin 127, En. off and Fake on.
    for (int c = 1; c <= 20; ++c) {
        ASSERT_EQ(Grid()->GetItemText(7, c), "65535") << c;
    }
    EXPECT_EQ(Grid()->GetItemText(7, 21), "  127");
    EXPECT_FALSE(Grid()->GetCheck(7, 22));
    EXPECT_TRUE(Grid()->GetCheck(7, 23));
    // Row 3 is channel 3 with base 2100, so odd limit columns such as column 5 show 2100 again.
    EXPECT_EQ(Grid()->GetItemText(3, 5), " 2100") << "typed values since the last take go";
    EXPECT_EQ(Grid()->GetItemText(8, 1), " 7100");

    // Copy puts channel 8's record into channel 62, both in the cells and in the edited set.
    Control<QSpinBox>(kCopySourceEdit)->setValue(8);
    Control<QSpinBox>(kCopyTargetEdit)->setValue(62);
    Click(kCopy);
    EXPECT_EQ(Row(62), values.read[7]);
    EXPECT_EQ(page.Edited()[61], values.read[7]);

    // Reset All blanks rows 1 to 62 only. Entry 62 of the edited set, beyond the rows the grid
    // shows, keeps its read value.
    Click(kResetAll);
    for (int r = 1; r <= 62; ++r) {
        ASSERT_EQ(Row(r), BlankChannel()) << r;
    }
    EXPECT_EQ(page.Edited()[62], values.read[62]) << "the references stay";
}

TEST_F(ChannelsPage, SpinsRunOneToSixtyTwoAndWrap) {
    Show();
    auto* spin = Control<QSpinBox>(kCopySourceEdit);
    // The spin starts at 1 and wraps: stepping down from 1 gives 62, and stepping up from 62 gives
    // 1.
    EXPECT_EQ(spin->value(), 1);
    spin->stepDown();
    EXPECT_EQ(spin->value(), 62);
    spin->stepUp();
    EXPECT_EQ(spin->value(), 1);
    // A typed digit leaves the value unchanged.
    QTest::keyClick(spin, Qt::Key_9);
    EXPECT_EQ(spin->value(), 1) << "the number is set by the arrows only";
}

TEST_F(ChannelsPage, RestrictedValidatorOnlyChecksAndUploads) {
    // On a restricted validator every button that changes channels is disabled, along with the
    // spins and the Copy group. The cells are read-only, so EditCell gives null, while Check
    // Overlap and Upload stay enabled.
    Show(kClassRestricted);
    for (int id : {kResetChannel, kResetAll, kSaveChannels, kLoadChannels, kCopy}) {
        EXPECT_FALSE(Control<QPushButton>(id)->isEnabled()) << id;
    }
    for (int id : {kResetChannelEdit, kCopySourceEdit, kCopyTargetEdit}) {
        EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Control<QGroupBox>(kCopyGroup)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(kCheckOverload)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(kUploadNrx)->isEnabled());
    EXPECT_TRUE(Grid()->IsItemReadOnly(1, 1));
    EXPECT_TRUE(Grid()->IsItemReadOnly(1, 22));
    EXPECT_EQ(Grid()->EditCell(1, 1), nullptr);
    uikit::test::SaveScreenshot(&page, "validator_channels_page_restricted");

    // Showing again as full undoes the restriction on the same page.
    Show(kClassFull);
    EXPECT_TRUE(Control<QPushButton>(kResetChannel)->isEnabled());
    EXPECT_FALSE(Grid()->IsItemReadOnly(1, 1));
}

// Channels 3 and 9 (coins 1 and 2) overlap in all ten measures; 20 lies apart; 31 is a fake
// over channel 3; 40 overlaps channel 3 in nine measures only.
void ThreeChannels(CChannelsModel& values) {
    // Every other channel is blank, so only these five can take part in an overlap.
    values.read.fill(BlankChannel());
    // Channel 3 has coin 1 and windows [1000, 1100]. Channel 9 has coin 2 and windows [1080,
    // 1180], so all ten of their measures overlap. Channel 20's [3000, 3100] lies apart from both.
    values.read[2] = Channel(1, 1000);
    values.read[8] = Channel(2, 1080);
    values.read[19] = Channel(3, 3000);
    values.read[30] = Channel(4, 1000);
    // Options 1 marks channel 31 as the fake; it shares channel 3's windows yet is not reported
    // with it.
    values.read[30].options = 1;
    values.read[39] = Channel(5, 1000);
    // Channel 40's last window is moved to [9000, 9100], away from channel 3. The pair takes all
    // ten measures to overlap, so channel 40 is never shown.
    values.read[39].limits[18] = 9000;
    values.read[39].limits[19] = 9100;
    values.edited = values.read;
}

TEST_F(ChannelsPage, OverlapCheckShowsThePairAndTakesItsEditsOnOk) {
    ThreeChannels(values);
    Show();
    OverlapDialogs dialogs([](CQV7_OverlappedChannelsDialog& d) {
        uikit::CGridCtrl* g = d.ChannelGrid();
        EXPECT_EQ(d.windowTitle(), "Overlapped channels");
        // The dialog lists the overlapping pair in channel order: channel 3 in row 1 and channel 9
        // in row 2.
        EXPECT_EQ(g->GetItemText(1, 0), " 3");
        EXPECT_EQ(g->GetItemText(2, 0), " 9");
        EXPECT_EQ(g->GetItemText(2, 1), " 1080");
        EXPECT_EQ(g->GetItemBkColour(1, 1), QColor(91, 156, 201));
        const QStringList names{"HFL-Min", "HFL-Max", "HFU-Min", "HFU-Max", "LF",
                                "VhfL",    "VhfU",    "Vlf",     "Vh",      "Dim"};
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(d.HeaderGrid()->GetItemText(0, c), names[c]);
        }
        uikit::test::SaveScreenshot(&d, "validator_overlapped_channels");
        uikit::test::TypeInCell(g, 2, 1, "1101"); // channel 9's A window now lies above channel 3's
        // OK hands the dialog's edits back; the check then runs again and finds no pair.
        DialogButton(&d, overlap_dialog::kOk)->click();
    });
    // One dialog, then the "No channels overlapping" box. Channel 9's new limit reaches both the
    // page's row 9 and edited entry 8.
    Click(kCheckOverload);
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"No channels overlapping"});
    EXPECT_EQ(Grid()->GetItemText(9, 1), " 1101");
    EXPECT_EQ(page.Edited()[8].limits[0], 1101);
}

TEST_F(ChannelsPage, OverlapCheckEndsAtCancelAndAsksAgainAfterAnUnchangedOk) {
    ThreeChannels(values);
    Show();
    {
        OverlapDialogs dialogs([](CQV7_OverlappedChannelsDialog& d) {
            // The edit typed in the dialog is dropped by Cancel: the page still shows 1000 and no
            // message follows.
            uikit::test::TypeInCell(d.ChannelGrid(), 1, 1, "5");
            DialogButton(&d, overlap_dialog::kCancel)->click();
        });
        Click(kCheckOverload);
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(Grid()->GetItemText(3, 1), " 1000");
    }
    {
        // OK without a change: the next pass shows the pair again; the second OK disables
        // channel 9.
        OverlapDialogs dialogs([](CQV7_OverlappedChannelsDialog& d) {
            // The static round persists across the handler's calls, so the first OK leaves the
            // pair unchanged and the second unticks channel 9's En. box in column 22.
            static int round = 0;
            if (++round == 2) {
                QTest::mouseClick(d.ChannelGrid()->viewport(), Qt::LeftButton, {},
                                  d.ChannelGrid()->GetCheckBoxRect(2, 22).center());
            }
            DialogButton(&d, overlap_dialog::kOk)->click();
        });
        Click(kCheckOverload);
        EXPECT_EQ(dialogs.Count(), 2);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"No channels overlapping"});
        // A disabled channel no longer counts in the check, which then ends with the no-overlap
        // message.
        EXPECT_FALSE(Grid()->GetCheck(9, 22));
    }
}

// ---- The page in the window, against the simulator.

class ChannelsWindow : public validator_test::ValidatorSimWindowTest {
protected:
    // The window is opened maximized against the simulator's "validator" preset.
    ChannelsWindow()
        : ValidatorSimWindowTest({.size = {1300, 900}, .maximized = true}, "validator") {}
    CQV7_ChannelsDialog* Open() {
        OpenWindow();
        return SelectPage<CQV7_ChannelsDialog>(PageSlot::Channels);
    }
    // Channel c is element c - 1 of the simulator's state, in big-endian order; the slave's mutex
    // is held while the state is read or written.
    ChannelRecord DeviceChannel(std::uint8_t c) {
        std::lock_guard lock(sim.Slave().Mutex());
        return DecodeChannel(sim.State().channels[c - 1].data(), ByteOrder::Big);
    }
    void SetDeviceChannel(std::uint8_t c, const ChannelRecord& r) {
        std::lock_guard lock(sim.Slave().Mutex());
        EncodeChannel(r, ByteOrder::Big, sim.State().channels[c - 1].data());
    }
    // The count of requests with this header since the last ClearRequests.
    std::size_t Sent(std::uint8_t header) { return sim.Slave().RequestCount(header); }
    // Every file dialog opened from now on answers with `path`, without showing anything.
    void ChooseFile(const std::string& path) {
        uikit::SetFileDialogHook([path](const uikit::FileDialogRequest&) {
            return std::optional<QString>(QString::fromStdString(path));
        });
    }
    void Click(CQV7_ChannelsDialog* page, int id) {
        qobject_cast<QPushButton*>(page->Control(id))->click();
    }

    testsupport::TempDir dir;
};

TEST_F(ChannelsWindow, TypedLimitIsWrittenAsOneUploadAndOneStamp) {
    // Set before the window opens, so its first read finds this channel.
    SetDeviceChannel(5, Channel(3, 2000));
    // The page shows these bytes as "    7 -  1/ 2/2012", the first two read as the number 7.
    sim.SetField("db-version-ext", {0x00, 0x07, 1, 2, 12});
    CQV7_ChannelsDialog* page = Open();
    EXPECT_EQ(page->ChannelGrid()->GetItemText(5, 1), " 2000");
    EXPECT_EQ(qobject_cast<QLabel*>(page->Control(kVersionExtText))->text(), "    7 -  1/ 2/2012");

    // A Write with nothing edited sends neither of the two counted headers.
    sim.Slave().ClearRequests();
    window->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }))
        << "the window's command never ended";
    EXPECT_EQ(Sent(183), 0u);
    EXPECT_EQ(Sent(70), 0u);

    // Row 5, column 4 is channel 5's limits[3], so only that value differs from the device.
    uikit::test::TypeInCell(page->ChannelGrid(), 5, 4, "4242");
    uikit::test::SaveScreenshot(window, "validator_channels_page_in_window");
    window->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }))
        << "the window's command never ended";
    // One typed limit gives exactly one request of each header, and the simulator's channel 5 then
    // equals the edited record.
    EXPECT_EQ(Sent(183), 1u);
    EXPECT_EQ(Sent(70), 1u);
    ChannelRecord expected = Channel(3, 2000);
    expected.limits[3] = 4242;
    EXPECT_EQ(DeviceChannel(5), expected);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ChannelsWindow, ChannelReloadedFromAWorkerReachesTheGrid) {
    CQV7_ChannelsDialog* page = Open();
    SetDeviceChannel(7, Channel(9, 3333));
    // The worker's reload runs only once the window holds the device lock, as a command would. The
    // grid gets the new channel only after UnlockDevice.
    bool locked = false;
    window->WhenLocked([&] { locked = true; });
    ASSERT_TRUE(WaitFor([&] { return locked; })) << "never held: locked";
    std::thread worker([this] { window->ReloadChannel(7); });
    worker.join();
    window->UnlockDevice();
    ASSERT_TRUE(WaitFor([&] { return page->ChannelGrid()->GetItemText(7, 1) == " 3333"; }))
        << "never held: page->ChannelGrid()->GetItemText(7, 1) == \" 3333\"";
    EXPECT_EQ(page->Edited()[6], Channel(9, 3333));
    // The window's model took it too: a write sends nothing.
    sim.Slave().ClearRequests();
    // With no request of the upload's header after it, the reloaded channel is known to be taken
    // by the window's model too.
    window->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }))
        << "the window's command never ended";
    EXPECT_EQ(Sent(183), 0u);
}

TEST_F(ChannelsWindow, SaveAndLoadChannelsGiveTheChannelsBackWithoutQuestions) {
    // The channel type the simulator reports; the save encodes it into the CSV.
    sim.SetField("channel-type", {7});
    CQV7_ChannelsDialog* page = Open();
    const std::string path = dir.File("channels.csv");
    ChooseFile(path);
    // Typed without a Write, and still part of what the save puts in the file.
    uikit::test::TypeInCell(page->ChannelGrid(), 2, 2, "1234"); // taken by the save
    Click(page, kSaveChannels);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); })) << "the page's command never ended";
    ChannelSet expected = page->Edited();
    EXPECT_EQ(expected[1].limits[1], 1234);
    EXPECT_EQ(testsupport::ReadWholeFile(path), EncodeChannelCsv(expected, 7));

    // Both the typed 1 and Reset All are undone by the load, which puts back the saved set.
    uikit::test::TypeInCell(page->ChannelGrid(), 2, 2, "1");
    qobject_cast<QPushButton*>(page->Control(kResetAll))->click();
    Click(page, kLoadChannels);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); })) << "the page's command never ended";
    EXPECT_EQ(page->ChannelGrid()->GetItemText(2, 2), " 1234");
    EXPECT_EQ(page->Edited(), expected);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Sent(183), 0u) << "a load sends nothing";
}

TEST_F(ChannelsWindow, SaveWithoutAChannelTypeWritesNoFile) {
    CQV7_ChannelsDialog* page = Open();
    const std::string path = dir.File("channels.csv");
    ChooseFile(path);
    // With the channel-type read failing, the save ends with the command error and never creates
    // the file.
    sim.FailField("channel-type");
    Click(page, kSaveChannels);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && !boxes.Texts().empty(); }))
        << "never held: !page->CommandBusy() && !boxes.Texts().empty()";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error executing Command"});
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ChannelsWindow, NormalisationFileIsSentAndTheWindowReadsAgain) {
    CQV7_ChannelsDialog* page = Open();
    const ChannelRecord before = DeviceChannel(1);
    // 815 bytes alone are refused as unreadable, before any request of the upload's header. Adding
    // a trailing type byte makes a file the upload takes.
    std::string nrx(815, '\0');
    for (std::size_t i = 0; i < nrx.size(); ++i) {
        nrx[i] = char(i * 7 + 1);
    }
    const std::string path = dir.File("norm.nrx");
    testsupport::WriteWholeFile(path, nrx); // no type byte yet
    ChooseFile(path);
    sim.Slave().ClearRequests();
    Click(page, kUploadNrx);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && !boxes.Texts().empty(); }))
        << "never held: !page->CommandBusy() && !boxes.Texts().empty()";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error reading from file."});
    EXPECT_EQ(Sent(96), 0u) << "refused before anything is sent";
    // A refused upload leaves Write enabled.
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    boxes.Clear();

    testsupport::WriteWholeFile(path, nrx + std::string(1, '\0')); // the device's type 0
    Click(page, kUploadNrx);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); })) << "the page's command never ended";
    // Write coming back enabled shows that the window read the device again after the upload.
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled"; // read anew
    EXPECT_TRUE(boxes.Texts().empty());
    {
        std::lock_guard lock(sim.Slave().Mutex());
        EXPECT_EQ(sim.State().normalisations, 1u);
        // 815 bytes split into blocks of 64: twelve full blocks, 10 to 21, then block 22 with
        // bytes 768 to 814 at offsets 0 to 46. Thirteen blocks in all; offset 47 is zero, so the
        // trailing type byte is not among them.
        ASSERT_EQ(sim.State().normalisationBlocks.size(), 13u);
        EXPECT_EQ(sim.State().normalisationBlocks.begin()->first, 10);
        const auto& last = sim.State().normalisationBlocks.at(22);
        EXPECT_EQ(last[0], std::uint8_t(nrx[768]));
        EXPECT_EQ(last[46], std::uint8_t(nrx[814]));
        EXPECT_EQ(last[47], 0) << "zeros after the file's bytes";
    }
    // The device moved its windows; the page shows them after the refresh.
    EXPECT_NE(DeviceChannel(1), before);
    ASSERT_TRUE(WaitFor([&] { return page->Edited()[0] == DeviceChannel(1); }))
        << "never held: page->Edited()[0] == DeviceChannel(1)";
}

TEST_F(ChannelsWindow, NormalisationOfAnotherChannelTypeEndsAtCancel) {
    CQV7_ChannelsDialog* page = Open();
    const std::string path = dir.File("norm.nrx");
    // The type byte 5 differs from the device's type 0, so the upload asks first; the queued
    // Cancel answers it.
    testsupport::WriteWholeFile(path, std::string(815, 'x') + std::string(1, '\x05'));
    ChooseFile(path);
    boxes.QueueAnswer(uikit::IDCANCEL);
    sim.Slave().ClearRequests();
    Click(page, kUploadNrx);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); })) << "the page's command never ended";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Warning, channles are from a wider or narrower "
                                                  "conduct, do you want to proceed ?"});
    EXPECT_EQ(Sent(96), 0u);
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    // No running command after Cancel means the device lock was given back.
    EXPECT_FALSE(window->CommandRunning()) << "the device lock was given back";
}

// A close during the upload's channel-type read stops the upload there: no question opens over
// the closing window (the file's type differs from the device's), and the user hears that
// nothing was sent.
TEST_F(ChannelsWindow, AnUploadClosedDuringItsTypeReadAsksNothingAndSaysNothingWasSent) {
    constexpr std::uint8_t kReadChannelType = 71;
    CQV7_ChannelsDialog* page = Open();
    const std::string path = dir.File("norm.nrx");
    testsupport::WriteWholeFile(path, std::string(815, 'x') + std::string(1, '\x05'));
    ChooseFile(path);
    sim.Slave().ClearRequests();
    // The type-read reply is held, so the close falls while the upload is waiting on it.
    sim.Slave().HoldReply(kReadChannelType);
    Click(page, kUploadNrx);
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().ReplyHeld(); })) << "the type was never read";
    window->RequestClose();
    ASSERT_TRUE(window->IsClosing());
    uikit::test::SaveScreenshot(window, "validator_upload_closed_during_type_read");
    // Releasing the reply lets the upload carry on after the close, where it stops and reports
    // instead of asking its question.
    sim.Slave().ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
    window = nullptr;
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"The window closed before \"Upload NRX File\" could be "
                                   "carried out: it was not sent to the device."});
    EXPECT_EQ(Sent(96), 0u);
    EXPECT_EQ(Sent(214), 0u);
}

// Another validator put in while the upload's question is up (the lock held, no poll sees it):
// OK sends nothing to it, and the user is told which validator the upload was for and which
// is on the line.
TEST_F(ChannelsWindow, AnUploadConfirmedWithAnotherValidatorOnTheLineSendsItNothing) {
    // The window opens on serial 1001, the validator the upload is for.
    sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, 1001);
    CQV7_ChannelsDialog* page = Open();
    const std::string path = dir.File("norm.nrx");
    testsupport::WriteWholeFile(path, std::string(815, 'x') + std::string(1, '\x05'));
    ChooseFile(path);
    // The swap happens while the type question is up and the lock is held, so no poll sees B; the
    // guard finds serial 2002 before the first upload request.
    validator_test::AtQuestion answers([&] { sim.SwapUnit(2002); }); // B in A's place
    Click(page, kUploadNrx);
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && !window->CommandRunning(); }))
        << "the page's command never ended";
    uikit::test::SaveScreenshot(window, "validator_upload_other_unit");
    EXPECT_EQ(answers.texts,
              (std::vector<std::string>{
                  "Warning, channles are from a wider or narrower conduct, do you want "
                  "to proceed ?",
                  "Nothing was written: the write was for the device with serial 1001, "
                  "and the device connected now has serial 2002."}));
    EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);
    EXPECT_EQ(Sent(96), 0u);
    EXPECT_EQ(Sent(214), 0u);
}

} // namespace
} // namespace qv4hd
