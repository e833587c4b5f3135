// The parallel mono-price and multi-price settings dialogs, opened from the mode page of a real
// key-system window against the legacy reader simulator in its parallel modes, offscreen: what
// they show and enable, typed values refused or limited where they are typed, Cancel, and the
// values reaching the reader with "Write M / P / V".
#include "window_fixture.h"

#include "grid_typing.h"

#include "model/ModeModel.h"
#include "ui/ModePage.h"
#include "ui/ParallelMonoDialog.h"
#include "ui/ParallelMultiDialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_ModeDialog;
using tolvane::CTLNReaderTabDialog_ParallelMonoDialog;
using tolvane::CTLNReaderTabDialog_ParallelMultiDialog;

// The legacy reader's words and tables the parallel settings live in.
constexpr std::uint8_t kReadBaseValue = 23, kReadW25 = 25, kReadW31 = 31, kReadNoteValues = 33,
                       kReadPrices = 27, kReadLineTimes = 81;

template <class W> W* Control(QWidget* dialog, int id) {
    return qobject_cast<W*>(uikit::FindControl(dialog, id));
}

bool Enabled(QWidget* dialog, int id) {
    QWidget* w = uikit::FindControl(dialog, id);
    return w != nullptr && w->isEnabled();
}

// Types `text` into `edit` as a user would, then leaves it.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Q_EMIT edit->editingFinished();
}

class ParallelSettingsTest : public WindowTest {
protected:
    // A legacy reader in parallel mode `mode`, set through the simulator's own options.
    CTLNReaderTabDialog_ModeDialog* OpenReader(devsim::LegacyReaderSim& sim, const char* mode) {
        SeedLegacyReader(sim);
        EXPECT_TRUE(sim.ApplyOption("mode", mode));
        window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
        if (window == nullptr) {
            return nullptr;
        }
        AwaitPagesReloaded(window);
        auto* page = dynamic_cast<CTLNReaderTabDialog_ModeDialog*>(
            window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode));
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Presses "Parallel Settings" with `answer` waiting for the dialog D, and waits until the
    // dialog is gone.
    template <class D>
    bool RunDialog(CTLNReaderTabDialog_ModeDialog* page, std::function<void(D&)> answer) {
        bool answered = false;
        WhenDialogShows<D>([&](D& dialog) {
            answer(dialog);
            answered = true;
        });
        auto* button = Control<QPushButton>(page, tolvane::mode_page::kParallelSettings);
        EXPECT_FALSE(button->isHidden());
        button->click();
        return WaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; });
    }
    bool BoxSaid(const QString& text) const {
        const std::vector<QString> texts = boxes.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    CTolvaneNewDialog* window = nullptr;
};

TEST_F(ParallelSettingsTest, MonoPriceLimitsTypedValuesAndWritesThemToTheReader) {
    using namespace tolvane::mono_dialog;
    devsim::LegacyReaderSim sim(ports, "COM1");
    // A reader in the timer mode, with single vending on the mode page.
    sim.SetWord(kReadW31, 2 << 3);
    sim.SetEntryWord(kReadNoteValues, 0, 200); // the credit impulse
    sim.SetWord(kReadBaseValue, 5);            // 0.05: two decimals
    CTLNReaderTabDialog_ModeDialog* page = OpenReader(sim, "3");
    ASSERT_NE(page, nullptr);
    ShowReaderTab(window, page, "keysystem_mode_page_legacy_mono_price");
    ASSERT_TRUE(Control<QRadioButton>(page, tolvane::mode_page::kSingle)->isChecked());
    boxes.Clear();

    ASSERT_TRUE(RunDialog<CTLNReaderTabDialog_ParallelMonoDialog>(page, [&](auto& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Parallel Mono-Price Tolvane Settings");
        // Single vending: the stored timer mode opens as the stepper, with its impulse.
        EXPECT_TRUE(Control<QRadioButton>(&dialog, kStepper)->isChecked());
        EXPECT_FALSE(Enabled(&dialog, kTimer));
        EXPECT_EQ(Control<QLabel>(&dialog, kTimeLabel)->text(), "Credit Impulse (ms)");
        EXPECT_EQ(Control<QLineEdit>(&dialog, kTime)->text(), "200");
        EXPECT_FALSE(Enabled(&dialog, kResetTypeBox));
        EXPECT_FALSE(Enabled(&dialog, kLongTimeBox));
        uikit::test::SaveScreenshot(&dialog, "keysystem_parallel_mono_price_dialog");

        auto* time = Control<QLineEdit>(&dialog, kTime);
        TypeAndLeave(time, "70000");
        EXPECT_TRUE(BoxSaid("Enter an integer between 0 and 65535."));
        EXPECT_EQ(time->text(), "65535");
        TypeAndLeave(time, "5");
        EXPECT_EQ(time->text(), "10");

        // The mode 10 with a timed reset uses the reset delay.
        Control<QRadioButton>(&dialog, kMonoPrice)->click();
        EXPECT_TRUE(Enabled(&dialog, kResetTypeBox));
        EXPECT_FALSE(Enabled(&dialog, kTime));
        Control<QRadioButton>(&dialog, kTimed)->click();
        EXPECT_TRUE(Enabled(&dialog, kTime));
        EXPECT_FALSE(Enabled(&dialog, kResetLevelBox));
        EXPECT_EQ(Control<QLabel>(&dialog, kTimeLabel)->text(), "Reset Delay (ms)");
        TypeAndLeave(time, "750");

        auto* cash = Control<QLineEdit>(&dialog, kMaxCash);
        cash->setText("700");
        Control<QPushButton>(&dialog, 1)->click();
        EXPECT_TRUE(BoxSaid("Enter a number between 0.00 and 655.35."));
        ASSERT_TRUE(dialog.isVisible());
        cash->setText("2.5");
        Control<QPushButton>(&dialog, 1)->click();
    }));
    const tolvane::CModeValues& v = page->ModeModel().Values();
    EXPECT_EQ(v.monoMode, 0);
    EXPECT_EQ(v.monoResetType, 1);
    EXPECT_EQ(v.monoResetDelay, 750);
    EXPECT_EQ(v.monoImpulseDuration, 10);
    EXPECT_EQ(v.monoMaxCashWithoutKey, 250);

    WriteAllAndReload(window);
    EXPECT_EQ(sim.Word(kReadW31) & 0x0038, 0x0020);    // mode 10, timed reset (bit 5)
    EXPECT_EQ(sim.EntryWord(kReadNoteValues, 0), 10);  // the credit impulse
    EXPECT_EQ(sim.EntryWord(kReadNoteValues, 1), 750); // the reset delay
    EXPECT_EQ(sim.EntryWord(kReadPrices, 1), 250);
}

TEST_F(ParallelSettingsTest, MonoPriceOutputOptionFollowsTheTimeInMinutes) {
    using namespace tolvane::mono_dialog;
    devsim::LegacyReaderSim sim(ports, "COM1");
    sim.SetWord(kReadW25, 0x0005);           // multiple vending
    sim.SetWord(kReadW31, 1 << 3 | 1 << 10); // the stepper; the output option without minutes
    CTLNReaderTabDialog_ModeDialog* page = OpenReader(sim, "3");
    ASSERT_NE(page, nullptr);
    const tolvane::CModeValues before = page->ModeModel().Values();
    ASSERT_EQ(before.monoOptions[1], 1u);

    // Cancel leaves the page's values as they were.
    ASSERT_TRUE(RunDialog<CTLNReaderTabDialog_ParallelMonoDialog>(page, [](auto& dialog) {
        Control<QRadioButton>(&dialog, kMonoPrice)->click();
        Control<QPushButton>(&dialog, 2)->click();
    }));
    EXPECT_EQ(page->ModeModel().Values().monoMode, 1);

    ASSERT_TRUE(RunDialog<CTLNReaderTabDialog_ParallelMonoDialog>(page, [](auto& dialog) {
        EXPECT_FALSE(Control<QCheckBox>(&dialog, kOutputDisabled)->isChecked());
        Control<QRadioButton>(&dialog, kTimer)->click();
        EXPECT_TRUE(Enabled(&dialog, kCountDownBox));
        EXPECT_TRUE(Enabled(&dialog, kTimeInMinutes));
        EXPECT_FALSE(Enabled(&dialog, kOutputDisabled));
        EXPECT_EQ(Control<QLabel>(&dialog, kTimeLabel)->text(), "Timer (s)");
        TypeAndLeave(Control<QLineEdit>(&dialog, kTime), "0");
        EXPECT_EQ(Control<QLineEdit>(&dialog, kTime)->text(), "1");
        Control<QCheckBox>(&dialog, kTimeInMinutes)->click();
        ASSERT_TRUE(Enabled(&dialog, kOutputDisabled));
        Control<QCheckBox>(&dialog, kOutputDisabled)->click();
        Control<QRadioButton>(&dialog, kMinutesSeconds)->click();
        uikit::test::SaveScreenshot(&dialog, "keysystem_parallel_mono_price_dialog_timer");
        Control<QPushButton>(&dialog, 1)->click();
    }));
    WriteAllAndReload(window);
    const std::uint16_t w31 = sim.Word(kReadW31);
    EXPECT_EQ(w31 >> 3 & 3, 2);     // the timer mode
    EXPECT_EQ(w31 >> 8 & 1, 1);     // minutes-seconds
    EXPECT_EQ(w31 >> 9 & 7, 0b011); // time in minutes, output disabled
    EXPECT_EQ(sim.EntryWord(kReadNoteValues, 2), 1);
}

TEST_F(ParallelSettingsTest, MultiPriceTimerForcesTimedAndRefusesLineTimesThatDoNotFit) {
    using namespace tolvane::multi_dialog;
    devsim::LegacyReaderSim sim(ports, "COM1");
    sim.SetEntryWord(kReadLineTimes, 2, 300);
    CTLNReaderTabDialog_ModeDialog* page = OpenReader(sim, "5");
    ASSERT_NE(page, nullptr);
    boxes.Clear();

    ASSERT_TRUE(RunDialog<CTLNReaderTabDialog_ParallelMultiDialog>(page, [&](auto& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Parallel Multi-Price Tolvane Settings");
        uikit::CGridCtrl* grid = dialog.TimersGrid();
        // The stepper with outputs ended by the reset: the timers cannot be edited.
        EXPECT_TRUE(Control<QRadioButton>(&dialog, kStepper)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(&dialog, kResetDriven)->isChecked());
        EXPECT_FALSE(Enabled(&dialog, kTimersBox));
        EXPECT_EQ(grid->EditCell(3, 1), nullptr);
        EXPECT_EQ(grid->GetItemText(0, 1), "Timer ms");
        EXPECT_EQ(grid->GetItemText(3, 1), "300");
        EXPECT_EQ(Control<QLabel>(&dialog, kResetTimeUnit)->text(), "ms");

        Control<QRadioButton>(&dialog, kTimer)->click();
        EXPECT_TRUE(Control<QRadioButton>(&dialog, kTimed)->isChecked());
        EXPECT_FALSE(Enabled(&dialog, kOutputTimerBox));
        EXPECT_TRUE(Enabled(&dialog, kTimersBox));
        EXPECT_FALSE(Enabled(&dialog, kResetTime));
        EXPECT_EQ(grid->GetItemText(0, 1), "Timer s");
        EXPECT_EQ(Control<QLabel>(&dialog, kResetTimeUnit)->text(), "");

        // Letters, a sign or a time beyond the reader's 16 bits get the range message naming
        // the line where they are typed, and the edit stays open with what was typed.
        CheckTypedEntries(*grid, 3, 1,
                          {{"12a", Qt::Key_Return, false},
                           {"-5", Qt::Key_Tab, false},
                           {"70000", Qt::Key_Return, false},
                           {"1500", Qt::Key_Return, true}},
                          "Page Mode, Timer s, line 3:\nEnter an integer between 0 and 65535.",
                          boxes, [&](const TypedEntry& entry, QLineEdit* edit) {
                              if (entry.typed != "12a") {
                                  return;
                              }
                              // OK with the refused text still open keeps the dialog and the
                              // text.
                              Control<QPushButton>(&dialog, 1)->click();
                              EXPECT_TRUE(dialog.isVisible());
                              EXPECT_TRUE(grid->IsEditing());
                              EXPECT_EQ(edit->text(), entry.typed);
                              uikit::test::SaveScreenshot(
                                  &dialog, "keysystem_parallel_multi_refused_letters");
                          });
        EXPECT_EQ(grid->GetItemText(3, 1), "1500");
        Control<QRadioButton>(&dialog, kResetHigh)->click();
        // The reader's currency has two decimals; from now on it has none.
        EXPECT_TRUE(Control<QCheckBox>(&dialog, kTwoDecimals)->isChecked());
        Control<QCheckBox>(&dialog, kTwoDecimals)->click();
        uikit::test::SaveScreenshot(&dialog, "keysystem_parallel_multi_price_dialog");
        Control<QPushButton>(&dialog, 1)->click();
    }));
    const tolvane::CModeValues& v = page->ModeModel().Values();
    EXPECT_EQ(v.multiMode, 1);
    EXPECT_EQ(v.multiOutputTimer, 1);
    EXPECT_EQ(v.multiLineTimes[2], 1500);
    EXPECT_EQ(v.multiUse2Decimals, 0u);

    // The write asks before it changes the currency's decimals; the technician agrees.
    boxes.QueueAnswer(uikit::IDYES);
    WriteAllAndReload(window);
    const std::uint16_t w25 = sim.Word(kReadW25);
    EXPECT_EQ(w25 >> 7 & 1, 1);  // the timer mode
    EXPECT_EQ(w25 >> 9 & 1, 1);  // reset level high
    EXPECT_EQ(w25 >> 12 & 1, 1); // timed outputs
    EXPECT_EQ(sim.EntryWord(kReadLineTimes, 2), 1500);
    EXPECT_EQ(sim.Record(21).at(1), 0); // the currency's decimals
}

// An edit made in the mono-price dialog lives in the mode page's model, not on its controls; it
// counts as an unwritten edit all the same. The reader falls silent and answers again: the
// window asks before it reads the reader over the edit; Yes reads it (the edit is lost), No
// keeps it for the next write, which sends it.
class ParallelSettingsOverReloadTest : public ParallelSettingsTest,
                                       public ::testing::WithParamInterface<int> {};

TEST_P(ParallelSettingsOverReloadTest, ADialogEditIsAskedAboutBeforeAReadReplacesIt) {
    using namespace tolvane::mono_dialog;
    const int answer = GetParam();
    devsim::LegacyReaderSim sim(ports, "COM1");
    sim.SetWord(kReadW31, 1 << 3);             // the stepper
    sim.SetEntryWord(kReadNoteValues, 0, 200); // its credit impulse
    CTLNReaderTabDialog_ModeDialog* page = OpenReader(sim, "3");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(RunDialog<CTLNReaderTabDialog_ParallelMonoDialog>(page, [](auto& dialog) {
        TypeAndLeave(Control<QLineEdit>(&dialog, kTime), "300");
        Control<QPushButton>(&dialog, 1)->click();
    }));
    ASSERT_EQ(page->ModeModel().Values().monoImpulseDuration, 300);

    int questions = 0;
    uikit::MessageBoxRequest asked;
    struct HookKept {
        uikit::MessageBoxHook previous;
        ~HookKept() { uikit::SetMessageBoxHook(previous); }
    } hook{uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
        if (r.buttons != uikit::MsgButtons::YesNo) {
            return uikit::IDOK;
        }
        ++questions;
        asked = r;
        return answer;
    })};
    const auto setSilent = [&](bool silent) {
        std::lock_guard lock(sim.Device().Mutex());
        sim.Device().GetFaults().silent = silent;
    };
    setSilent(true);
    ASSERT_TRUE(WaitForPing(window, QStringLiteral("Ping: KO!!!")));
    setSilent(false);
    ASSERT_TRUE(WaitForPing(window, QStringLiteral("Ping: OK")));
    const bool askedOnce = WaitFor([&] { return questions > 0; }, kPagesReadLimitMs);
    AwaitPagesReloaded(window);
    ASSERT_TRUE(askedOnce) << "the dialog's edit was dropped without a question";
    EXPECT_THAT(asked.text.toStdString(), testing::HasSubstr("not written to the device"));
    ShowReaderTab(window, page,
                  answer == uikit::IDYES ? "keysystem_mono_dialog_edit_over_reload_yes"
                                         : "keysystem_mono_dialog_edit_over_reload_no");

    if (answer == uikit::IDYES) {
        EXPECT_EQ(page->ModeModel().Values().monoImpulseDuration, 200) << "read again";
        return;
    }
    EXPECT_EQ(page->ModeModel().Values().monoImpulseDuration, 300) << "kept";
    EXPECT_EQ(sim.EntryWord(kReadNoteValues, 0), 200);
    WriteAllAndReload(window);
    EXPECT_EQ(sim.EntryWord(kReadNoteValues, 0), 300) << "the next write sends the edit";
    EXPECT_EQ(questions, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ParallelSettingsOverReloadTest,
                         ::testing::Values(uikit::IDYES, uikit::IDNO), [](const auto& info) {
                             return std::string(info.param == uikit::IDYES ? "Yes" : "No");
                         });

} // namespace
} // namespace window_test
