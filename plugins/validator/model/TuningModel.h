// The Tuning page without Qt: the device's own teach mode, and the calibration and verify runs
// on the host that compute or check one channel's acceptance windows from the coins the device
// measures. The exchanges run with the window's device lock held by the caller; a run is
// touched only by whoever holds that lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/ChannelRecord.h"
#include "files/MeasurementLog.h"
#include "files/ToleranceFile.h"
#include "model/PageModel.h"

namespace qv4hd {

// What the device reports of a teach.
inline constexpr std::uint8_t kTeachAborted = 252;
inline constexpr std::uint8_t kTeachError = 253;
inline constexpr std::uint8_t kTeachInProgress = 254;
inline constexpr std::uint8_t kTeachCompleted = 255;

// Operations of the page.
enum class TuningOperation { SelfProg = 0, Calibration = 1, Verify = 2 };
enum class ToleranceChoice { None = 0, FromFile = 1, Average = 2 };

// The page's device values: none (its read and write exchange nothing).
class CTuningModel : public CQV7PageModel {
public:
    bool ReadFromDevice(const PageContext&) override { return true; }
    bool WriteToDevice(const PageContext&) override { return true; }
    std::unique_ptr<CQV7PageModel> Clone() const override {
        return std::make_unique<CTuningModel>(*this);
    }
};

// How a value is shown.
enum class TuneColour { Grey, Red, Green, Yellow };

struct QuantityView {
    std::optional<std::uint16_t> lastValue; // shown beside the group's caption
    std::string lowerText, upperText;       // the bound edits
    TuneColour lowerColour = TuneColour::Grey, upperColour = TuneColour::Grey;
    std::string lowText, highText; // the deviation labels
    TuneColour lowColour = TuneColour::Grey, highColour = TuneColour::Grey;
    int sliderMin = 0, sliderMax = 65535, sliderPos = 32767;
};

struct TuningView {
    std::array<QuantityView, kMeasuredQuantities> quantities;
    // The status line: coins since Start and the streak; empty and grey until the first coin.
    bool statusShown = false;
    unsigned coins = 0;
    unsigned streak = 0;
    TuneColour statusColour = TuneColour::Grey;
};

// "%5lu" of a value.
std::string BoundText(unsigned value);

// One calibration or verify run of one channel.
class CTuningRun {
public:
    enum class State { Idle, Calibration, Verify };

    State GetState() const { return state_; }
    bool Active() const { return state_ != State::Idle; }
    const TuningView& View() const { return view_; }
    const ChannelRecord& Record() const { return record_; }
    ChannelRecord& Record() { return record_; }
    std::uint8_t Channel() const { return channel_; }
    unsigned Coins() const { return coins_; }
    unsigned Streak() const { return streak_; }
    std::uint16_t LargestLow(std::size_t q) const { return largestLow_[q]; }
    std::uint16_t LargestHigh(std::size_t q) const { return largestHigh_[q]; }
    CMeasurementLog& Log() { return log_; }

    // Empties the view (grey, no texts, sliders in the middle).
    void ResetDisplay();
    // Counters, sums and the view cleared (the log and the windows stay).
    void Clear();
    // Empty windows (lower 65535, upper 0), options 0xFF: every coin widens them.
    void StartCalibration(std::uint8_t channel);
    // The channel's windows as read: every coin is checked against them.
    void StartVerify(std::uint8_t channel, const ChannelRecord& read);
    // Ends the run (the log is closed); the windows stay for the write.
    void End();

    // One coin of the running operation: windows, colours, streak and its log line.
    void Step(const MeasuredValues& values);

    // At the end of a calibration: widens the windows by the tolerance. For the file, the
    // fields present are applied in order.
    void ApplyToleranceFile(const ToleranceFile& file);
    void ApplyAverage(double factor);
    // At the end of a verify: every window widened by the largest deviations seen.
    void AutoFix();

private:
    void CalibrationStep(const MeasuredValues& values);
    void VerifyStep(const MeasuredValues& values);
    void ShowStatus();

    State state_ = State::Idle;
    std::uint8_t channel_ = 1;
    ChannelRecord record_;
    unsigned coins_ = 0;
    unsigned streak_ = 0;
    std::array<double, kMeasuredQuantities> sums_{};
    std::array<double, kMeasuredQuantities> squares_{};
    std::array<std::uint16_t, kMeasuredQuantities> largestLow_{};
    std::array<std::uint16_t, kMeasuredQuantities> largestHigh_{};
    TuningView view_;
    CMeasurementLog log_;
};

// A bound typed by the user: blanks removed, a decimal number from 0 to 65535; nothing else.
std::optional<std::uint16_t> ParseBound(const std::string& text);

} // namespace qv4hd
