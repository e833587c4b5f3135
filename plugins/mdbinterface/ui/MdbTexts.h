// The texts of the MDB-interface plug-in: the built-in (English) tables that a satellite of
// the plug-in replaces, and the look-ups the window uses.
#pragma once

#include <cstdint>

#include <QString>

namespace uikit {
class CResourceModule;
}

namespace tq3mdb {

// The window's template and its controls.
inline constexpr std::uint32_t kMainDialog = 17002;
inline constexpr int kIdSerialGroup = 17002;
inline constexpr int kIdSerial = 17003;
inline constexpr int kIdCurrencyGroup = 17004;
inline constexpr int kIdCurrency = 17005;
inline constexpr int kIdModeGroup = 17006;
inline constexpr int kIdParallel = 17007;
inline constexpr int kIdBinary = 17008;
inline constexpr int kIdBaseGroup = 17009;
inline constexpr int kIdBaseValue = 17010;
inline constexpr int kIdGrid = 17011;
inline constexpr int kIdCoinGroup = 17015;
inline constexpr int kIdCurrencyHint = 17018;
inline constexpr int kIdWrite = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdReRead = 3;
inline constexpr int kIdDefaults = 4;
inline constexpr int kIdLoad = 5;
inline constexpr int kIdSave = 6;

// Strings.
inline constexpr std::uint32_t kIdsError = 17007;
inline constexpr std::uint32_t kIdsPaneDevice = 17010;
inline constexpr std::uint32_t kIdsPaneRevision = 17011;
inline constexpr std::uint32_t kIdsPaneBlank = 17012;
inline constexpr std::uint32_t kIdsPanePing = 17013;
inline constexpr std::uint32_t kIdsCoin = 17015;
inline constexpr std::uint32_t kIdsValue = 17016;
inline constexpr std::uint32_t kIdsErrorConnecting = 17100;
inline constexpr std::uint32_t kIdsBaseValueIncorrect = 17101;
inline constexpr std::uint32_t kIdsCurrencyIncorrect = 17102;
inline constexpr std::uint32_t kIdsErrorWriting = 17103;
inline constexpr std::uint32_t kIdsErrorReading = 17104;
inline constexpr std::uint32_t kIdsErrorCreatingFile = 17105;
inline constexpr std::uint32_t kIdsErrorOpeningFile = 17106;
inline constexpr std::uint32_t kIdsErrorReadingFile = 17107;
inline constexpr std::uint32_t kIdsNoFirmwareUpdate = 17108;
inline constexpr std::uint32_t kIdsPingOk = 17110;
inline constexpr std::uint32_t kIdsPingKo = 17111;
inline constexpr std::uint32_t kIdsRevision = 17112;
inline constexpr std::uint32_t kIdsCaption = 17113;
inline constexpr std::uint32_t kIdsBlockOutOfRange = 17114;
inline constexpr std::uint32_t kIdsBlockNotWritable = 17115;
inline constexpr std::uint32_t kIdsRangeMode = 17116;
inline constexpr std::uint32_t kIdsRangeBase = 17117;
inline constexpr std::uint32_t kIdsRangeCoin = 17118;
inline constexpr std::uint32_t kIdsCoinValueTooLarge = 17119;
inline constexpr std::uint32_t kIdsRangeDecimals = 17120;
// Write or Save when the base value does not hold coin values whole: %1 the base value, %2 the
// coins (kIdsCoinValueChanged lines, the first few named), %3 kIdsWriteChanged or
// kIdsSaveChanged.
inline constexpr std::uint32_t kIdsCoinValuesChange = 17121;
// %1 the coin, %2 its value as shown, %3 the value written.
inline constexpr std::uint32_t kIdsCoinValueChanged = 17122;
inline constexpr std::uint32_t kIdsWriteChanged = 17123;
inline constexpr std::uint32_t kIdsSaveChanged = 17124;
// Yes to that question when the page changed while it was open: nothing was written or saved.
inline constexpr std::uint32_t kIdsNotWrittenPageChanged = 17125;
inline constexpr std::uint32_t kIdsNotSavedPageChanged = 17126;
// A write that ended as the window went: the interface took it.
inline constexpr std::uint32_t kIdsConfigurationWritten = 17127;
// The filter of the .tq3 file dialogs.
inline constexpr std::uint32_t kIdsFileFilter = 17130;

// The hex edit's context menu (menu 17200) and its commands.
inline constexpr std::uint32_t kHexMenu = 17200;
inline constexpr int kCmdUndo = 199;
inline constexpr int kCmdCut = 768;
inline constexpr int kCmdCopy = 769;
inline constexpr int kCmdPaste = 770;
inline constexpr int kCmdDelete = 771;
inline constexpr int kCmdSelectAll = 0x0B00;
inline constexpr int kCmdConvert = 0x0B01;

// The plug-in's texts: the built-in tables, answered first by a satellite once one is set.
uikit::CResourceModule& MdbResources();

// String `id` of the plug-in's texts.
QString Text(std::uint32_t id);

} // namespace tq3mdb
