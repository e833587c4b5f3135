#include "model/ParallelMonoModel.h"

#include <algorithm>

#include <platform/decimal_text.h>

#include "files/ModeValues.h"
#include "model/KeySystemTextIds.h"

namespace tolvane {
namespace {

constexpr std::uint32_t kWord = 0xFFFF;
constexpr std::int32_t kMonoPrice = 0, kStepper = 1, kTimerMode = 2;
constexpr std::int32_t kExternal = 0, kTimed = 1;
constexpr std::int32_t kSingle = 0;
constexpr std::uint16_t kShortestDelay = 10; // ms
constexpr std::uint16_t kShortestTimer = 1;

} // namespace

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

CParallelMonoModel::CParallelMonoModel(const ParallelMonoSettings& settings) : s_(settings) {
    if (s_.vendingChoice == kSingle && s_.mode == kTimerMode) {
        s_.mode = kStepper;
    }
    if (!(s_.vendingChoice == kSingle && s_.mode == kMonoPrice)) {
        s_.resetType = kExternal;
    }
    // The output option means nothing while the time is counted in seconds: it stays off.
    if (s_.options[0] == 0) {
        s_.options[1] = 0;
    }
}

ParallelMonoEnabling CParallelMonoModel::Enabling() const {
    ParallelMonoEnabling e;
    e.timerMode = s_.vendingChoice != kSingle;
    e.time = s_.mode != kMonoPrice || (s_.vendingChoice == kSingle && s_.resetType == kTimed);
    e.resetType = s_.vendingChoice == kSingle && s_.mode == kMonoPrice;
    e.enabling = s_.mode != kMonoPrice;
    e.resetLevel = (s_.mode != kMonoPrice && s_.enabling == 0) ||
                   (s_.mode == kMonoPrice && s_.resetType == kExternal);
    e.countDown = s_.mode == kTimerMode;
    e.longTime = s_.mode == kTimerMode;
    e.outputDisabled = e.longTime && s_.options[0] != 0;
    return e;
}

void CParallelMonoModel::ChooseMode(std::int32_t mode) {
    if (mode < kMonoPrice || mode > kTimerMode ||
        (mode == kTimerMode && s_.vendingChoice == kSingle)) {
        return;
    }
    s_.mode = mode;
    if (!(mode == kMonoPrice && s_.vendingChoice == kSingle)) {
        s_.resetType = kExternal;
    }
    if (mode == kTimerMode) {
        SetTimeInMinutes(s_.options[0] != 0);
    }
}

void CParallelMonoModel::ChooseResetType(std::int32_t type) {
    if (Enabling().resetType) {
        s_.resetType = type;
    }
}

void CParallelMonoModel::ChooseEnabling(std::int32_t enabling) {
    s_.enabling = enabling;
}

void CParallelMonoModel::SetTimeInMinutes(bool on) {
    s_.options[0] = on ? 1 : 0;
    if (!on) {
        s_.options[1] = 0;
    }
}

void CParallelMonoModel::SetOutputDisabled(bool on) {
    s_.options[1] = on && s_.options[0] != 0 ? 1 : 0;
}

std::uint32_t CParallelMonoModel::TimeLabelId() const {
    switch (s_.mode) {
    case kStepper:
        return kIdsCreditImpulseMs;
    case kTimerMode:
        return kIdsTimerSeconds;
    default:
        return kIdsResetDelayMs;
    }
}

std::uint16_t CParallelMonoModel::Time() const {
    switch (s_.mode) {
    case kStepper:
        return s_.impulseDuration;
    case kTimerMode:
        return s_.timer;
    default:
        return s_.resetDelay;
    }
}

std::optional<ParallelEntryRefusal> CParallelMonoModel::TakeTimeText(std::string_view text) {
    const auto typed = UnsignedEntry(text);
    if (!typed) {
        return WordRange();
    }
    std::optional<ParallelEntryRefusal> refusal;
    if (*typed > kWord) {
        refusal = WordRange();
    }
    const auto value = static_cast<std::uint32_t>(std::min<std::uint64_t>(*typed, kWord));
    switch (s_.mode) {
    case kStepper:
        s_.impulseDuration =
            static_cast<std::uint16_t>(std::max<std::uint32_t>(value, kShortestDelay));
        break;
    case kTimerMode:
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

std::optional<ParallelEntryRefusal> CParallelMonoModel::TakeMaxCashText(std::string_view text) {
    const auto units = platform::ParseScaledDecimal(text, s_.currencyDecimals,
                                                    platform::DecimalRounding::HalfAwayFromZero);
    if (!units || *units < 0 || *units > kWord) {
        return ParallelEntryRefusal{platform::FormatScaledDecimal(0, s_.currencyDecimals),
                                    platform::FormatScaledDecimal(kWord, s_.currencyDecimals)};
    }
    s_.maxCashWithoutKey = static_cast<std::uint16_t>(*units);
    return std::nullopt;
}

} // namespace tolvane
