// The texts of the data-key plug-in: the built-in (English) tables that a satellite of the
// plug-in replaces, and the look-ups the windows use.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

namespace uikit {
class CResourceModule;
}

namespace tallivon {

// The window's template (dialog 138) and its controls.
inline constexpr std::uint32_t kMainDialog = 138;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdWriteSettings = 3;
inline constexpr int kIdConfiguration = 4;
inline constexpr int kIdProgress = 1332;
inline constexpr int kIdSerialGroup = 1340;
inline constexpr int kIdSerial = 1341;
inline constexpr int kIdOperatorGroup = 1342;
inline constexpr int kIdOperatorCode = 1343;
inline constexpr int kIdKeyCodeGroup = 1344;
inline constexpr int kIdKeyCode = 1345;
inline constexpr int kIdAuditGroup = 1346;
inline constexpr int kIdDownloadAudit = 1347;
inline constexpr int kIdResetKey = 1348;
inline constexpr int kIdExportAudit = 1349;
inline constexpr int kIdExportAll = 1350;
inline constexpr int kIdAuditGrid = 1351;

// The settings dialog (13000) and its controls.
inline constexpr std::uint32_t kCfgDialog = 13000;
inline constexpr int kIdMaskCodes = 13000;
inline constexpr int kIdProductionSupport = 13001;
inline constexpr int kIdExtendedEva = 13002;
inline constexpr int kIdDownloadGroup = 13003;
inline constexpr int kIdDownloadPath = 13004;
inline constexpr int kIdBrowse = 13006;

// The folder dialog (13100): its buttons.
inline constexpr std::uint32_t kPathDialog = 13100;

// Strings.
inline constexpr std::uint32_t kIdsCaption = 61327;
inline constexpr std::uint32_t kIdsPaneType = 61500;
inline constexpr std::uint32_t kIdsPaneDate = 61501;
inline constexpr std::uint32_t kIdsPaneConnection = 61502;
inline constexpr std::uint32_t kIdsPortPane = 61503;
inline constexpr std::uint32_t kIdsDatePane = 61504;
inline constexpr std::uint32_t kIdsPingOk = 61505;
inline constexpr std::uint32_t kIdsPingKo = 61506;
inline constexpr std::uint32_t kIdsGridDate = 61507;
inline constexpr std::uint32_t kIdsGridMachineSerial = 61508;
inline constexpr std::uint32_t kIdsGridSerial = 61509;
inline constexpr std::uint32_t kIdsRegistryDefaults = 61510;
inline constexpr std::uint32_t kIdsCannotOpenPort = 61511;
inline constexpr std::uint32_t kIdsNoFirmwareUpdate = 61512;
inline constexpr std::uint32_t kIdsErrorReading = 61513;
inline constexpr std::uint32_t kIdsNoAuditData = 61514;
inline constexpr std::uint32_t kIdsDownloadFailed = 61515;
inline constexpr std::uint32_t kIdsSettingsChanged = 61516;
inline constexpr std::uint32_t kIdsSettingsNotChanged = 61517;
inline constexpr std::uint32_t kIdsEraseQuestion = 61518;
inline constexpr std::uint32_t kIdsEraseFailed = 61519;
inline constexpr std::uint32_t kIdsSelectAudit = 61520;
inline constexpr std::uint32_t kIdsEvaGenerated = 61521;
inline constexpr std::uint32_t kIdsEvaNotWritten = 61522;
inline constexpr std::uint32_t kIdsDownloading = 61523;
inline constexpr std::uint32_t kIdsParsing = 61524;
inline constexpr std::uint32_t kIdsCorruptBlocks = 61525;
inline constexpr std::uint32_t kIdsSaveFileAs = 61526;
inline constexpr std::uint32_t kIdsDumpNotWritten = 61527;
inline constexpr std::uint32_t kIdsSelectDirectory = 61528;
inline constexpr std::uint32_t kIdsSelectDirectoryText = 61529;
inline constexpr std::uint32_t kIdsFolderInvalid = 61530;
inline constexpr std::uint32_t kIdsFolderNotCreated = 61531;
inline constexpr std::uint32_t kIdsFolderMissing = 61532;
inline constexpr std::uint32_t kIdsReportNotWritten = 61533;
inline constexpr std::uint32_t kIdsKeyNotAnswering = 61534;
inline constexpr std::uint32_t kIdsErased = 61535;
// Reset Key sent and not confirmed: the key may have erased or not.
inline constexpr std::uint32_t kIdsEraseNotConfirmed = 61539;
// Write Settings sent and not confirmed: the key may hold them or not.
inline constexpr std::uint32_t kIdsSettingsNotConfirmed = 61538;
inline constexpr std::uint32_t kIdsDumpFilter = 61540;
// A command asked for one key (by serial number) that found another in the reader, or none,
// before it sent anything; one that found another before it sent its frame again.
inline constexpr std::uint32_t kIdsOtherKeyNotWritten = 61541;
inline constexpr std::uint32_t kIdsOtherKeyNotRead = 61542;
inline constexpr std::uint32_t kIdsNoKeyNotWritten = 61543;
inline constexpr std::uint32_t kIdsKeyLeftDuringWrite = 61544;
inline constexpr std::uint32_t kIdsKeyLeftDuringDownload = 61545;
// The audit group's caption once a download has shown a key's audits.
inline constexpr std::uint32_t kIdsAuditDataOfKey = 61546;
// Export All with files it could not write: how many of how many, and each file with why.
inline constexpr std::uint32_t kIdsEvaSomeNotWritten = 61547;

// The plug-in's texts: the built-in tables, answered first by a satellite once one is set.
uikit::CResourceModule& TallivonResources();

// String `id` of the plug-in's texts, the report's labels among them.
QString Text(std::uint32_t id);
std::string TextUtf8(std::uint32_t id);

} // namespace tallivon
