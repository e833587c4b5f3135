// Numbers under which the key-system window and its reader page find their texts: string-table
// ids, dialog template ids and control ids. No Qt, so code without a display can name them.
#pragma once

#include <cstdint>

#include "files/AuditExportContext.h" // the texts of the audit exports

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
// Init Device: the step the reader did not take.
inline constexpr std::uint32_t kIdsInitEraseFailed = 62155;
inline constexpr std::uint32_t kIdsInitClockFailed = 62156;
inline constexpr std::uint32_t kIdsModeWriteFailed = 62157;
inline constexpr std::uint32_t kIdsPriceWriteFailed = 62158;
inline constexpr std::uint32_t kIdsValidatorWriteFailed = 62159;
inline constexpr std::uint32_t kIdsSerialWriteFailed = 62180;
inline constexpr std::uint32_t kIdsIdentificationWriteFailed = 62181;
inline constexpr std::uint32_t kIdsCashBoxResetFailed = 62182;
// The reader did not confirm storing its settings (Init Device, Write M / P / V).
inline constexpr std::uint32_t kIdsStoreNotConfirmed = 62183;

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
// A currency list larger than its bound (%1 the file, %2 the bound).
inline constexpr std::uint32_t kIdsCurrencyFileTooLarge = 62407;
inline constexpr std::uint32_t kIdsSaveFileAs = 61292;
inline constexpr std::uint32_t kIdsIsoCodeWarning = 61294;
inline constexpr std::uint32_t kIdsIncompatibleModeFile = 61317;
inline constexpr std::uint32_t kIdsElementMissing = 61325;
inline constexpr std::uint32_t kIdsPeriodNotValid = 61370;
inline constexpr std::uint32_t kIdsPeriodsOverlapping = 61371;
inline constexpr std::uint32_t kIdsBonusAllExceedsMax = 61398;
inline constexpr std::uint32_t kIdsBonusKeyExceedsMax = 61399;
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
// Write M / P / V when the base value changes the decimals: %1 the reader's, %2 the new.
inline constexpr std::uint32_t kIdsDecimalsChangeQuestion = 62300;
// A mode file with a value the reader cannot take: %1 file, %2 element, %3 and %4 the range.
inline constexpr std::uint32_t kIdsFileValueRefused = 62301;
// The status bar's line after an operation.
inline constexpr std::uint32_t kIdsOutcomeWritten = 62302;    // %1 the pages
inline constexpr std::uint32_t kIdsOutcomeNotWritten = 62303; // %1 the pages
inline constexpr std::uint32_t kIdsOutcomeClockSet = 62304;
inline constexpr std::uint32_t kIdsOutcomeClockFailed = 62305;
inline constexpr std::uint32_t kIdsOutcomeKeyWritten = 62306;
inline constexpr std::uint32_t kIdsOutcomeKeyErased = 62307;
inline constexpr std::uint32_t kIdsOutcomeWrongCode = 62308;
// An entry the reader cannot take: %1 the page, %2 the field, %3 the range message.
inline constexpr std::uint32_t kIdsRefusedEntry = 62309;
// A grid field: %1 the column or grid, %2 the line.
inline constexpr std::uint32_t kIdsFieldLine = 62310;
// Write M / P / V when the new decimals round amounts: %1 the reader's decimals, %2 the new,
// %3 the amounts (kIdsAmountChanged lines, the first few named).
inline constexpr std::uint32_t kIdsDecimalsChangeRounds = 62311;
// An amount the new decimals change: %1 the page, %2 the field, %3 before, %4 after.
inline constexpr std::uint32_t kIdsAmountChanged = 62312;
// An amount the new decimals take beyond its field, held at its largest: as kIdsAmountChanged.
inline constexpr std::uint32_t kIdsAmountCapped = 62314;
// The audit counters after a change of decimals: %1 an amount counted before, %2 as it reads.
inline constexpr std::uint32_t kIdsAuditCountersNote = 62315;
// Write M / P / V, or a save, when amounts typed do not keep their value without a change of
// decimals (one above the most the reader holds): %1 the amounts, as in kIdsDecimalsChangeRounds.
inline constexpr std::uint32_t kIdsAmountsChangeQuestion = 62316;
inline constexpr std::uint32_t kIdsAmountsChangeSaveQuestion = 62318; // the same for a save
// A mode file whose amounts the page shows otherwise: %1 the amounts, as above.
inline constexpr std::uint32_t kIdsFileAmountsChanged = 62317;

// The mode page's controls (template 118).
namespace mode_page {
inline constexpr int kIdentificationBox = 1101, kSerial = 1014, kOperator = 1024, kLocation = 1015,
                     kMachine = 1022, kMachineSerial = 1026;
inline constexpr int kSerialLabel = 1201, kOperatorLabel = 1202, kLocationLabel = 1203,
                     kMachineLabel = 1204, kMachineSerialLabel = 1205;
inline constexpr int kCodesChangeBox = 1102, kChangeCodes = 1043, kBackupRestore = 1046;
inline constexpr int kModeBox = 1054, kExecutive = 1041, kMdb = 1040, kOrvanta = 1072,
                     kParallelMono = 1038, kParallelMulti = 1039;
inline constexpr int kCurrencyBox = 1103, kCurrency = 1018;
inline constexpr int kMaxRechargeBox = 1104, kMaxRecharge = 1019;
inline constexpr int kBaseValueBox = 1105, kBaseValue = 1020;
inline constexpr int kRechargeUnitBox = 1084, kRechargeUnit = 1060;
inline constexpr int kIsoBox = 1086, kIso = 1071;
inline constexpr int kVendingBox = 1107, kSingle = 1048, kMultiple = 1049, kMultipleTime = 1050,
                     kTimeBox = 1112, kTime = 1058;
inline constexpr int kFailureBox = 1108, kKeepCredit = 1051, kFailure = 1052;
inline constexpr int kKeysBox = 1106, kKeyConfiguration = 1037, kKeyRecharge = 1035,
                     kKeyDiscount = 1044, kKeyVip = 1045, kKeyFree = 1034, kKeyBonus = 1047,
                     kKeyMaintenance = 1036;
inline constexpr int kMdbTimeoutBox = 1085, kMdbTimeout = 1067;
inline constexpr int kPriceBox = 1109, kPriceExecutive = 1059, kPriceSerial = 1064,
                     kPriceHolding = 1061, kPriceErrorBox = 1111, kRefuseVending = 1065,
                     kUseLastPrice = 1066;
inline constexpr int kBailBox = 1110, kBailEnable = 1214, kBail = 1057, kPreCharge = 1068,
                     kBailValueBox = 1113, kBailValue = 1069;
inline constexpr int kGorlundBox = 1234, kGorlund = 1235;
inline constexpr int kMdbAddressBox = 1062, kMdbAddress = 1063;
inline constexpr int kSignalEmptyKey = 1330;
inline constexpr int kChangeCurrency = 1070, kParallelSettings = 1053, kSave = 1056, kLoad = 1055;
} // namespace mode_page

// The price page's controls (template 119).
namespace price_page {
inline constexpr int kDiscountBox = 1117, kDiscountClass = 1118, kDiscountEnabled = 1128,
                     kFixed = 1119, kPercent = 1123, kManual = 1125, kFixedValue = 1122,
                     kPercentValue = 1124, kApply = 1129;
inline constexpr int kHappyBox[2] = {1121, 1139}, kHappyEnabled[2] = {1131, 1140},
                     kHappyStart[2] = {1127, 1141}, kHappyEnd[2] = {1130, 1142},
                     kHappyFixed[2] = {1120, 1145}, kHappyPercent[2] = {1134, 1146},
                     kHappyFixedValue[2] = {1135, 1147}, kHappyPercentValue[2] = {1136, 1148},
                     kHappyKeyOnly[2] = {1138, 1150};
inline constexpr int kBonusBox = 1116, kBonusClass = 1240, kCumulate = 1241, kBonusValue = 1153,
                     kBonusMaxLabel = 1160, kBonusMax = 1161, kDisabled = 1154,
                     kAfterRecharge = 1155, kAlways = 1156, kDay = 1157, kWeek = 1158,
                     kMonth = 1159;
// The price grid's columns.
inline constexpr int kPriceCashColumn = 1, kPriceKeyColumn = 2, kPricePeriod1Column = 3,
                     kPricePeriod2Column = 4;
inline constexpr int kGrid = 1110, kSave = 1242, kLoad = 1243, kAll[2] = {1375, 1376};
inline constexpr int kStartLabel[2] = {1380, 1382}, kEndLabel[2] = {1381, 1383},
                     kBonusValueLabel = 1384;
} // namespace price_page
// The validator page's controls (template 121).
namespace validator_page {
inline constexpr int kCoinBox = 1244, kCoinOutputBox = 1246, kCoinEnableBox = 1256,
                     kCoinOutput[4] = {1247, 1248, 1249, 1251}, kCoinEnable[2] = {1257, 1258},
                     kCoinGrid = 1260;
inline constexpr int kNoteBox = 1245, kNoteOutputBox = 1250, kNoteEnableBox = 1261,
                     kNoteOutput[3] = {1252, 1253, 1254}, kNoteEnable[2] = {1262, 1263},
                     kKeyRequired = 1255, kNoteGrid = 1265;
inline constexpr int kSave = 1264, kLoad = 1259;
} // namespace validator_page
inline constexpr std::uint32_t kIdsGridValue = 61297;
inline constexpr std::uint32_t kIdsAllKeys = 61254;
inline constexpr std::uint32_t kIdsDiscountKey = 61233;
inline constexpr std::uint32_t kIdsVipDiscountKey = 61234;
inline constexpr std::uint32_t kIdsBonusKey = 61237;
inline constexpr std::uint32_t kIdsBonusIndexWrong = 61295;
inline constexpr std::uint32_t kIdsGridChannel = 61296;
inline constexpr std::uint32_t kIdsGridCash = 61255;
inline constexpr std::uint32_t kIdsGridKey = 61256;
inline constexpr std::uint32_t kIdsGridP1 = 61257;
inline constexpr std::uint32_t kIdsGridP2 = 61258;

// The change-currency dialog (template 125).
inline constexpr std::uint32_t kChangeCurrencyTemplate = 125;
namespace currency_dialog {
inline constexpr int kNewBox = 1216, kNewCurrency = 1217, kNewDecimals = 1219, kOldBox = 1220,
                     kOldCurrency = 1222, kOldDecimals = 1233, kFactorBox = 1224, kFactor = 1225,
                     kSpin = 1227, kExponentLabel = 1229, kExponent = 1230, kEnable = 1231,
                     kConvertAll = 1232, kNewCurrencyLabel = 1218, kNewDecimalsLabel = 1221,
                     kOldCurrencyLabel = 1223, kOldDecimalsLabel = 1226;
} // namespace currency_dialog

// The backup / restore codes dialog (template 122).
inline constexpr std::uint32_t kBackupRestoreTemplate = 122;
namespace codes_dialog {
inline constexpr int kCurrentBox = 1100, kOldBox = 1101, kCurrentOperator = 1047,
                     kCurrentLocation = 1049, kCurrentMachine = 1048, kOldOperator = 1052,
                     kOldLocation = 1050, kOldMachine = 1051, kBackup = 1053, kRestore = 1054,
                     kCurrentOperatorLabel = 1025, kCurrentLocationLabel = 1017,
                     kCurrentMachineLabel = 1023, kOldOperatorLabel = 1026,
                     kOldLocationLabel = 1018, kOldMachineLabel = 1024;
} // namespace codes_dialog

// The Orvanta settings dialog (template 145).
inline constexpr std::uint32_t kCashBoxTemplate = 145;
namespace cashbox_dialog {
inline constexpr int kInputsBox = 1378, kMultiplierBox = 1386, kMultiplier = 1385,
                     kBinaryMode = 1389, kLanguageBox = 1388, kLanguage = 1387;
// Per input 1 to 8: its box, its "Low" and its "High" radio.
inline constexpr int kInputBox[8] = {1379, 1382, 1403, 1406, 1409, 1412, 1415, 1418};
inline constexpr int kLow[8] = {1381, 1384, 1405, 1408, 1411, 1414, 1417, 1420};
inline constexpr int kHigh[8] = {1380, 1383, 1404, 1407, 1410, 1413, 1416, 1419};
} // namespace cashbox_dialog
inline constexpr std::uint32_t kIdsLanguageItalian = 61408;

// The parallel mono-price (template 142) and multi-price (template 144) settings dialogs.
inline constexpr std::uint32_t kParallelMonoTemplate = 142;
inline constexpr std::uint32_t kParallelMultiTemplate = 144;
inline constexpr std::uint32_t kIdsResetDelayMs = 61376;
inline constexpr std::uint32_t kIdsCreditImpulseMs = 61377;
inline constexpr std::uint32_t kIdsTimerSeconds = 61378;
inline constexpr std::uint32_t kIdsTimersLine = 61395;
inline constexpr std::uint32_t kIdsTimersTimer = 61396;
namespace mono_dialog {
inline constexpr int kModeBox = 1352, kMonoPrice = 1353, kStepper = 1354, kTimer = 1356,
                     kTime = 1355, kTimeLabel = 1357;
inline constexpr int kResetTypeBox = 1358, kExternal = 1359, kTimed = 1360;
inline constexpr int kMaxCashBox = 1362, kMaxCash = 1361;
inline constexpr int kEnablingBox = 1364, kUsed = 1365, kNotUsed = 1366;
inline constexpr int kResetLevelBox = 1367, kLow = 1369, kHigh = 1368;
inline constexpr int kStartButtonBox = 1378, kButtonEnabled = 1379, kButtonDisabled = 1380;
inline constexpr int kCountDownBox = 1381, kSeconds = 1382, kMinutesSeconds = 1383;
inline constexpr int kLongTimeBox = 1376, kTimeInMinutes = 1384, kOutputDisabled = 1377,
                     kFiveDigits = 12000;
} // namespace mono_dialog
namespace multi_dialog {
inline constexpr int kModeBox = 1352, kStepper = 1354, kTimer = 1356, kResetTime = 1355,
                     kResetTimeUnit = 1357;
inline constexpr int kResetModeBox = 1353, kMultiLine = 1358, kSingle = 1359;
inline constexpr int kResetLevelBox = 1360, kResetLow = 1361, kResetHigh = 1362;
inline constexpr int kOutputLevelBox = 1363, kOutputLow = 1364, kOutputHigh = 1366;
inline constexpr int kTwoDecimals = 1365;
inline constexpr int kButtonLevelBox = 1367, kButtonLow = 1368, kButtonHigh = 1369;
inline constexpr int kOutputTimerBox = 1370, kResetDriven = 1371, kTimed = 1372;
inline constexpr int kTimersBox = 1373, kTimersGrid = 1374;
} // namespace multi_dialog

} // namespace tolvane

namespace tolvane {

// The black-list page (template 120), its entry dialog (template 124) and its file.
inline constexpr std::uint32_t kIdsBlackListFull = 61284;
inline constexpr std::uint32_t kIdsBlackListEmpty = 61285;
inline constexpr std::uint32_t kIdsSelectSerialFirst = 61305;
inline constexpr std::uint32_t kIdsRowColumn = 61276;
inline constexpr std::uint32_t kIdsSerialIsEndMark = 62160;
inline constexpr std::uint32_t kIdsBlackListBadCount = 62161;
inline constexpr std::uint32_t kIdsBlackListBadSerial = 62162;
inline constexpr std::uint32_t kIdsBlackListLeftOut = 62163;
inline constexpr std::uint32_t kIdsBlackListCannotOpen = 62164;
inline constexpr std::uint32_t kIdsBlackListSaveFailed = 62165;
// Add or Delete found the reader's list other than the one shown: nothing was written.
inline constexpr std::uint32_t kIdsBlackListChanged = 62166;
// %1 serials the reader refused of the %2 sent.
inline constexpr std::uint32_t kIdsBlackListNotWritten = 62167;
// %1 serials the reader's list still holds after Empty List.
inline constexpr std::uint32_t kIdsBlackListRemain = 62168;
// %1 serials whose deletion the reader did not take, of the %2 Delete or Empty sent.
inline constexpr std::uint32_t kIdsBlackListNotDeleted = 62173;
// Empty List could not read the reader's list: it deleted nothing.
inline constexpr std::uint32_t kIdsBlackListNotEmptied = 62174;
// As kIdsBlackListNotWritten and kIdsBlackListNotDeleted, when the list could not be read back
// after them either: one failure, said once (a reader that stopped answering may have carried
// out the request it did not answer).
inline constexpr std::uint32_t kIdsBlackListNotWrittenUnread = 62175;
inline constexpr std::uint32_t kIdsBlackListNotDeletedUnread = 62176;
// Write Whole List ends at the first entry the reader does not take: %1 its entry, %2 its
// serial; as kIdsBlackListNotWrittenUnread when the list could not be read back either; and
// %1 entries after it that were not sent.
inline constexpr std::uint32_t kIdsBlackListEntryNotTaken = 62177;
inline constexpr std::uint32_t kIdsBlackListEntryNotTakenUnread = 62178;
inline constexpr std::uint32_t kIdsBlackListRestNotSent = 62179;

namespace black_list_page {
inline constexpr int kGrid = 1134;
inline constexpr int kAdd = 1135;
inline constexpr int kDelete = 1136;
inline constexpr int kRead = 1137;
inline constexpr int kEmpty = 1138;
inline constexpr int kLoad = 1140;
inline constexpr int kSave = 1141;
inline constexpr int kWrite = 1142;
inline constexpr int kStatus = 1332;
} // namespace black_list_page

inline constexpr std::uint32_t kBlackListEntryTemplate = 124;
namespace black_list_entry {
inline constexpr int kCoordinatesBox = 1136;
inline constexpr int kSerialBox = 1137;
inline constexpr int kRowBox = 1138;
inline constexpr int kRow = 1139;
inline constexpr int kColumnBox = 1140;
inline constexpr int kColumn = 1141;
inline constexpr int kSerial = 1142;
} // namespace black_list_entry

} // namespace tolvane

namespace tolvane {

// The audit page (template 132).
namespace audit_page {
inline constexpr int kPartialBox = 1186;
inline constexpr int kTotalsBox = 1187;
inline constexpr int kDepositBox = 1212;
inline constexpr int kHappyHourBox = 1228;
// Caption and value of each counter row, in the order of the counters.
inline constexpr int kPartialCaption[14] = {1188, 1189, 1190, 1191, 1192, 1148, 1193,
                                            1194, 1195, 1196, 1149, 1197, 1198, 1150};
inline constexpr int kPartialValue[14] = {1151, 1152, 1153, 1154, 1155, 1156, 1157,
                                          1158, 1159, 1160, 1161, 1162, 1163, 1164};
inline constexpr int kTotalsCaption[14] = {1200, 1201, 1202, 1203, 1204, 1166, 1205,
                                           1206, 1207, 1208, 1167, 1209, 1210, 1168};
inline constexpr int kTotalsValue[14] = {1170, 1171, 1172, 1173, 1174, 1175, 1176,
                                         1177, 1178, 1179, 1180, 1181, 1182, 1183};
inline constexpr int kPartialResetCaption = 1199;
inline constexpr int kPartialResetDate = 1165;
inline constexpr int kResetPartial = 1147;
inline constexpr int kTotalsResetCaption = 1211;
inline constexpr int kTotalsResetDate = 1184;
inline constexpr int kResetTotals = 1169;
inline constexpr int kDepositTotalCaption = 1213;
inline constexpr int kDepositKeysCaption = 1214;
inline constexpr int kDepositTotal = 1215;
inline constexpr int kDepositKeys = 1216;
inline constexpr int kDepositResetCaption = 1217;
inline constexpr int kDepositResetDate = 1218;
inline constexpr int kResetDeposit = 1219;
inline constexpr int kPeriod1Caption = 1229;
inline constexpr int kPeriod2Caption = 1230;
inline constexpr int kPeriod1 = 1231;
inline constexpr int kPeriod2 = 1232;
inline constexpr int kHappyHourResetCaption = 1233;
inline constexpr int kHappyHourResetDate = 1234;
inline constexpr int kResetHappyHour = 1235;
inline constexpr int kDetails = 1185;
} // namespace audit_page

} // namespace tolvane

namespace tolvane {

// The detailed accounting window (template 127).
inline constexpr std::uint32_t kAuditDetailTemplate = 127;
inline constexpr std::uint32_t kIdsGridNumber = 61299;
inline constexpr std::uint32_t kIdsDetailGridValue = 61300;
inline constexpr std::uint32_t kIdsGridCount = 61301;
inline constexpr std::uint32_t kIdsGridTotal = 61302;
inline constexpr std::uint32_t kIdsDataMayBeCorrupted = 61374;
// A counter reset the reader did not confirm (the figures shown are read back from it).
inline constexpr std::uint32_t kIdsResetNotConfirmed = 62184;
// A reset the reader confirmed whose figures could not be read back (those shown are older).
inline constexpr std::uint32_t kIdsResetNotReadBack = 62185;
// A reset the reader neither confirmed nor answered the read-back of.
inline constexpr std::uint32_t kIdsResetUnanswered = 62186;
// What a closing window carried out, said as it goes: %1 the command as the user asked for it.
inline constexpr std::uint32_t kIdsChangeCarriedOut = 62190;
namespace audit_detail {
inline constexpr int kCoinGrid = 1270;
inline constexpr int kNoteGrid = 1276;
inline constexpr int kCashGrid = 1290;
inline constexpr int kKeyGrid = 1292;
inline constexpr int kCoinTotal = 1279;
inline constexpr int kNoteTotal = 1280;
inline constexpr int kCashTotal = 1295;
inline constexpr int kKeyTotal = 1296;
inline constexpr int kGrandTotal = 1281;
inline constexpr int kCoinTotalCaption = 1282;
inline constexpr int kNoteTotalCaption = 1283;
inline constexpr int kCashTotalCaption = 1287;
inline constexpr int kKeyTotalCaption = 1288;
inline constexpr int kGrandTotalCaption = 1289;
inline constexpr int kCoinResetDate = 1271;
inline constexpr int kResetCoins = 1272;
inline constexpr int kNoteResetDate = 1277;
inline constexpr int kResetNotes = 1278;
inline constexpr int kProductResetDate = 1268;
inline constexpr int kResetProducts = 1269;
inline constexpr int kProductResetCaption = 1291;
inline constexpr int kEvaDts = 1261;
inline constexpr int kHtml = 1262;
inline constexpr int kIncomeByValuesBox = 1273;
inline constexpr int kCoinBox = 1274;
inline constexpr int kNotesBox = 1275;
inline constexpr int kIncomeByProductsBox = 1284;
inline constexpr int kCashBox = 1285;
inline constexpr int kKeyBox = 1286;
} // namespace audit_detail

// The transponder-key page (template 109).
namespace key_page {
inline constexpr int kSerial = 1014, kOperator = 1024, kLocation = 1015, kMachine = 1022,
                     kCredit = 1026, kBonus = 1027, kCurrency = 1018, kPrivilege = 1019,
                     kBonusDate = 1021, kStatus = 1332;
inline constexpr int kWrite = 1028, kErase = 1029, kReadMdb = 1030, kWriteSerial = 1031,
                     kDumpKey = 1032, kInitConfigKey = 1033;
inline constexpr int kIdentificationBox = 1113, kCurrencyBox = 1103, kCreditBox = 1115,
                     kBonusBox = 1116, kPrivilegeBox = 1114;
inline constexpr int kSerialLabel = 1206, kOperatorLabel = 1207, kLocationLabel = 1208,
                     kMachineLabel = 1209, kBonusDateLabel = 1210;
} // namespace key_page

// The key page's privileges, in the order of the Privilege enumeration.
inline constexpr std::uint32_t kIdsPrivilegeFirst = 62200; // "Recharge Key" ... "Privilege Unknown"
inline constexpr std::uint32_t kIdsKeyWriteError = 61242;
inline constexpr std::uint32_t kIdsKeyMeaningless = 61251;
inline constexpr std::uint32_t kIdsKeyRestoringMeaningless = 61252;
inline constexpr std::uint32_t kIdsKeyEraseWarning = 62223;
inline constexpr std::uint32_t kIdsKeyInitError = 61319;
inline constexpr std::uint32_t kIdsKeyPrivilegeRefused = 61375;
// A credit or bonus is checked against the key's field before anything is written.
inline constexpr std::uint32_t kIdsKeyAmountRange = kIdsEnterNumber;
inline constexpr std::uint32_t kIdsKeyCodeRange = kIdsEnterInteger;
// A key command finds the key it was asked for gone from the reader's field (another key or
// none is there), or back in it but locked: nothing is sent. %1 the key's serial.
inline constexpr std::uint32_t kIdsKeyNotInField = 62225;
inline constexpr std::uint32_t kIdsKeyLockedAgain = 62226;
// A key command finds the reader silent: nothing was written. %1 the key's serial.
inline constexpr std::uint32_t kIdsReaderNoAnswer = 62227;
// The key a write was for left the reader's field part-way (another key or none came): nothing
// more was written, and it may be partly written. %1 the key's serial.
inline constexpr std::uint32_t kIdsKeyLeftDuringWrite = 62228;
// The same when another key then read in the field: it may have been written. %1 the key
// asked for, %2 the other key's serial.
inline constexpr std::uint32_t kIdsKeyOtherMayBeWritten = 62236;
// A write whose every bank went out, but the key in the field, carrying the serial asked for,
// did not read back as written. %1 the key's serial.
inline constexpr std::uint32_t kIdsKeyWriteUnconfirmed = 62237;
// The half that carries the serial read back with another serial, and nothing on the key tells
// whether it is the key asked for with its serial stored wrongly: nothing more was written. %1
// the key asked for, %2 the serial read back.
inline constexpr std::uint32_t kIdsKeySerialReadOther = 62238;

// Configuration keys (the selection dialog is template 131).
inline constexpr std::uint32_t kIdsConfigKeyWarning = 61303;
inline constexpr std::uint32_t kIdsInsertConfigKey = 61307;
inline constexpr std::uint32_t kIdsConfigKeyReadError = 61309;
inline constexpr std::uint32_t kIdsConfigKeyWriteError = 61310;
inline constexpr std::uint32_t kIdsConfigKeyDone = 62224;
// Mended behaviour: a user key with money on it is overwritten only when the user agrees; a
// selection that needs more keys than the builder holds is refused; a cancelled run says how
// many keys were written.
inline constexpr std::uint32_t kIdsConfigKeyOverwriteMoney = 62220;
inline constexpr std::uint32_t kIdsConfigKeyTooMany = 62221;
inline constexpr std::uint32_t kIdsConfigKeyCancelled = 62222;
inline constexpr std::uint32_t kConfigKeyDialogTemplate = 131;
inline constexpr std::uint32_t kIdsRequiredBytes = 116;
inline constexpr std::uint32_t kIdsRequiredKeys = 117;
inline constexpr std::uint32_t kIdsRequiredBlocks = 118;
inline constexpr std::uint32_t kIdsRequiredBlank = 119;
// The selection grids' heads.
inline constexpr std::uint32_t kIdsConfigKeyChannelHead = 62400;
inline constexpr std::uint32_t kIdsConfigKeySelectHead = 62401;

// The filters of the file dialogs, in the form "Description (*.x)|*.x||".
inline constexpr std::uint32_t kIdsModeFilter = 62402;
inline constexpr std::uint32_t kIdsPriceFilter = 62403;
inline constexpr std::uint32_t kIdsValidatorFilter = 62404;
inline constexpr std::uint32_t kIdsSerialFilter = 62405;
inline constexpr std::uint32_t kIdsBlackListFilter = 62406;

} // namespace tolvane
