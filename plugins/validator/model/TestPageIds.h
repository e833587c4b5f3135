// The Test page's dialog template, control ids and texts.
#pragma once

#include <cstdint>

namespace qv4hd {

// The control ids below fall between 7075 and 7123.
inline constexpr std::uint32_t kTestTemplate = 7003;
namespace test_page {
// Idle values.
inline constexpr int kIdleGrid = 7075;
inline constexpr int kIdleAuto = 7076;
inline constexpr int kUpdateRefs = 7077;
inline constexpr int kIdleGroup = 7078;
// Events and counters.
inline constexpr int kEventsGroup = 7079;
inline constexpr int kEventsGrid = 7080;
inline constexpr int kEventsUpdate = 7081;
inline constexpr int kCountersGrid = 7082;
inline constexpr int kCountersUpdate = 7083;
inline constexpr int kEventsAuto = 7084;
inline constexpr int kPeriod = 7085;
inline constexpr int kPeriodUnit = 7086;
inline constexpr int kStore = 7087;
// Outputs and solenoids.
inline constexpr int kTestOutputLines = 7088;
inline constexpr int kTestSolenoids = 7089;
inline constexpr int kPulse = 7090;
inline constexpr int kLatch = 7091;
inline constexpr int kOutputsGroup = 7092;
// These are in tick order for OutputMask, which is why the last entry, 7101, sits past 7100, the
// mode group. Only the first seven entries set mask bits.
inline constexpr int kOutputLines[] = {7093, 7094, 7095, 7096, 7097, 7098, 7099, 7101};
inline constexpr int kModeGroup = 7100;
inline constexpr int kAllNone = 7102;
// Five ids, as many as SolenoidByte's choices 0..4. Choice 4 gives byte 0 except on a
// change-giver.
inline constexpr int kSolenoids[] = {7103, 7105, 7106, 7107, 7123};
inline constexpr int kSolenoidsGroup = 7104;
// Optos, checksum, self check.
inline constexpr int kOptosGroup = 7108;
inline constexpr int kOptoHigh = 7109;
inline constexpr int kOptoLow = 7110;
inline constexpr int kReadOptos = 7111;
inline constexpr int kChecksumGroup = 7112;
inline constexpr int kFletcherLabel = 7113;
inline constexpr int kCrcLabel = 7114;
inline constexpr int kChecksumUpdate = 7115;
inline constexpr int kChecksumLed = 7116;
inline constexpr int kFletcherValue = 7117;
inline constexpr int kCrcValue = 7118;
inline constexpr int kSelfCheckGroup = 7119;
inline constexpr int kSelfCheckTest = 7120;
inline constexpr int kSelfCheckText = 7121;
inline constexpr int kSelfCheckLed = 7122;
} // namespace test_page

// Texts of the page.
inline constexpr std::uint32_t kIdsIdleValues = 147;
inline constexpr std::uint32_t kIdsReference = 148;
inline constexpr std::uint32_t kIdsCurrent = 149;
inline constexpr std::uint32_t kIdsCoinHead = 163;
inline constexpr std::uint32_t kIdsSortErrHead = 164;
inline constexpr std::uint32_t kIdsNewestEvent = 165;
// The range holds four ids, as many as kCounterCount.
inline constexpr std::uint32_t kIdsCounterFirst = 167; // 167..170

} // namespace qv4hd
