// The parallel mono-price and multi-price settings as their dialogs edit them, without a
// display: the rules of opening a dialog, typed times and amounts, what each choice enables and
// forces, and the mode page's copy in and back.
#include "files/ModeValues.h"
#include "model/KeySystemTextIds.h"
#include "model/ParallelMonoModel.h"
#include "model/ParallelMultiModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tolvane::CParallelMonoModel;
using tolvane::CParallelMultiModel;
using tolvane::ParallelMonoSettings;
using tolvane::ParallelMultiSettings;

// These are the vendingChoice values (kSingle, kMultiple) and mode values (kMonoPrice, kStepper,
// kTimer) as the tests pass them to the models.
constexpr int kSingle = 0, kMultiple = 1;
constexpr int kMonoPrice = 0, kStepper = 1, kTimer = 2;

// Gives each per-mode time a different value (reset delay 100, impulse 200, timer 30), so a test
// can tell which field an edit changed. With two currency decimals, max-cash text has two places.
// Every other field keeps its default.
ParallelMonoSettings Mono(int mode, int vendingChoice) {
    ParallelMonoSettings s;
    s.mode = mode;
    s.vendingChoice = vendingChoice;
    s.resetDelay = 100;
    s.impulseDuration = 200;
    s.timer = 30;
    s.currencyDecimals = 2;
    return s;
}

// With single vending the timer mode cannot be chosen, so a stored timer mode opens as the
// stepper, and a later ChooseMode(kTimer) is ignored. Time() and its label then follow the
// stepper's impulse duration, 200. With multiple vending the stored timer mode stays, and the
// label switches to seconds.
TEST(ParallelMonoModel, SingleVendingOpensAStoredTimerModeAsTheStepper) {
    CParallelMonoModel single(Mono(kTimer, kSingle));
    EXPECT_EQ(single.Settings().mode, kStepper);
    EXPECT_FALSE(single.Enabling().timerMode);
    single.ChooseMode(kTimer); // the radio is disabled: nothing changes
    EXPECT_EQ(single.Settings().mode, kStepper);
    EXPECT_EQ(single.TimeLabelId(), tolvane::kIdsCreditImpulseMs);
    EXPECT_EQ(single.Time(), 200);

    CParallelMonoModel multiple(Mono(kTimer, kMultiple));
    EXPECT_EQ(multiple.Settings().mode, kTimer);
    EXPECT_TRUE(multiple.Enabling().timerMode);
    EXPECT_EQ(multiple.TimeLabelId(), tolvane::kIdsTimerSeconds);
}

// Each row gives a mode, the typed text, whether it is refused, and the time expected afterwards.
// Low numbers are raised rather than refused: "5" in kMonoPrice stores 10, and "0" in kTimer
// stores 1. "70000" is refused but still stores the clamped 65535. Text that is not a whole number
// ("abc", "-5", "2.5", "") is refused and leaves the old 200. Surrounding spaces are accepted, so
// " 250 " stores 250.
TEST(ParallelMonoModel, TypedTimesAreLimitedPerMode) {
    struct Case {
        int mode;
        const char* text;
        bool refused;
        std::uint16_t stored;
    } cases[] = {
        {kMonoPrice, "5", false, 10},    {kMonoPrice, "10", false, 10},
        {kStepper, "0", false, 10},      {kTimer, "0", false, 1},
        {kTimer, "2", false, 2},         {kMonoPrice, "70000", true, 65535},
        {kTimer, "65535", false, 65535}, {kStepper, " 250 ", false, 250},
        {kStepper, "abc", true, 200},    {kStepper, "-5", true, 200},
        {kStepper, "2.5", true, 200},    {kStepper, "", true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in mode " + std::to_string(c.mode));
        // Multiple vending is used so that a timer-mode case is not turned into the stepper on
        // opening.
        CParallelMonoModel m(Mono(c.mode, kMultiple));
        const auto refusal = m.TakeTimeText(c.text);
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->minimum, "0");
            EXPECT_EQ(refusal->maximum, "65535");
        }
        EXPECT_EQ(m.Time(), c.stored);
        // Only the current mode's time changes.
        const ParallelMonoSettings& s = m.Settings();
        // Only the field behind the current mode takes the stored value; the other two keep Mono's
        // 100, 200 and 30.
        EXPECT_EQ(s.resetDelay, c.mode == kMonoPrice ? c.stored : 100);
        EXPECT_EQ(s.impulseDuration, c.mode == kStepper ? c.stored : 200);
        EXPECT_EQ(s.timer, c.mode == kTimer ? c.stored : 30);
    }
}

// Text is read in currency units and scaled by 10 to the power of currencyDecimals into reader
// units. For example, "2.5" at two decimals gives 250, and "0.125" gives 12.5, stored as 13.
// "655.35" gives 65535, which fits; "655.36" gives 65536 and is refused. A comma is not accepted
// as the decimal point. A refusal leaves the starting 42 and reports its range in the same number
// of decimals.
TEST(ParallelMonoModel, MaxCashIsExactInReaderUnitsAndMustFitSixteenBits) {
    struct Case {
        std::uint8_t decimals;
        const char* text;
        std::optional<std::uint16_t> stored; // nothing: refused
    } cases[] = {
        {2, "2.5", 250},
        {2, "0.57", 57},
        {2, "0.125", 13},
        {0, "7", 7},
        {2, "655.35", 65535},
        {2, "655.36", std::nullopt},
        {0, "70000", std::nullopt},
        {2, "-1", std::nullopt},
        {2, "", std::nullopt},
        {2, "1,5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParallelMonoSettings s = Mono(kMonoPrice, kSingle);
        s.currencyDecimals = c.decimals;
        s.maxCashWithoutKey = 42;
        CParallelMonoModel m(s);
        const auto refusal = m.TakeMaxCashText(c.text);
        EXPECT_EQ(!refusal.has_value(), c.stored.has_value());
        EXPECT_EQ(m.Settings().maxCashWithoutKey, c.stored.value_or(42));
        if (refusal) {
            EXPECT_EQ(refusal->minimum, c.decimals == 2 ? "0.00" : "0");
            EXPECT_EQ(refusal->maximum, c.decimals == 2 ? "655.35" : "65535");
        }
    }
    // Formats back with Mono's two decimals, so 250 reader units shows as "2.50".
    ParallelMonoSettings s = Mono(kMonoPrice, kSingle);
    s.maxCashWithoutKey = 250;
    EXPECT_EQ(CParallelMonoModel(s).MaxCashText(), "2.50");
}

// options[1] is the output-disabled flag. On opening it is forced to 0 while the timer counts in
// seconds, and it can be set only once minutes are chosen. Switching back to seconds clears it and
// disables its control again.
TEST(ParallelMonoModel, OutputOptionIsOffWheneverTheTimeIsInSeconds) {
    ParallelMonoSettings s = Mono(kTimer, kMultiple);
    s.options[0] = 0;
    s.options[1] = 1; // as a reader may hold it
    CParallelMonoModel m(s);
    EXPECT_EQ(m.Settings().options[1], 0u);
    EXPECT_FALSE(m.Enabling().outputDisabled);
    m.SetOutputDisabled(true); // cannot be set while the time is in seconds
    EXPECT_EQ(m.Settings().options[1], 0u);

    m.SetTimeInMinutes(true);
    EXPECT_TRUE(m.Enabling().outputDisabled);
    m.SetOutputDisabled(true);
    EXPECT_EQ(m.Settings().options[1], 1u);
    m.SetTimeInMinutes(false);
    EXPECT_EQ(m.Settings().options[1], 0u);
    EXPECT_FALSE(m.Enabling().outputDisabled);

    // Choosing the timer mode with the time in seconds keeps the option off as well.
    ParallelMonoSettings stepper = Mono(kStepper, kMultiple);
    stepper.options[1] = 1;
    CParallelMonoModel fromStepper(stepper);
    fromStepper.ChooseMode(kTimer);
    EXPECT_EQ(fromStepper.Settings().options[1], 0u);
    EXPECT_TRUE(fromStepper.Enabling().longTime);
}

// Each block checks which controls the mode, vending choice and reset choices enable, and which
// values they force.
TEST(ParallelMonoModel, ChoicesEnableTheirGroups) {
    // Single vending, mode 10: the reset type is the user's; a timed reset uses the delay.
    CParallelMonoModel m(Mono(kMonoPrice, kSingle));
    EXPECT_TRUE(m.Enabling().resetType);
    EXPECT_FALSE(m.Enabling().enabling);
    EXPECT_FALSE(m.Enabling().time);
    EXPECT_TRUE(m.Enabling().resetLevel);
    m.ChooseResetType(1);
    EXPECT_TRUE(m.Enabling().time);
    EXPECT_FALSE(m.Enabling().resetLevel);
    EXPECT_EQ(m.TimeLabelId(), tolvane::kIdsResetDelayMs);

    // The stepper: the reset is external again, enabling and reset level follow "Used".
    m.ChooseMode(kStepper);
    EXPECT_EQ(m.Settings().resetType, 0);
    EXPECT_FALSE(m.Enabling().resetType);
    EXPECT_TRUE(m.Enabling().time);
    EXPECT_TRUE(m.Enabling().enabling);
    EXPECT_TRUE(m.Enabling().resetLevel);
    m.ChooseEnabling(1);
    EXPECT_FALSE(m.Enabling().resetLevel);
    EXPECT_FALSE(m.Enabling().countDown);
    EXPECT_FALSE(m.Enabling().longTime);

    // Multiple vending: mode 10 has an external reset only, and no time to edit.
    ParallelMonoSettings timed = Mono(kMonoPrice, kMultiple);
    timed.resetType = 1;
    CParallelMonoModel multiple(timed);
    EXPECT_EQ(multiple.Settings().resetType, 0);
    EXPECT_FALSE(multiple.Enabling().resetType);
    EXPECT_FALSE(multiple.Enabling().time);
    multiple.ChooseResetType(1);
    EXPECT_EQ(multiple.Settings().resetType, 0);
    multiple.ChooseMode(kTimer);
    EXPECT_TRUE(multiple.Enabling().countDown);
    EXPECT_TRUE(multiple.Enabling().longTime);
}

// MonoSettingsOf copies the page's mono fields plus the given vending choice into settings.
// Opening them changes nothing. 444 reader units at one decimal is shown as "44.4".
// TakeMonoSettings writes the settings back, and reading both pages again shows the round trip
// loses nothing.
TEST(ParallelMonoModel, TheModePageCopiesInAndBack) {
    tolvane::CModeValues v;
    v.monoMode = kTimer;
    v.monoResetType = 0;
    v.monoEnabling = 1;
    v.monoResetLevel = 1;
    v.monoEnableButton = 1;
    v.monoCountDownType = 1;
    v.monoResetDelay = 11;
    v.monoImpulseDuration = 22;
    v.monoTimer = 33;
    v.monoMaxCashWithoutKey = 444;
    v.monoOptions[0] = 1;
    v.monoOptions[1] = 1;
    v.monoOptions[2] = 1;
    v.currencyDecimals = 1;
    const ParallelMonoSettings s = tolvane::MonoSettingsOf(v, kMultiple);
    EXPECT_EQ(s.vendingChoice, kMultiple);
    EXPECT_EQ(s.currencyDecimals, 1);
    EXPECT_EQ(s.maxCashWithoutKey, 444);
    CParallelMonoModel m(s);
    EXPECT_EQ(m.Settings(), s); // nothing to change on opening
    EXPECT_EQ(m.MaxCashText(), "44.4");

    tolvane::CModeValues back;
    back.currencyDecimals = 1; // the page's own; the dialog never gives it back
    tolvane::TakeMonoSettings(m.Settings(), back);
    EXPECT_EQ(tolvane::MonoSettingsOf(back, kMultiple), tolvane::MonoSettingsOf(v, kMultiple));
}

ParallelMultiSettings Multi(int mode, int outputTimer) {
    ParallelMultiSettings s;
    s.mode = mode;
    s.outputTimer = outputTimer;
    for (int i = 0; i < tolvane::kParallelLines; ++i) {
        s.lineTimes[i] = static_cast<std::uint16_t>(100 * (i + 1));
    }
    return s;
}

// Mode 1 (timer) forces outputTimer to 1 and makes the line timers editable. It disables the
// output-timer choice, the reset time and the millisecond unit, and shows seconds.
// ChooseOutputTimer(0) is ignored until the mode goes back to 0.
TEST(ParallelMultiModel, TheTimerModeForcesTimedOutputsAndEditableTimers) {
    CParallelMultiModel stepper(Multi(0, 0));
    EXPECT_TRUE(stepper.Enabling().outputTimer);
    EXPECT_FALSE(stepper.Enabling().timers);
    EXPECT_TRUE(stepper.Enabling().resetTime);
    EXPECT_TRUE(stepper.Enabling().unitMs);
    EXPECT_FALSE(stepper.Enabling().timerSeconds);

    stepper.ChooseMode(1);
    EXPECT_EQ(stepper.Settings().outputTimer, 1);
    EXPECT_TRUE(stepper.Enabling().timers);
    EXPECT_FALSE(stepper.Enabling().outputTimer);
    EXPECT_FALSE(stepper.Enabling().resetTime);
    EXPECT_FALSE(stepper.Enabling().unitMs);
    EXPECT_TRUE(stepper.Enabling().timerSeconds);
    stepper.ChooseOutputTimer(0); // disabled in Timer mode
    EXPECT_EQ(stepper.Settings().outputTimer, 1);

    // Opening in Timer mode with a reset-driven output stored.
    EXPECT_EQ(CParallelMultiModel(Multi(1, 0)).Settings().outputTimer, 1);

    stepper.ChooseMode(0);
    stepper.ChooseOutputTimer(0);
    EXPECT_FALSE(stepper.Enabling().timers);
}

TEST(ParallelMultiModel, LineTimesThatDoNotFitAreRefused) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> stored;
    } cases[] = {{"0", 0},
                 {"65535", 65535},
                 {"1500", 1500},
                 {"65536", std::nullopt},
                 {"70000", std::nullopt},
                 {"", std::nullopt},
                 {"1.5", std::nullopt},
                 {"x", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CParallelMultiModel m(Multi(1, 1));
        EXPECT_EQ(CParallelMultiModel::LineTimeFits(c.text), c.stored.has_value());
        const auto refusal = m.TakeLineTimeText(3, c.text);
        EXPECT_EQ(!refusal.has_value(), c.stored.has_value());
        EXPECT_EQ(m.Settings().lineTimes[3], c.stored.value_or(400));
        EXPECT_EQ(m.Settings().lineTimes[2], 300);
        if (refusal) {
            EXPECT_EQ(refusal->maximum, "65535");
        }
        const auto reset = m.TakeResetTimeText(c.text);
        EXPECT_EQ(m.Settings().resetTime, c.stored.value_or(0));
        EXPECT_EQ(!reset.has_value(), c.stored.has_value());
    }
    // Gives 100*(7+1) as plain digits, with no currency decimals applied.
    EXPECT_EQ(CParallelMultiModel(Multi(0, 0)).LineTimeText(7), "800");
}

TEST(ParallelMultiModel, TheModePageCopiesBackAllButTheDecimals) {
    tolvane::CModeValues v;
    v.multiMode = 1;
    v.multiResetTime = 250;
    v.multiResetMode = 1;
    v.multiResetLevel = 1;
    v.multiOutputLevel = 1;
    v.multiButtonLevel = 1;
    v.multiOutputTimer = 1;
    v.multiLineTimes[7] = 9;
    v.multiUse2Decimals = 1;
    v.currencyDecimals = 2;
    ParallelMultiSettings s = tolvane::MultiSettingsOf(v);
    EXPECT_EQ(s.currencyDecimals, 2);
    EXPECT_EQ(s.lineTimes[7], 9);
    s.currencyDecimals = 0;
    s.use2Decimals = 0;
    s.lineTimes[0] = 5;
    tolvane::TakeMultiSettings(s, v);
    EXPECT_EQ(v.currencyDecimals, 2);
    EXPECT_EQ(v.multiUse2Decimals, 0u);
    EXPECT_EQ(v.multiLineTimes[0], 5);
    EXPECT_EQ(v.multiLineTimes[7], 9);
    EXPECT_EQ(v.multiResetTime, 250);
}

} // namespace
