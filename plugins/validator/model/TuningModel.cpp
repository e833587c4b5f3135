/*
 * Runs the host-side calibration or verify of one channel, one coin at a time. Step widens the
 * windows in a calibration or checks the coin against them in a verify, then updates the view's
 * texts and colours, the streak and the log. Each quantity's bounds are kept in the record's
 * limits as a lower and upper pair. After a calibration, the tolerance from a file or from the
 * running mean and deviation widens the windows. After a verify, AutoFix widens them by the
 * largest deviations seen.
 */
#include "model/TuningModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv4hd {
namespace {

// The status line turns green at 10 coins in a row that moved no bound in a calibration or stayed
// inside every window in a verify. A streak of 1..9 shows yellow and 0 shows red.
constexpr unsigned kGreenStreak = 10;

// Quantity q's bounds sit at limits[2q] and limits[2q+1]. ApplyToleranceFile relies on even
// indices being lower bounds.
std::uint16_t& Lower(ChannelRecord& r, std::size_t q) {
    return r.limits[2 * q];
}
std::uint16_t& Upper(ChannelRecord& r, std::size_t q) {
    return r.limits[2 * q + 1];
}

// A sign followed by a five-wide number, so '-' with 12 gives "-   12".
std::string Deviation(char sign, unsigned d) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%5u", sign, d);
    return text;
}

} // namespace

std::string BoundText(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%5u", value);
    return text;
}

// Blanks and tabs anywhere are dropped, so " 1 2" reads as 12. More than five digits is rejected
// before stoul, so it cannot overflow, and 65536..99999 are rejected after it.
std::optional<std::uint16_t> ParseBound(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\t') {
            digits += c;
        }
    }
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(digits);
    if (value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void CTuningRun::ResetDisplay() {
    view_ = TuningView{};
}

void CTuningRun::Clear() {
    coins_ = 0;
    streak_ = 0;
    sums_.fill(0);
    squares_.fill(0);
    largestLow_.fill(0);
    largestHigh_.fill(0);
    ResetDisplay();
}

// With lower at 0xFFFF and upper at 0, the first coin sets both bounds to its own value and shows
// them red. Coins and sums are not reset here; Clear does that.
void CTuningRun::StartCalibration(std::uint8_t channel) {
    channel_ = channel;
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        Lower(record_, q) = 0xFFFF;
        Upper(record_, q) = 0;
    }
    record_.options = 0xFF;
    state_ = State::Calibration;
}

// The largest deviations are zeroed here, but the coins and the streak are not.
void CTuningRun::StartVerify(std::uint8_t channel, const ChannelRecord& read) {
    channel_ = channel;
    record_ = read;
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        QuantityView& v = view_.quantities[q];
        v.lowerText = BoundText(Lower(record_, q));
        v.upperText = BoundText(Upper(record_, q));
        v.sliderMin = Lower(record_, q);
        v.sliderMax = Upper(record_, q);
        v.lowText = v.highText = BoundText(0);
        largestLow_[q] = largestHigh_[q] = 0;
    }
    state_ = State::Verify;
}

void CTuningRun::End() {
    log_.Close();
    state_ = State::Idle;
}

// An Idle run ignores coins: they are not counted and not logged.
void CTuningRun::Step(const MeasuredValues& values) {
    if (state_ == State::Idle) {
        return;
    }
    // The coin is counted before the step, so the status and the log line carry its number,
    // starting from 1.
    ++coins_;
    if (state_ == State::Calibration) {
        CalibrationStep(values);
    } else {
        VerifyStep(values);
    }
    ShowStatus();
    log_.Append(coins_, values);
}

// A coin that moves any bound resets the streak. For example, a window of [100, 200] and a value
// of 90 lowers the bound to 90 and shows it red. sums_ and squares_ collect the values for
// ApplyAverage.
void CTuningRun::CalibrationStep(const MeasuredValues& values) {
    bool moved = false;
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const std::uint16_t v = values[q];
        QuantityView& view = view_.quantities[q];
        view.lastValue = v;
        if (v < Lower(record_, q)) {
            Lower(record_, q) = v;
            view.lowerText = BoundText(v);
            view.lowerColour = TuneColour::Red;
            moved = true;
        } else {
            view.lowerColour = TuneColour::Green;
        }
        if (v > Upper(record_, q)) {
            Upper(record_, q) = v;
            view.upperText = BoundText(v);
            view.upperColour = TuneColour::Red;
            moved = true;
        } else {
            view.upperColour = TuneColour::Green;
        }
        view.sliderMin = Lower(record_, q);
        view.sliderMax = Upper(record_, q);
        view.sliderPos = v;
        sums_[q] += v;
        squares_[q] += double(v) * double(v);
    }
    streak_ = moved ? 0 : streak_ + 1;
}

void CTuningRun::VerifyStep(const MeasuredValues& values) {
    bool outside = false;
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const std::uint16_t v = values[q];
        QuantityView& view = view_.quantities[q];
        view.lastValue = v;
        const std::uint16_t lower = Lower(record_, q);
        const std::uint16_t upper = Upper(record_, q);
        // Low side.
        const auto sideColour = [](std::uint16_t largest) {
            return largest > 0 ? TuneColour::Yellow : TuneColour::Green;
        };
        // For each side, red means this coin set a new largest deviation, yellow means a deviation
        // was seen earlier, and green means none ever was.
        if (v < lower) {
            outside = true;
            view.lowerColour = TuneColour::Red;
            // Since v < lower, d is at least 1. Lower 100 and v 93 give d 7 and the text "-    7".
            const std::uint16_t d = lower - v;
            if (d > largestLow_[q]) {
                largestLow_[q] = d;
                view.lowText = Deviation('-', d);
                view.lowColour = TuneColour::Red;
            } else {
                view.lowColour = sideColour(largestLow_[q]);
            }
        } else {
            view.lowerColour = TuneColour::Green;
            view.lowColour = sideColour(largestLow_[q]);
        }
        // High side.
        if (v > upper) {
            outside = true;
            view.upperColour = TuneColour::Red;
            const std::uint16_t d = v - upper;
            if (d > largestHigh_[q]) {
                largestHigh_[q] = d;
                view.highText = Deviation('+', d);
                view.highColour = TuneColour::Red;
            } else {
                view.highColour = sideColour(largestHigh_[q]);
            }
        } else {
            view.upperColour = TuneColour::Green;
            view.highColour = sideColour(largestHigh_[q]);
        }
        view.sliderPos = v;
    }
    // The streak counts consecutive coins that fell inside every window.
    streak_ = outside ? 0 : streak_ + 1;
}

void CTuningRun::ShowStatus() {
    view_.statusShown = true;
    view_.coins = coins_;
    view_.streak = streak_;
    view_.statusColour = streak_ == 0             ? TuneColour::Red
                         : streak_ < kGreenStreak ? TuneColour::Yellow
                                                  : TuneColour::Green;
}

// Even indices are lower bounds and are lowered; odd indices are upper bounds and are raised. An
// amount that would take a bound below 0 or above 65535 leaves that bound unchanged rather than
// clamping it, so lower 50 with amount 60 stays 50.
void CTuningRun::ApplyToleranceFile(const ToleranceFile& file) {
    for (std::size_t i = 0; i < file.fields.size() && i < kChannelLimits; ++i) {
        std::uint16_t& bound = record_.limits[i];
        const unsigned amount = file.fields[i].For(bound);
        if (i % 2 == 0) {
            if (bound >= amount) {
                bound = static_cast<std::uint16_t>(bound - amount);
            }
        } else if (bound + amount <= 0xFFFF) {
            bound = static_cast<std::uint16_t>(bound + amount);
        }
    }
}

// The window becomes the mean plus or minus factor times the deviation, with the variance divided
// by n, and it only ever widens. For coins 10, 10, 14, 14 the mean is 12 and the deviation 2.
// Factor 3 gives 6 and 18, lowering a lower bound of 10 to 6 and raising an upper bound of 14 to
// 18. The casts drop fractions.
void CTuningRun::ApplyAverage(double factor) {
    if (coins_ == 0) {
        return;
    }
    const double n = coins_;
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const double mean = sums_[q] / n;
        // Rounding may leave a hair below zero where all coins were equal.
        const double deviation = std::sqrt(std::max(0.0, squares_[q] / n - mean * mean));
        const double low = mean - factor * deviation;
        if (low >= 0 && low < Lower(record_, q)) {
            Lower(record_, q) = static_cast<std::uint16_t>(low);
        }
        const double high = mean + factor * deviation;
        if (high <= 65535.0 && high > Upper(record_, q)) {
            Upper(record_, q) = static_cast<std::uint16_t>(high);
        }
    }
}

// When the bounds are the ones the deviations were measured against, the result is the lowest and
// highest values seen. For example, lower 100 with a largest low deviation of 7 becomes 93.
void CTuningRun::AutoFix() {
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        Lower(record_, q) = static_cast<std::uint16_t>(Lower(record_, q) - largestLow_[q]);
        Upper(record_, q) = static_cast<std::uint16_t>(Upper(record_, q) + largestHigh_[q]);
    }
}

} // namespace qv4hd
