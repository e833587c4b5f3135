// The ids of the validator plug-in's texts and dialog templates (the string table a satellite
// replaces).
#pragma once

#include <cstdint>

namespace qv4hd {

// Status bar panes, in order (each id's text is the pane's text before identification).
inline constexpr std::uint32_t kIdsPaneBuild = 110;
inline constexpr std::uint32_t kIdsPaneProduct = 111;
inline constexpr std::uint32_t kIdsPaneFirmware = 112;
inline constexpr std::uint32_t kIdsPaneSerial = 113;
inline constexpr std::uint32_t kIdsPaneProgramDate = 114;
inline constexpr std::uint32_t kIdsPaneProductionDate = 115;
inline constexpr std::uint32_t kIdsErrorConnecting = 116;
inline constexpr std::uint32_t kIdsPanePing = 117;
inline constexpr std::uint32_t kIdsMemoryError = 118;
inline constexpr std::uint32_t kIdsError = 119;
inline constexpr std::uint32_t kIdsTabFirst = 121; // 121..126 in tab order
inline constexpr std::uint32_t kIdsErrorExecuting = 141;
inline constexpr std::uint32_t kIdsReading = 194;
inline constexpr std::uint32_t kIdsWriting = 195;
inline constexpr std::uint32_t kIdsWordStatus = 196;
inline constexpr std::uint32_t kIdsWordTest = 197;
inline constexpr std::uint32_t kIdsWordCoins = 198;
inline constexpr std::uint32_t kIdsWordTuning = 199;
inline constexpr std::uint32_t kIdsWordChannels = 200;
inline constexpr std::uint32_t kIdsWordSorter = 202;
inline constexpr std::uint32_t kIdsChangegiver = 253;
// Firmware update.
inline constexpr std::uint32_t kIdsCannotOpenPort = 268;
inline constexpr std::uint32_t kIdsSelectFirmware = 269;
inline constexpr std::uint32_t kIdsDecryptFailed = 274;

// Dialog templates and controls of the window.
inline constexpr std::uint32_t kWindowTemplate = 7001;
inline constexpr int kIdTab = 7000;
inline constexpr int kIdWrite = 7007;
inline constexpr int kIdReset = 7016;
inline constexpr int kIdRead = 7017;
inline constexpr int kIdClone = 7018;
inline constexpr int kIdProgress = 7050;
inline constexpr int kIdCancel = 2;

} // namespace qv4hd
