// The change-giver plug-in's texts as plain data: message and label ids with their built-in
// English texts. The windows expose the same table through the plug-in's resource module, so
// that a satellite can replace it; code below the windows only names ids.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/resource_tables.h"

namespace cambiora {

// Configuration-image file operations.
inline constexpr std::uint32_t kIdsAskCreateFile = 301;
inline constexpr std::uint32_t kIdsFileLengthWrong = 302;
inline constexpr std::uint32_t kIdsAskFileCorrupted = 303;
inline constexpr std::uint32_t kIdsCannotAccessFile = 304;
inline constexpr std::uint32_t kIdsSavedConfiguration = 305;
inline constexpr std::uint32_t kIdsErrorSavingConfiguration = 306;
inline constexpr std::uint32_t kIdsErrorOpeningFile = 307;
inline constexpr std::uint32_t kIdsErrorReadingFile = 308;
// A write the disk had no room for: the file as it was, or possibly half written.
inline constexpr std::uint32_t kIdsDiskFull = 370;
inline constexpr std::uint32_t kIdsDiskFullFileDamaged = 371;

// The change-giver window: status-bar indicators and panes, tabs, questions and messages.
inline constexpr std::uint32_t kIdsIndicatorDevice = 110;
inline constexpr std::uint32_t kIdsIndicatorSerial = 111;
inline constexpr std::uint32_t kIdsIndicatorFirmware = 112;
inline constexpr std::uint32_t kIdsIndicatorPath = 113;
inline constexpr std::uint32_t kIdsFirmwareWord = 114;
inline constexpr std::uint32_t kIdsTabStatus = 115; // the six tabs: 115 to 120 in tab order
// The pages: grid heads and the token types.
inline constexpr std::uint32_t kIdsHeadToken = 126;
inline constexpr std::uint32_t kIdsHeadType = 127;
inline constexpr std::uint32_t kIdsHeadLine = 128;
inline constexpr std::uint32_t kIdsHeadValue = 129;
inline constexpr std::uint32_t kIdsTokenVend = 130;
inline constexpr std::uint32_t kIdsTokenValue = 131;
inline constexpr std::uint32_t kIdsTokenFalse = 132;
inline constexpr std::uint32_t kIdsHeadNote = 139;
inline constexpr std::uint32_t kIdsHeadEnable = 140;
inline constexpr std::uint32_t kIdsHeadCoin = 141;
inline constexpr std::uint32_t kIdsHeadMaxLevel = 142;
inline constexpr std::uint32_t kIdsHeadChange = 143;
inline constexpr std::uint32_t kIdsHeadTube = 144;
inline constexpr std::uint32_t kIdsHeadCashbox = 145;
inline constexpr std::uint32_t kIdsHeadMaxUserLevel = 146;
inline constexpr std::uint32_t kIdsHeadMinLevel = 148;
inline constexpr std::uint32_t kIdsHeadActualLevel = 149;
inline constexpr std::uint32_t kIdsHeadChargeLevel = 150;
inline constexpr std::uint32_t kIdsHeadNumber = 151;
inline constexpr std::uint32_t kIdsHeadCash = 152;
inline constexpr std::uint32_t kIdsHeadCashless = 153;
inline constexpr std::uint32_t kIdsTokenNone = 155;
inline constexpr std::uint32_t kIdsJanuary = 261; // the months: 261 to 272
inline constexpr std::uint32_t kIdsChangeGiverOnFile = 14002;
inline constexpr std::uint32_t kIdsConfigurationFile = 14003;
inline constexpr std::uint32_t kIdsSerialWord = 14004;
// The window on a file (after "Save as..." or opened on one) and the device away.
inline constexpr std::uint32_t kIdsCaptionOnFile = 14005;
inline constexpr std::uint32_t kIdsWriteToFile = 14006;
inline constexpr std::uint32_t kIdsReadFromFile = 14007;
inline constexpr std::uint32_t kIdsSavedConfigurationTo = 14008;
inline constexpr std::uint32_t kIdsCaptionDeviceMissing = 14009;
// "Save as..." onto the file another window shows (%1 the chosen path).
inline constexpr std::uint32_t kIdsFileShownByAnotherWindow = 14010;
inline constexpr std::uint32_t kIdsCannotRegisterNotifications = 309;
inline constexpr std::uint32_t kIdsAskModifyConnectedDevice = 310;
inline constexpr std::uint32_t kIdsAskChangesLost = 311;
inline constexpr std::uint32_t kIdsAskChangesReplaced = 312;
inline constexpr std::uint32_t kIdsDeviceReconnected = 313;
inline constexpr std::uint32_t kIdsOtherDeviceReconnected = 314;
inline constexpr std::uint32_t kIdsDeviceRemoved = 315;
inline constexpr std::uint32_t kIdsImageFileFilter = 316;
inline constexpr std::uint32_t kIdsAuditFileFilter = 317;
// The device's disk is plugged in but could not be mounted: the message (%1 label, %2 device,
// %3 why) and the reasons.
inline constexpr std::uint32_t kIdsDiskNotMounted = 318;
inline constexpr std::uint32_t kIdsMountNoBus = 319;
inline constexpr std::uint32_t kIdsMountNoService = 320;
inline constexpr std::uint32_t kIdsMountNotAuthorized = 321;
inline constexpr std::uint32_t kIdsMountFailed = 322;
// The device's file came back to a window with unsaved changes: %1 what came back (the
// reconnection message), and whether to read it, losing the changes.
inline constexpr std::uint32_t kIdsArrivalAskChangesLost = 323;
// A write onto a file that holds another device's configuration (%1 the serial in it, %2 the
// window's device's, %3 the file), and the word for a serial the file is too short to hold.
inline constexpr std::uint32_t kIdsAskWriteOtherDevice = 324;
inline constexpr std::uint32_t kIdsSerialUnknown = 325;
// The drop-down lists of the pages, each in the order of its values.
inline constexpr std::uint32_t kIdsPriceModeFirst = 330;  // "VMC", "Price Holding", "Serial"
inline constexpr std::uint32_t kIdsVendModeFirst = 333;   // "Single", "Multi", "Multi Time"
inline constexpr std::uint32_t kIdsReaderTypeFirst = 336; // "Parallel", "MDB", "ccTalk"

// Audit report: messages.
inline constexpr std::uint32_t kIdsAuditCannotAccessFile = 160;
inline constexpr std::uint32_t kIdsAuditCorrupted = 161;
inline constexpr std::uint32_t kIdsCannotReadTemplate = 162;
inline constexpr std::uint32_t kIdsCannotExtractIds = 163;
inline constexpr std::uint32_t kIdsErrorSavingReport = 164;
// Audit report: what the report writes itself, and the language it declares.
inline constexpr std::uint32_t kIdsEventUnknown = 340;
inline constexpr std::uint32_t kIdsNotAvailable = 341;
inline constexpr std::uint32_t kIdsReportTitle = 342;
inline constexpr std::uint32_t kIdsReportLanguage = 343;
// The texts of the file-error causes 0 to 14, then the one for any other cause.
inline constexpr std::uint32_t kIdsFileCauseFirst = 350;
inline constexpr std::uint32_t kIdsFileCauseUnknown = 365;

// One entry of the text table, in the layout of a satellite's string table.
using TextEntry = PantegraStringEntry;

// The built-in table, sorted by id.
std::span<const TextEntry> BuiltInTexts();

// The built-in text of `id`; empty when the table has none.
std::string_view BuiltInText(std::uint32_t id);

// Answers a text id with the text to use (empty when there is none); the windows pass their
// resource module's look-up, so that a satellite's texts reach the report.
using TextLookup = std::function<std::string(std::uint32_t)>;
TextLookup BuiltInLookup();

} // namespace cambiora
