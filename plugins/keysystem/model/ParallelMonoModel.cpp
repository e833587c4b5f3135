/*
 * Copies the mono-price settings between the mode page's values and the dialog model, and keeps
 * the dialog's rules. The constructor normalises stored settings, and Enabling derives what is
 * active from the mode, vending choice, reset type, enabling and options. The Choose and Set
 * methods each change one value under the same rules. The time edit writes whichever of the three
 * times the current mode uses, so the mode must be chosen before a time is taken.
 */
#include "model/ParallelMonoModel.h"

#include <algorithm>

#include <platform/decimal_text.h>

#include "files/ModeValues.h"
#include "model/KeySystemTextIds.h"

namespace tolvane {
namespace {

// The 16-bit ceiling for the times and for the units of cash without a key.
constexpr std::uint32_t kMonoWord = 0xFFFF;
constexpr std::int32_t kMonoPriceMode = 0, kMonoStepper = 1, kMonoTimerMode = 2;
constexpr std::int32_t kMonoExternal = 0, kMonoTimed = 1;
constexpr std::int32_t kSingle = 0;
// The lowest stored reset delay and impulse duration; a typed smaller value is raised to this.
constexpr std::uint16_t kShortestDelay = 10; // ms
constexpr std::uint16_t kShortestTimer = 1;

} // namespace

// The vending choice comes from the caller, and the currency's decimals are copied only in this
// direction.
ParallelMonoSettings MonoSettingsOf(const CModeValues& v, int vendingChoice) {
    ParallelMonoSettings s;
    s.mode = v.monoMode;
    s.resetType = v.monoResetType;
    s.enabling = v.monoEnabling;
    s.resetLevel = v.monoResetLevel;
    s.enableButton = v.monoEnableButton;
    s.countDownType = v.monoCountDownType;
    s.resetDelay = v.monoResetDelay;
    s.impulseDuration = v.monoImpulseDuration;
    s.timer = v.monoTimer;
    s.maxCashWithoutKey = v.monoMaxCashWithoutKey;
    for (int i = 0; i < 3; ++i) {
        s.options[i] = v.monoOptions[i];
    }
    s.vendingChoice = vendingChoice;
    s.currencyDecimals = v.currencyDecimals;
    return s;
}

// Writes back every dialog field except vendingChoice and currencyDecimals, which the dialog only
// reads.
void TakeMonoSettings(const ParallelMonoSettings& s, CModeValues& v) {
    v.monoMode = s.mode;
    v.monoResetType = s.resetType;
    v.monoEnabling = s.enabling;
    v.monoResetLevel = s.resetLevel;
    v.monoEnableButton = s.enableButton;
    v.monoCountDownType = s.countDownType;
    v.monoResetDelay = s.resetDelay;
    v.monoImpulseDuration = s.impulseDuration;
    v.monoTimer = s.timer;
    v.monoMaxCashWithoutKey = s.maxCashWithoutKey;
    for (int i = 0; i < 3; ++i) {
        v.monoOptions[i] = s.options[i];
    }
}

// Order matters. With Single and a stored mode 2, the first step makes it mode 1. The second step
// then sees a mode other than 0 and forces the external reset.
CParallelMonoModel::CParallelMonoModel(const ParallelMonoSettings& settings) : s_(settings) {
    if (s_.vendingChoice == kSingle && s_.mode == kMonoTimerMode) {
        s_.mode = kMonoStepper;
    }
    if (!(s_.vendingChoice == kSingle && s_.mode == kMonoPriceMode)) {
        s_.resetType = kMonoExternal;
    }
    // The output option means nothing while the time is counted in seconds: it stays off.
    if (s_.options[0] == 0) {
        s_.options[1] = 0;
    }
}

// Example: Single, mode 0 and timed reset enable the time and the reset type but not the reset
// level, which in price mode needs the external reset. Outside price mode the reset level follows
// enabling 0 ("Used").
ParallelMonoEnabling CParallelMonoModel::Enabling() const {
    ParallelMonoEnabling e;
    e.timerMode = s_.vendingChoice != kSingle;
    e.time =
        s_.mode != kMonoPriceMode || (s_.vendingChoice == kSingle && s_.resetType == kMonoTimed);
    e.resetType = s_.vendingChoice == kSingle && s_.mode == kMonoPriceMode;
    e.enabling = s_.mode != kMonoPriceMode;
    e.resetLevel = (s_.mode != kMonoPriceMode && s_.enabling == 0) ||
                   (s_.mode == kMonoPriceMode && s_.resetType == kMonoExternal);
    e.countDown = s_.mode == kMonoTimerMode;
    e.longTime = s_.mode == kMonoTimerMode;
    e.outputDisabled = e.longTime && s_.options[0] != 0;
    return e;
}

// An out-of-range mode, or the timer in Single, is ignored. Entering the timer mode reapplies the
// minutes option, which clears the output option while the time is in seconds.
void CParallelMonoModel::ChooseMode(std::int32_t mode) {
    if (mode < kMonoPriceMode || mode > kMonoTimerMode ||
        (mode == kMonoTimerMode && s_.vendingChoice == kSingle)) {
        return;
    }
    s_.mode = mode;
    if (!(mode == kMonoPriceMode && s_.vendingChoice == kSingle)) {
        s_.resetType = kMonoExternal;
    }
    if (mode == kMonoTimerMode) {
        SetTimeInMinutes(s_.options[0] != 0);
    }
}

// Ignored unless the reset type is enabled, which needs Single and price mode.
void CParallelMonoModel::ChooseResetType(std::int32_t type) {
    if (Enabling().resetType) {
        s_.resetType = type;
    }
}

void CParallelMonoModel::ChooseEnabling(std::int32_t enabling) {
    s_.enabling = enabling;
}

// Turning minutes off also clears the output option, which has no meaning in seconds.
void CParallelMonoModel::SetTimeInMinutes(bool on) {
    s_.options[0] = on ? 1 : 0;
    if (!on) {
        s_.options[1] = 0;
    }
}

// The output option is set only while minutes are on; otherwise it stays 0.
void CParallelMonoModel::SetOutputDisabled(bool on) {
    s_.options[1] = on && s_.options[0] != 0 ? 1 : 0;
}

std::uint32_t CParallelMonoModel::TimeLabelId() const {
    switch (s_.mode) {
    case kMonoStepper:
        return kIdsCreditImpulseMs;
    case kMonoTimerMode:
        return kIdsTimerSeconds;
    default:
        return kIdsResetDelayMs;
    }
}

std::uint16_t CParallelMonoModel::Time() const {
    switch (s_.mode) {
    case kMonoStepper:
        return s_.impulseDuration;
    case kMonoTimerMode:
        return s_.timer;
    default:
        return s_.resetDelay;
    }
}

// Traces: "abc" is refused and stores nothing. "70000" is refused but stores 65535. "5" in stepper
// mode stores 10 with no refusal.
std::optional<ParallelEntryRefusal> CParallelMonoModel::TakeTimeText(std::string_view text) {
    const auto typed = UnsignedEntry(text);
    if (!typed) {
        return WordRange();
    }
    std::optional<ParallelEntryRefusal> refusal;
    if (*typed > kMonoWord) {
        refusal = WordRange();
    }
    // The value is clamped before the switch, so each narrowing cast to 16 bits is exact.
    const auto value = static_cast<std::uint32_t>(std::min<std::uint64_t>(*typed, kMonoWord));
    switch (s_.mode) {
    case kMonoStepper:
        s_.impulseDuration =
            static_cast<std::uint16_t>(std::max<std::uint32_t>(value, kShortestDelay));
        break;
    case kMonoTimerMode:
        s_.timer = static_cast<std::uint16_t>(std::max<std::uint32_t>(value, kShortestTimer));
        break;
    default:
        s_.resetDelay = static_cast<std::uint16_t>(std::max<std::uint32_t>(value, kShortestDelay));
        break;
    }
    return refusal;
}

std::string CParallelMonoModel::MaxCashText() const {
    return platform::FormatScaledDecimal(s_.maxCashWithoutKey, s_.currencyDecimals);
}

// The text is parsed at the currency's decimals. A negative amount, no amount, or more than 65535
// units is refused with 0 to 65535 units as the range, which is 655.35 at two decimals. The stored
// value is left as it was.
std::optional<ParallelEntryRefusal> CParallelMonoModel::TakeMaxCashText(std::string_view text) {
    const auto units = platform::ParseScaledDecimal(text, s_.currencyDecimals,
                                                    platform::DecimalRounding::HalfAwayFromZero);
    if (!units || *units < 0 || *units > kMonoWord) {
        return ParallelEntryRefusal{platform::FormatScaledDecimal(0, s_.currencyDecimals),
                                    platform::FormatScaledDecimal(kMonoWord, s_.currencyDecimals)};
    }
    s_.maxCashWithoutKey = static_cast<std::uint16_t>(*units);
    return std::nullopt;
}

} // namespace tolvane
