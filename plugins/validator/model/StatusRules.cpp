/*
 * Keeps a table of click rules and applies them when a Status page control is clicked. Each rule
 * names a click, a box for box clicks, and a state the box must then have. It also holds a mask of
 * boxes to clear and flags that reset the enabled coin, the sorter or "Binary Output".
 * ApplyStatusClick runs every matching rule in table order. StatusClickRules hands out the same
 * table.
 */
#include "model/StatusRules.h"

namespace qv4hd {
namespace {

// Sets one bit per box index, e.g. {CosBlock (5), FastCoin (8)} gives 0x120; the 24 boxes before
// Count all fit in 32 bits.
constexpr std::uint32_t Bits(std::initializer_list<StatusBox> boxes) {
    std::uint32_t bits = 0;
    for (StatusBox b : boxes) {
        bits |= 1u << unsigned(b);
    }
    return bits;
}

using S = StatusBox;
using C = StatusClick;
using W = StatusClickRule::When;

// Rules whose box is Count are matched by click alone; the trailing booleans are the rule's flags,
// given by position.
constexpr StatusClickRule kRules[] = {
    {C::Box, S::GameConduit, W::Unchecked, Bits({S::FastCoin})},
    {C::Box, S::CosBlock, W::Checked, Bits({S::FastCoin})},
    {C::Box, S::InputGate, W::Unchecked, Bits({S::CosFraudAlarm, S::CosBlock})},
    {C::Box, S::BinaryOutput, W::Unchecked, Bits({S::Confida, S::Extended})},
    {C::Box, S::Confida, W::Checked, Bits({S::Extended})},
    {C::Box, S::Extended, W::Checked, Bits({S::Confida})},
    {C::ModeCcTalk, S::Count, W::Always, Bits({S::CosBlock, S::FraudBlock, S::WatchDog})},
    {C::ModeValidator, S::Count, W::Always, 0, false, false, true},
    {C::ModeTotalizer, S::Count, W::Always, Bits({S::BinaryOutput, S::Confida, S::WatchDog})},
    {C::OutputParallel, S::Count, W::Always, Bits({S::ReTrigger, S::TessivarLike, S::FastCoin}),
     true},
    {C::OutputWarning, S::Count, W::Always, Bits({S::FastCoin})},
    {C::OutputMultiPulse, S::Count, W::Always,
     Bits({S::BinaryOutput, S::ReTrigger, S::TessivarLike, S::FastCoin}), true},
    {C::KeyModeOther, S::Count, W::Always, 0, false, true},
};

} // namespace

std::span<const StatusClickRule> StatusClickRules() {
    return kRules;
}

void ApplyStatusClick(StatusValues& values, StatusClick click, StatusBox box) {
    for (const StatusClickRule& rule : kRules) {
        // Only Box clicks compare the box, so a mode or output click ignores the `box` argument.
        if (rule.click != click || (click == StatusClick::Box && rule.box != box)) {
            continue;
        }
        // Tests the box's value after the click: Checked rules need it nonzero, Unchecked rules
        // need it 0.
        if (rule.when != W::Always && (values.Box(box) != 0) != (rule.when == W::Checked)) {
            continue;
        }
        for (std::size_t b = 0; b < kStatusBoxCount; ++b) {
            if (rule.clears & (1u << b)) {
                values.Box(StatusBox(b)) = 0;
            }
        }
        if (rule.clearsEnabledCoin) {
            values.enabledCoin = 0;
        }
        if (rule.clearsSorter) {
            values.sorterIndex = 0;
        }
        // Runs after this rule's clears and sorter reset, so with a sorter still set, "Binary
        // Output" ends checked even when the same rule clears it.
        if (rule.binaryOutputWithSorter && values.sorterIndex != 0) {
            values.Box(StatusBox::BinaryOutput) = 1;
        }
    }
}

} // namespace qv4hd
