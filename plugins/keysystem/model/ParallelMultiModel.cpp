/*
 * Copies the multi-price parallel settings between the mode page's values and the dialog model,
 * and keeps the dialog's rules. The timer mode always forces the timed output, and only the
 * stepper lets the output timer and reset time be edited. Typed times go through Word, which takes
 * whole numbers up to 65535 and refuses anything else without storing it.
 */
#include "model/ParallelMultiModel.h"

#include "files/ModeValues.h"

namespace tolvane {
namespace {

constexpr std::uint64_t kMultiWord = 0xFFFF;
constexpr std::int32_t kMultiStepper = 0, kMultiTimerMode = 1;
constexpr std::int32_t kMultiTimed = 1;

// Unlike the mono time edit, a value above 65535 is refused rather than clamped.
std::optional<std::uint16_t> Word(std::string_view text) {
    const auto value = UnsignedEntry(text);
    if (!value || *value > kMultiWord) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

} // namespace

// The currency's decimals are copied in only; TakeMultiSettings does not write them back.
ParallelMultiSettings MultiSettingsOf(const CModeValues& v) {
    ParallelMultiSettings s;
    s.mode = v.multiMode;
    s.resetTime = v.multiResetTime;
    s.resetMode = v.multiResetMode;
    s.resetLevel = v.multiResetLevel;
    s.outputLevel = v.multiOutputLevel;
    s.buttonLevel = v.multiButtonLevel;
    s.outputTimer = v.multiOutputTimer;
    for (int i = 0; i < kParallelLines; ++i) {
        s.lineTimes[i] = v.multiLineTimes[i];
    }
    s.use2Decimals = v.multiUse2Decimals;
    s.currencyDecimals = v.currencyDecimals;
    return s;
}

void TakeMultiSettings(const ParallelMultiSettings& s, CModeValues& v) {
    v.multiMode = s.mode;
    v.multiResetTime = s.resetTime;
    v.multiResetMode = s.resetMode;
    v.multiResetLevel = s.resetLevel;
    v.multiOutputLevel = s.outputLevel;
    v.multiButtonLevel = s.buttonLevel;
    v.multiOutputTimer = s.outputTimer;
    for (int i = 0; i < kParallelLines; ++i) {
        v.multiLineTimes[i] = s.lineTimes[i];
    }
    v.multiUse2Decimals = s.use2Decimals;
}

// A stored timer mode opens with the timed output, whatever was stored.
CParallelMultiModel::CParallelMultiModel(const ParallelMultiSettings& settings) : s_(settings) {
    if (s_.mode == kMultiTimerMode) {
        s_.outputTimer = kMultiTimed;
    }
}

// The line timers are enabled only with the timed output, which the timer mode always has.
ParallelMultiEnabling CParallelMultiModel::Enabling() const {
    ParallelMultiEnabling e;
    e.outputTimer = s_.mode == kMultiStepper;
    e.timers = s_.outputTimer == kMultiTimed;
    e.resetTime = s_.mode == kMultiStepper;
    e.unitMs = s_.mode == kMultiStepper;
    e.timerSeconds = s_.mode == kMultiTimerMode;
    return e;
}

// Other values are ignored. Going back to the stepper keeps the current output timer.
void CParallelMultiModel::ChooseMode(std::int32_t mode) {
    if (mode != kMultiStepper && mode != kMultiTimerMode) {
        return;
    }
    s_.mode = mode;
    if (mode == kMultiTimerMode) {
        s_.outputTimer = kMultiTimed;
    }
}

// Ignored outside the stepper, so the timer mode's forced timed output cannot be undone.
void CParallelMultiModel::ChooseOutputTimer(std::int32_t timer) {
    if (Enabling().outputTimer) {
        s_.outputTimer = timer;
    }
}

// line indexes lineTimes directly, so it must lie in 0 to kParallelLines - 1.
std::string CParallelMultiModel::LineTimeText(int line) const {
    return std::to_string(s_.lineTimes[line]);
}

// The same test as TakeLineTimeText, but it stores nothing.
bool CParallelMultiModel::LineTimeFits(std::string_view text) {
    return Word(text).has_value();
}

// Bad text or a line outside the array gives the 16-bit range and leaves every time unchanged.
std::optional<ParallelEntryRefusal> CParallelMultiModel::TakeLineTimeText(int line,
                                                                          std::string_view text) {
    const auto value = Word(text);
    if (!value || line < 0 || line >= kParallelLines) {
        return WordRange();
    }
    s_.lineTimes[line] = *value;
    return std::nullopt;
}

// A refused text leaves the reset time as it was.
std::optional<ParallelEntryRefusal> CParallelMultiModel::TakeResetTimeText(std::string_view text) {
    const auto value = Word(text);
    if (!value) {
        return WordRange();
    }
    s_.resetTime = *value;
    return std::nullopt;
}

} // namespace tolvane
