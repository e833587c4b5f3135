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
// Clone, channel and normalisation files.
inline constexpr std::uint32_t kIdsDataBlockSize = 143;
inline constexpr std::uint32_t kIdsErrorOpeningFile = 144;
inline constexpr std::uint32_t kIdsConfigurationDownloaded = 145;
inline constexpr std::uint32_t kIdsErrorReadingFile = 157;
inline constexpr std::uint32_t kIdsWrongChecksum = 158;
inline constexpr std::uint32_t kIdsOtherFirmware = 159;
inline constexpr std::uint32_t kIdsOtherProduct = 160;
inline constexpr std::uint32_t kIdsErrorWritingBlock = 161;
inline constexpr std::uint32_t kIdsOtherLength = 162;
inline constexpr std::uint32_t kIdsDeviceReferencesMeaningless = 234;
inline constexpr std::uint32_t kIdsFileReferencesMeaningless = 235;
inline constexpr std::uint32_t kIdsRecomputeChannels = 233;
inline constexpr std::uint32_t kIdsLoadAnyway = 238;
inline constexpr std::uint32_t kIdsNormalisationStartFailed = 242;
inline constexpr std::uint32_t kIdsNormalisationComputeFailed = 243;
inline constexpr std::uint32_t kIdsOtherChannelType = 254;
inline constexpr std::uint32_t kIdsReading = 194;
inline constexpr std::uint32_t kIdsWriting = 195;
inline constexpr std::uint32_t kIdsWordStatus = 196;
inline constexpr std::uint32_t kIdsWordTest = 197;
inline constexpr std::uint32_t kIdsWordCoins = 198;
inline constexpr std::uint32_t kIdsWordTuning = 199;
inline constexpr std::uint32_t kIdsWordChannels = 200;
inline constexpr std::uint32_t kIdsWordSorter = 202;
inline constexpr std::uint32_t kIdsChangegiver = 253;
// The end of a write or reset: what the device did not take, or, as the window goes, that it
// was done.
inline constexpr std::uint32_t kIdsWriteIncomplete = 300;
inline constexpr std::uint32_t kIdsProgramDateWord = 301;
inline constexpr std::uint32_t kIdsWritten = 302;
inline constexpr std::uint32_t kIdsValidatorReset = 303;
inline constexpr std::uint32_t kIdsCommandDone = 304;
// A command that found another validator (%2) or none where the one it was for (%1) was: part of
// it was sent (stopped), or nothing (another validator then says the window base's own text).
inline constexpr std::uint32_t kIdsOtherUnitStopped = 305;
inline constexpr std::uint32_t kIdsNoUnitNothingSent = 306;
inline constexpr std::uint32_t kIdsNoUnitStopped = 307;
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
// The clone dialog.
inline constexpr std::uint32_t kCloneTemplate = 7027;
inline constexpr int kIdCloneToFile = 3;
inline constexpr int kIdCloneFromFile = 4;
inline constexpr int kIdCloneBack = 2;
inline constexpr int kIdCloneProgress = 7317;
inline constexpr int kIdCloneGroup = 7318;
inline constexpr int kIdClonePath = 7319;
inline constexpr int kIdCloneBrowse = 7320;

} // namespace qv4hd
