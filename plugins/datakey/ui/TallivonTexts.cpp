// The built-in English texts of the data-key plug-in.
#include "ui/TallivonTexts.h"

#include "files/RawDump.h"
#include "files/ReportTexts.h"
#include "platform/resource_tables.h"
#include "uikit/resources.h"

namespace tallivon {
namespace {

// Each entry pairs a string id from TallivonTexts.h with its English text. Callers fill %1, %2 and
// %3 with chained QString::arg, for example EnsureFolderExists passes the path into
// kIdsFolderInvalid. Each arg replaces every occurrence of the lowest-numbered marker, so in
// kIdsKeyLeftDuringWrite the second argument fills both %2 places. The entries are not in id
// order, and the dump filter's text comes from files/RawDump.h instead of being written here.
constexpr uikit::StringEntry kStrings[] = {
    {kIdsCaption, "Tallivon"},
    {kIdsPaneType, "Type"},
    {kIdsPaneDate, "Date"},
    {kIdsPaneConnection, "Connection status"},
    {kIdsPortPane, "Tallivon @ COM%1"},
    {kIdsDatePane, "Date: %1/%2/%3"},
    {kIdsPingOk, "Ping: OK"},
    {kIdsPingKo, "Ping: KO!!!"},
    {kIdsGridDate, "Date"},
    {kIdsGridMachineSerial, "Machine Serial"},
    {kIdsGridSerial, "Serial"},
    {kIdsRegistryDefaults, "Failed to load some registry values, default assigned"},
    {kIdsCannotOpenPort, "Cannot Open serial Port"},
    {kIdsNoFirmwareUpdate, "Tallivon firmware cannot be updated!"},
    {kIdsErrorReading, "Error reading from device!"},
    {kIdsNoAuditData, "No audit data available"},
    {kIdsDownloadFailed, "Download Failed!"},
    {kIdsSettingsChanged, "Tallivon settings changed"},
    {kIdsSettingsNotChanged, "Tallivon settings could not be written!"},
    {kIdsSettingsNotConfirmed, "The key did not confirm the Tallivon settings: they may have "
                               "been written all the same."},
    {kIdsEraseQuestion, "Warning, this command will erase ALL audit data collected on the key and "
                        "not saved onto PC. Do you want to continue?"},
    {kIdsEraseFailed, "The audit data were not erased: the key did not confirm the command. "
                      "Check that it is plugged in and try again."},
    {kIdsSelectAudit, "Select and audit report to export"},
    {kIdsEvaGenerated, "EVA-DTS file generated, please remember to erase all audit data before "
                       "collecting more."},
    {kIdsEvaNotWritten, "The EVA-DTS file could not be written:\n\n%1"},
    {kIdsDownloading, "Downloading Audit data, please wait"},
    {kIdsParsing, "Parsing Audit Data, please wait"},
    {kIdsCorruptBlocks, "Corrupted Audit block(s) found, raw data will be saved on disk"},
    {kIdsSaveFileAs, "Save file as..."},
    {kIdsDumpNotWritten, "The raw data could not be written:\n\n%1"},
    {kIdsSelectDirectory, "Select directory"},
    {kIdsSelectDirectoryText, "Please select directory to save files in"},
    {kIdsFolderInvalid, "The folder:\n\n%1\n\nis invalid. Please reenter."},
    {kIdsFolderNotCreated, "The folder:\n\n%1\n\ncan not be created. Please double check."},
    {kIdsFolderMissing,
     "The folder:\n\n%1\n\ndoes not exist. Do you want the folder to be created?"},
    {kIdsReportNotWritten, "The report could not be written:\n\n%1"},
    {kIdsKeyNotAnswering, "The key does not answer: no audit data were read. Check that it "
                          "is plugged in and try again."},
    {kIdsErased, "The audit data on the key have been erased."},
    {kIdsEraseNotConfirmed, "The key did not confirm the erase: the audit data may have been "
                            "erased. Download the audit data to check."},
    {kIdsDumpFilter, kDumpFilter},
    {kIdsOtherKeyNotWritten, "%1 was not carried out: key %2, which you asked for, is not in the "
                             "reader; key %3 is there instead.\nNothing was written to any key."},
    {kIdsOtherKeyNotRead, "%1 was not carried out: key %2, which you asked for, is not in the "
                          "reader; key %3 is there instead.\nNo audit data were read."},
    {kIdsNoKeyNotWritten, "%1 was not carried out: the key does not answer, nothing was written. "
                          "Check that key %2 is plugged in and try again."},
    {kIdsKeyLeftDuringWrite,
     "%1: key %2 left the reader during the command and key %3 is there now.\nKey %2 may have "
     "carried the command out or not; nothing was written to key %3."},
    {kIdsKeyLeftDuringDownload, "%1: key %2 left the reader during the download: no audit data "
                                "are shown. Put it back and try again."},
    {kIdsAuditDataOfKey, "Audit Data of key %1"},
    {kIdsEvaSomeNotWritten, "%1 of the %2 audits were not exported: their EVA-DTS files could "
                            "not be written:\n\n%3\n\nDo not erase the audit data on the key "
                            "before every audit is exported."},
};

// Each entry is (dialog id, control id, caption), and control 0 stands for the dialog's own title.
// The settings and folder dialogs name their buttons by the plain ids 1 and 2, the same values as
// kIdOk and kIdCancel. kPathDialog has no 0 entry, and PathDialog.cpp sets that title from the
// caller's caption.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainDialog, 0, "Tallivon"},
    {kMainDialog, kIdSerialGroup, "Operator / Serial:"},
    {kMainDialog, kIdOperatorGroup, "Operator Code:"},
    {kMainDialog, kIdKeyCodeGroup, "Key Code:"},
    {kMainDialog, kIdWriteSettings, "Write Settings"},
    {kMainDialog, kIdAuditGroup, "Audit Data"},
    {kMainDialog, kIdDownloadAudit, "Download Audit"},
    {kMainDialog, kIdResetKey, "Reset Key"},
    {kMainDialog, kIdExportAudit, "Export Audit"},
    {kMainDialog, kIdExportAll, "Export All"},
    {kMainDialog, kIdAuditGrid, "AuditGrid"},
    {kMainDialog, kIdOk, "OK"},
    {kMainDialog, kIdCancel, "Cancel"},
    {kMainDialog, kIdConfiguration, "Configuration"},
    {kCfgDialog, 0, "Configuration"},
    {kCfgDialog, kIdMaskCodes, "Mask Codes"},
    {kCfgDialog, kIdProductionSupport, "Production support"},
    {kCfgDialog, kIdExtendedEva, "Use Extended EVA DTS file"},
    {kCfgDialog, kIdDownloadGroup, "Deafult directory for EVA-DTS download"},
    {kCfgDialog, kIdBrowse, "..."},
    {kCfgDialog, 1, "OK"},
    {kCfgDialog, 2, "Cancel"},
    {kPathDialog, 1, "OK"},
    {kPathDialog, 2, "Cancel"},
};

// The window's own texts, then the report's.
constexpr auto kAllStrings = uikit::JoinStrings(kStrings, kReportEnglish, kAuditReportEnglish);

// The window's strings, the report strings from files/ReportTexts.h and the dialog captions are
// all combined into one table set at compile time, so no table is built at run time.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kAllStrings, kDialogTexts);

} // namespace

// A function-local static is built on the first call, and C++ makes that first construction
// thread-safe. After that, every window and dialog of the plug-in, including CPathDialog, shares
// this one module.
uikit::CResourceModule& TallivonResources() {
    static uikit::CResourceModule resources(kTables);
    return resources;
}

// Every lookup goes through the shared module, so once a satellite is set its text is returned in
// place of the built-in English one.
QString Text(std::uint32_t id) {
    return TallivonResources().String(id);
}

// QString::toStdString encodes as UTF-8, for callers that work with std::string.
std::string TextUtf8(std::uint32_t id) {
    return Text(id).toStdString();
}

} // namespace tallivon
