// The key-system plug-in's own texts: its string table and the texts of its dialogs, which a
// satellite (PanTegra-Tolvane<ABC>.so) replaces with the same ids in another language.
#pragma once

#include <cstdint>

#include "uikit/resource_tables.h"

namespace uikit {
class CResourceModule;
}

namespace tolvane {

// String-table ids.
inline constexpr std::uint32_t kIdsConnectionBusy = 61216;
inline constexpr std::uint32_t kIdsCannotOpenPort = 61217;
inline constexpr std::uint32_t kIdsRegistryDefaults = 61230;
// Shown when the settings dialog could not store every value: without it the user would
// believe settings were kept that are lost at the next start.
inline constexpr std::uint32_t kIdsRegistrySaveFailed = 61999;
inline constexpr std::uint32_t kIdsDecryptFailed = 61259;
inline constexpr std::uint32_t kIdsSelectFileToLoad = 61291;
inline constexpr std::uint32_t kIdsSelectFirmware = 61293;

// The settings dialog (template 117) and its controls.
inline constexpr std::uint32_t kConfigDialog = 117;
inline constexpr int kIdMaskCodes = 1013;
inline constexpr int kIdSeparateDeviceNumbers = 1334;
inline constexpr int kIdDeviceNumbersFile = 1335;
inline constexpr int kIdBrowseDeviceNumbers = 1336;
inline constexpr int kIdDeviceNumbersGroup = 1337;
inline constexpr int kIdKeyNumbersGroup = 1338;
inline constexpr int kIdSeparateKeyNumbers = 1339;
inline constexpr int kIdKeyNumbersFile = 1340;
inline constexpr int kIdBrowseKeyNumbers = 1341;
inline constexpr int kIdExtendedEva = 1342;
inline constexpr int kIdMassProductionGroup = 1343;
inline constexpr int kIdMassProduction = 1344;
inline constexpr int kIdModeFile = 1345;
inline constexpr int kIdBrowseModeFile = 1346;
inline constexpr int kIdLimitRechargeKey = 1347;
inline constexpr int kIdModeFileGroup = 1348;
inline constexpr int kIdPriceFile = 1349;
inline constexpr int kIdBrowsePriceFile = 1350;
inline constexpr int kIdPriceFileGroup = 1351;
inline constexpr int kIdIgnore120Prices = 1352;
inline constexpr int kIdValidatorFile = 1355;
inline constexpr int kIdBrowseValidatorFile = 1356;
inline constexpr int kIdValidatorFileGroup = 1357;

// The built-in (English) tables.
const PantegraResourceTables& TolvaneResourceTables();

// The texts every window, dialog and message of the plug-in is shown with; a satellite
// chosen at start answers first.
uikit::CResourceModule& TolvaneResources();

} // namespace tolvane
