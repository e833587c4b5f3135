// Numbers under which the key-system window and its reader page find their texts: string-table
// ids, dialog template ids and control ids. No Qt, so code without a display can name them.
#pragma once

#include <cstdint>

namespace tolvane {

// String table.
inline constexpr std::uint32_t kIdsInitDeviceWarning = 106;
inline constexpr std::uint32_t kIdsErrorReadingDevice = 61221;
inline constexpr std::uint32_t kIdsPleaseWait = 61306;

inline constexpr std::uint32_t kIdsCaptionModBus = 62100;
inline constexpr std::uint32_t kIdsCaptionLegacy = 62101;
inline constexpr std::uint32_t kIdsTypeModBus = 62102;
inline constexpr std::uint32_t kIdsTypeLegacy = 62103;
inline constexpr std::uint32_t kIdsFirmwarePrefix = 62104;
inline constexpr std::uint32_t kIdsFirmwareNumber = 62105;
inline constexpr std::uint32_t kIdsReleaseDate = 62106;
inline constexpr std::uint32_t kIdsBugfixPrefix = 62107;
inline constexpr std::uint32_t kIdsBugfixNumber = 62108;
inline constexpr std::uint32_t kIdsPingOk = 62109;
inline constexpr std::uint32_t kIdsPingKo = 62110;

inline constexpr std::uint32_t kIdsPaneType = 62120;
inline constexpr std::uint32_t kIdsPaneMode = 62121;
inline constexpr std::uint32_t kIdsPaneFirmware = 62122;
inline constexpr std::uint32_t kIdsPaneReleaseDate = 62123;
inline constexpr std::uint32_t kIdsPaneHardware = 62124;
inline constexpr std::uint32_t kIdsPaneConnection = 62125;

inline constexpr std::uint32_t kIdsModeExecutive = 62130;
inline constexpr std::uint32_t kIdsModeExecutive10 = 62131;
inline constexpr std::uint32_t kIdsModeExecutive120 = 62132;
inline constexpr std::uint32_t kIdsModeMdb = 62133;
inline constexpr std::uint32_t kIdsModeParallel = 62134;
inline constexpr std::uint32_t kIdsModeOrvanta = 62135;
inline constexpr std::uint32_t kIdsModeParallelMono = 62136;
inline constexpr std::uint32_t kIdsModeParallelMulti = 62137;
inline constexpr std::uint32_t kIdsModeUnknown = 62138;

inline constexpr std::uint32_t kIdsTabKey = 62140;
inline constexpr std::uint32_t kIdsTabReader = 62141;
inline constexpr std::uint32_t kIdsTabMode = 62142;
inline constexpr std::uint32_t kIdsTabPrice = 62143;
inline constexpr std::uint32_t kIdsTabBlackList = 62144;
inline constexpr std::uint32_t kIdsTabValidators = 62145;
inline constexpr std::uint32_t kIdsTabAudit = 62146;

inline constexpr std::uint32_t kIdsModeFileFailed = 62150;
inline constexpr std::uint32_t kIdsPriceFileFailed = 62151;
inline constexpr std::uint32_t kIdsValidatorFileFailed = 62152;
inline constexpr std::uint32_t kIdsInitNotComplete = 62153;

// Dialog templates and their controls.
inline constexpr std::uint32_t kWindowTemplate = 130;
inline constexpr int kWindowCancel = 2;
inline constexpr int kWindowConfiguration = 3;
inline constexpr int kWindowPageTab = 1012;
inline constexpr int kWindowStatusText = 1332;

inline constexpr std::uint32_t kKeyPageTemplate = 109;
inline constexpr std::uint32_t kReaderPageTemplate = 116;
inline constexpr int kReaderWriteAll = 1040;
inline constexpr int kReaderFirmwareUpdate = 1041;
inline constexpr int kReaderSynchTime = 1042;
inline constexpr int kReaderInitDevice = 1044;
inline constexpr int kReaderPageTab = 1031;

inline constexpr std::uint32_t kModePageTemplate = 118;
inline constexpr std::uint32_t kPricePageTemplate = 119;
inline constexpr std::uint32_t kBlackListPageTemplate = 120;
inline constexpr std::uint32_t kValidatorPageTemplate = 121;
inline constexpr std::uint32_t kAuditPageTemplate = 132;

// Texts of the plug-in entry and its settings dialog.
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

// The mode page (template 118), its dialogs and the mode settings file.
inline constexpr std::uint32_t kIdsModeNameMdb = 61224;
inline constexpr std::uint32_t kIdsModeNameExecutive = 61225;
inline constexpr std::uint32_t kIdsModeNameParallel = 61226;
inline constexpr std::uint32_t kIdsModeNameUnknown = 61227;
inline constexpr std::uint32_t kIdsModeNameParallelMulti = 61249;
inline constexpr std::uint32_t kIdsModeNameParallelMono = 61250;
inline constexpr std::uint32_t kIdsModeNameOrvanta = 61415;
inline constexpr std::uint32_t kIdsCurrencyFileMissing = 61231;
inline constexpr std::uint32_t kIdsSaveFileAs = 61292;
inline constexpr std::uint32_t kIdsIsoCodeWarning = 61294;
inline constexpr std::uint32_t kIdsIncompatibleModeFile = 61317;
inline constexpr std::uint32_t kIdsElementMissing = 61325;
inline constexpr std::uint32_t kIdsOtherModeFile = 61326;
inline constexpr std::uint32_t kIdsMaxCashCashless = 61344;
inline constexpr std::uint32_t kIdsMaxRecharge = 61380;
inline constexpr std::uint32_t kIdsChangeCodesWarning = 61400;
inline constexpr std::uint32_t kIdsParallelSettings = 61413;
inline constexpr std::uint32_t kIdsOrvantaSettings = 61414;
inline constexpr std::uint32_t kIdsSetTo65535 = 61420;
inline constexpr std::uint32_t kIdsSetTo255 = 61421;
inline constexpr std::uint32_t kIdsEnterInteger = 61714;
inline constexpr std::uint32_t kIdsEnterNumber = 61715;
// A save that could not be written says why (the file is left as it was).
inline constexpr std::uint32_t kIdsModeFileSaveFailed = 62154;

} // namespace tolvane
