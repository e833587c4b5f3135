// What a click on the Status page changes beside the value clicked, as a table: a box that
// becomes checked (or unchecked) or a choice taken clears the boxes that cannot go with it.
// The page applies the table to its values after every click. No Qt.
#pragma once

#include <cstdint>
#include <span>

#include "model/StatusOptions.h"

namespace qv4hd {

// Where the click went.
enum class StatusClick {
    Box,        // a check box, named by `box`
    ModeCcTalk, // the operating modes
    ModeValidator,
    ModeTotalizer,
    OutputParallel, // the parallel output modes
    OutputWarning,
    OutputMultiPulse,
    KeyModeOther, // a key mode other than the first
};

struct StatusClickRule {
    enum class When { Always, Checked, Unchecked };

    StatusClick click;
    StatusBox box;        // StatusClick::Box only
    When when;            // the clicked box's new state the rule needs
    std::uint32_t clears; // bits of StatusBox
    bool clearsEnabledCoin = false;
    bool clearsSorter = false;
    bool binaryOutputWithSorter = false; // "Binary output" checked when a sorter is chosen
};

std::span<const StatusClickRule> StatusClickRules();

// Applies the rules of `click` (for a box: `box`, whose new state is in `values`).
void ApplyStatusClick(StatusValues& values, StatusClick click, StatusBox box = StatusBox::Count);

} // namespace qv4hd
