// The settings of a legacy reader in its parallel mono-price mode, as its settings dialog edits
// them: the mono mode with its time, the reset, enabling, start-button and count-down choices,
// the largest cash credit without a key and the three options. The dialog's rules live here as
// data, so that they can be tested without a display. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ParallelEntry.h"

namespace tolvane {

struct CModeValues;

// What the mono-price dialog edits, copied in from the mode page and back after OK.
struct ParallelMonoSettings {
    std::int32_t mode = 0;               // 0 "10 - Mono price", 1 "20 - Stepper", 2 "30 - Timer"
    std::int32_t resetType = 0;          // 0 External, 1 Timed
    std::int32_t enabling = 0;           // 0 Used, 1 Not Used
    std::int32_t resetLevel = 0;         // 0 Low, 1 High
    std::int32_t enableButton = 0;       // 0 Enabled, 1 Disabled
    std::int32_t countDownType = 0;      // 0 Seconds, 1 Minutes-Seconds
    std::uint16_t resetDelay = 0;        // ms, mode 0
    std::uint16_t impulseDuration = 0;   // ms, mode 1
    std::uint16_t timer = 0;             // s (minutes with the first option), mode 2
    std::uint16_t maxCashWithoutKey = 0; // reader units (10^-currencyDecimals)
    // "Time in Minutes instead of seconds", "Output disabled after 1'40'' without key",
    // "5 digits display".
    std::uint32_t options[3] = {0, 0, 0};
    std::int32_t vendingChoice = 0; // the mode page's: 0 Single, 1 Multiple, 2 Multiple -Time
    std::uint8_t currencyDecimals = 0;

    bool operator==(const ParallelMonoSettings&) const = default;
};

// The mode page's copy in and copy back (the vending choice is the page's to give).
ParallelMonoSettings MonoSettingsOf(const CModeValues& values, int vendingChoice);
void TakeMonoSettings(const ParallelMonoSettings& settings, CModeValues& values);

// What the dialog shows enabled.
struct ParallelMonoEnabling {
    bool timerMode = false;      // the "30 - Timer" radio
    bool time = false;           // the time edit and its label
    bool resetType = false;      // "Reset Type" and its radios
    bool enabling = false;       // "Enabling" and its radios
    bool resetLevel = false;     // "Reset Level" and its radios
    bool countDown = false;      // "Count Down" and its radios
    bool longTime = false;       // "30 - Long Time" and "Time in Minutes instead of seconds"
    bool outputDisabled = false; // "Output disabled after 1'40'' without key"
};

class CParallelMonoModel {
public:
    // The dialog's initialisation: with the Single vending choice the timer mode cannot be
    // chosen (a stored timer mode opens as the stepper), outside Single or mode 0 the reset is
    // external, and the output option is off while the time is in seconds.
    explicit CParallelMonoModel(const ParallelMonoSettings& settings);

    const ParallelMonoSettings& Settings() const { return s_; }
    ParallelMonoEnabling Enabling() const;

    // The radios and check boxes.
    void ChooseMode(std::int32_t mode);
    void ChooseResetType(std::int32_t type);
    void ChooseEnabling(std::int32_t enabling);
    void ChooseResetLevel(std::int32_t level) { s_.resetLevel = level; }
    void ChooseEnableButton(std::int32_t button) { s_.enableButton = button; }
    void ChooseCountDown(std::int32_t type) { s_.countDownType = type; }
    void SetTimeInMinutes(bool on);
    void SetOutputDisabled(bool on);
    void SetFiveDigits(bool on) { s_.options[2] = on ? 1 : 0; }

    // The time edit: its label (a string-table id) and the value of the current mode.
    std::uint32_t TimeLabelId() const;
    std::uint16_t Time() const;
    // The time edit's text once typed: limited to 65535 and stored for the current mode, the
    // delays at least 10 ms, the timer at least 1. A number beyond 65535 is refused with the
    // range and stored as 65535; text that is no number is refused and the value kept.
    std::optional<ParallelEntryRefusal> TakeTimeText(std::string_view text);

    // The largest cash without a key as an amount with the currency's decimals, and typed: an
    // amount whose reader units do not fit 16 bits (or no amount) is refused, nothing changes.
    std::string MaxCashText() const;
    std::optional<ParallelEntryRefusal> TakeMaxCashText(std::string_view text);

private:
    ParallelMonoSettings s_;
};

} // namespace tolvane
