// The Tuning page's dialog template, control ids and texts.
#pragma once

#include <array>
#include <cstdint>

namespace qv4hd {

// The control ids below fall between 7145 and 7235, except kFactorLabel.
inline constexpr std::uint32_t kTuningTemplate = 7005;
namespace tuning_page {
// Operation and teach.
inline constexpr int kOperationGroup = 7145;
inline constexpr int kSelfProg = 7146;
inline constexpr int kCalibration = 7147;
inline constexpr int kVerify = 7148;
inline constexpr int kTeachGroup = 7149;
inline constexpr int kTeachStart = 7150;
inline constexpr int kTeachAbort = 7151;
inline constexpr int kTeachStatus = 7152;
inline constexpr int kTeachChannel = 7153;
inline constexpr int kTeachSpin = 7154;
// Log.
inline constexpr int kBrowse = 7155;
inline constexpr int kLogGroup = 7156;
inline constexpr int kLog = 7157;
inline constexpr int kLogPath = 7158;
// Calibration and verify.
inline constexpr int kRunGroup = 7159;
inline constexpr int kOptionsGroup = 7172;
inline constexpr int kStart = 7173;
inline constexpr int kStop = 7174;
inline constexpr int kNoTolerance = 7175;
inline constexpr int kToleranceFromFile = 7176;
inline constexpr int kAverage = 7177;
inline constexpr int kChannel = 7178;
inline constexpr int kChannelSpin = 7179;
inline constexpr int kCoinId = 7180;
inline constexpr int kRunStatus = 7181;
inline constexpr int kFactor = 7182;
inline constexpr int kAutoFix = 7183;
inline constexpr int kFake = 7226;
inline constexpr int kCoinIdSpin = 7233;
inline constexpr int kCoinIdLabel = 7234;
inline constexpr int kChannelLabel = 7235;
// This id lies outside the page's 7145..7235 range.
inline constexpr int kFactorLabel = 7001;

// One measured quantity's controls.
struct QuantityIds {
    // The letter names the quantity; the ints are the control ids of its group box, bound edits,
    // deviation labels and slider.
    char letter;
    int group, lower, upper, low, high, slider;
};
// Rows run in letter order A to L. Within a row the ids do not rise in field order (A's slider is
// 7161 but its lower edit is 7163), so look each one up by field rather than by offset.
inline constexpr std::array<QuantityIds, 10> kQuantities{{
    {'A', 7160, 7163, 7164, 7165, 7166, 7161},
    {'B', 7162, 7168, 7169, 7170, 7171, 7167},
    {'C', 7190, 7192, 7193, 7194, 7195, 7191},
    {'D', 7196, 7198, 7199, 7200, 7201, 7197},
    {'E', 7208, 7210, 7211, 7212, 7213, 7209},
    {'F', 7184, 7186, 7187, 7188, 7189, 7185},
    {'G', 7202, 7204, 7205, 7206, 7207, 7203},
    {'H', 7214, 7216, 7217, 7218, 7219, 7215},
    {'I', 7220, 7222, 7223, 7224, 7225, 7221},
    {'L', 7227, 7229, 7230, 7231, 7232, 7228},
}};
} // namespace tuning_page

// Texts of the page.
inline constexpr std::uint32_t kIdsTeachAborted = 186;
// Ids 186..189 run in the same order as kTeachAborted..kTeachCompleted, which are 252..255.
inline constexpr std::uint32_t kIdsTeachError = 187;
inline constexpr std::uint32_t kIdsTeachInProgress = 188;
inline constexpr std::uint32_t kIdsTeachCompleted = 189;
inline constexpr std::uint32_t kIdsCommandNotAllowed = 190;
inline constexpr std::uint32_t kIdsCoinInserted = 191;
inline constexpr std::uint32_t kIdsSinceLastCorrection = 192;
inline constexpr std::uint32_t kIdsWriteChannel = 193;
// A bound typed in a verify that is no number from 0 to 65535 (%1: lower or upper, %2: the
// quantity's letter).
inline constexpr std::uint32_t kIdsBadBound = 299;
inline constexpr std::uint32_t kIdsLowerWord = 297;
inline constexpr std::uint32_t kIdsUpperWord = 298;

} // namespace qv4hd
