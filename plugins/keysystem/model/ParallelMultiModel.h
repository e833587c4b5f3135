// The settings of a legacy reader in its parallel multi-price mode, as its settings dialog
// edits them: the mode, the reset time, the reset, output and button levels, how an output
// ends, the time of each of the eight lines and the two-decimal choice. The dialog's rules live
// here as data. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ParallelEntry.h"

namespace tolvane {

struct CModeValues;

inline constexpr int kParallelLines = 8;

// What the multi-price dialog edits, copied in from the mode page and back after OK.
struct ParallelMultiSettings {
    std::int32_t mode = 0;        // 0 "10 - Stepper", 1 "30 - Timer"
    std::uint16_t resetTime = 0;  // ms, Stepper mode
    std::int32_t resetMode = 0;   // 0 Multi line, 1 Single
    std::int32_t resetLevel = 0;  // 0 Low, 1 High
    std::int32_t outputLevel = 0; // 0 Low, 1 High
    std::int32_t buttonLevel = 0; // 0 Low, 1 High
    std::int32_t outputTimer = 0; // 0 Reset driven, 1 Timed
    std::uint16_t lineTimes[kParallelLines] = {};
    std::uint32_t use2Decimals = 0;    // amounts have 2 decimals
    std::uint8_t currencyDecimals = 0; // shown to the dialog only; never copied back

    bool operator==(const ParallelMultiSettings&) const = default;
};

// The mode page's copy in and copy back (all but the decimals).
ParallelMultiSettings MultiSettingsOf(const CModeValues& values);
void TakeMultiSettings(const ParallelMultiSettings& settings, CModeValues& values);

// What the dialog shows enabled, and the units it names.
struct ParallelMultiEnabling {
    bool outputTimer = false;  // "Output Timer" and its radios
    bool timers = false;       // "Timers" and editing its grid
    bool resetTime = false;    // the reset-time edit
    bool unitMs = false;       // the unit label reads "ms" (else it is empty)
    bool timerSeconds = false; // the grid's header: "Timer" + " s" (else " ms")
};

class CParallelMultiModel {
public:
    // The dialog's initialisation: in Timer mode every output is timed.
    explicit CParallelMultiModel(const ParallelMultiSettings& settings);

    const ParallelMultiSettings& Settings() const { return s_; }
    ParallelMultiEnabling Enabling() const;

    void ChooseMode(std::int32_t mode);
    void ChooseOutputTimer(std::int32_t timer);
    void ChooseResetMode(std::int32_t mode) { s_.resetMode = mode; }
    void ChooseResetLevel(std::int32_t level) { s_.resetLevel = level; }
    void ChooseOutputLevel(std::int32_t level) { s_.outputLevel = level; }
    void ChooseButtonLevel(std::int32_t level) { s_.buttonLevel = level; }
    void SetTwoDecimals(bool on) { s_.use2Decimals = on ? 1 : 0; }

    // A line's time as its grid cell shows it.
    std::string LineTimeText(int line) const;
    // A line time as typed: a time that does not fit 16 bits (or no whole number) is refused
    // with the range and the line keeps its time.
    static bool LineTimeFits(std::string_view text);
    std::optional<ParallelEntryRefusal> TakeLineTimeText(int line, std::string_view text);
    // The reset time as typed, refused the same way.
    std::optional<ParallelEntryRefusal> TakeResetTimeText(std::string_view text);

private:
    ParallelMultiSettings s_;
};

} // namespace tolvane
