// The Channels page's and the overlapped channels dialog's templates, control and text ids.
#pragma once

#include <cstdint>

namespace qv4hd {

// Template ids are 32-bit unsigned, while the control ids below are int.
inline constexpr std::uint32_t kChannelsTemplate = 7007;
namespace channels_page {
// kHeaderGrid and kChannelGrid also appear in overlap_dialog with other values; the namespace
// decides which control is meant.
inline constexpr int kHeaderGrid = 7247;
inline constexpr int kChannelGrid = 7137;
inline constexpr int kResetChannel = 7140;
inline constexpr int kResetChannelEdit = 7142;
inline constexpr int kResetChannelSpin = 7143;
inline constexpr int kResetAll = 7141;
inline constexpr int kCheckOverload = 7144;
inline constexpr int kCopyGroup = 7250;
inline constexpr int kCopySourceEdit = 7145;
inline constexpr int kCopySourceSpin = 7146;
inline constexpr int kCopy = 7149;
inline constexpr int kCopyTargetEdit = 7147;
inline constexpr int kCopyTargetSpin = 7148;
inline constexpr int kVersionGroup = 7251;
inline constexpr int kVersionExtText = 7253;
inline constexpr int kVersionText = 7252;
inline constexpr int kUploadNrx = 7151;
inline constexpr int kSaveChannels = 7138;
inline constexpr int kLoadChannels = 7139;
} // namespace channels_page

inline constexpr std::uint32_t kOverlapTemplate = 7018;
namespace overlap_dialog {
inline constexpr int kHeaderGrid = 7248;
inline constexpr int kChannelGrid = 7249;
// Per the resolver's contract, OK maps to a true answer and Cancel to a false one.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
} // namespace overlap_dialog

// The wait window of the normalisation upload.
inline constexpr std::uint32_t kChannelsWaitTemplate = 7022;
// This control id lives in the wait template above, not in the page template.
inline constexpr int kChannelsWaitText = 1006;

// Grid headers and the overlap check's texts.
inline constexpr std::uint32_t kIdsEnabledHead = 178;
// These and the ids below are text ids, typed like the templates rather than like the controls.
// Each name keeps its own id even where the numbers are not consecutive.
inline constexpr std::uint32_t kIdsMaxWord = 180;
inline constexpr std::uint32_t kIdsMinWord = 181;
inline constexpr std::uint32_t kIdsInfHead = 182;
inline constexpr std::uint32_t kIdsSupHead = 183;
inline constexpr std::uint32_t kIdsChannelHead = 184;
inline constexpr std::uint32_t kIdsFakeHead = 185;
inline constexpr std::uint32_t kIdsChannelCoinHead = 211;
inline constexpr std::uint32_t kIdsNoOverlap = 229;
// 150 to 155 run in sequence, while 240 and 241 stand apart from them.
inline constexpr std::uint32_t kIdsHfuName = 150;
inline constexpr std::uint32_t kIdsHflName = 151;
inline constexpr std::uint32_t kIdsLfName = 152;
inline constexpr std::uint32_t kIdsVhfuName = 153;
inline constexpr std::uint32_t kIdsVhflName = 154;
inline constexpr std::uint32_t kIdsVlfName = 155;
inline constexpr std::uint32_t kIdsVhName = 240;
inline constexpr std::uint32_t kIdsDimName = 241;

} // namespace qv4hd
