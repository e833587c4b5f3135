// The built-in English texts of the key-system plug-in: its window, pages, dialogs and messages.
#include "ui/KeySystemTexts.h"

#include "uikit/resources.h"

namespace tolvane {
namespace {

constexpr uikit::StringEntry kStrings[] = {
    {kIdsInitDeviceWarning, "WARNING: this operation will ERASE your device. Are you sure ?"},
    {kIdsErrorReadingDevice, "Error reading from device!"},
    {kIdsPleaseWait, "Please wait..."},
    {kIdsCaptionModBus, "Tolvane New"},
    {kIdsCaptionLegacy, "Tolvane+"},
    {kIdsTypeModBus, "Tolvane-NEW @ COM%d"},
    {kIdsTypeLegacy, "Tolvane+ @ COM%d"},
    {kIdsFirmwarePrefix, "FW: "},
    {kIdsFirmwareNumber, "FW: %d"},
    {kIdsReleaseDate, "Date: %d/%d/%d"},
    {kIdsBugfixPrefix, "Bugfix: "},
    {kIdsBugfixNumber, "Bugfix: %d"},
    {kIdsPingOk, "Ping: OK"},
    {kIdsPingKo, "Ping: KO!!!"},
    {kIdsPaneType, "Type"},
    {kIdsPaneMode, "Mode"},
    {kIdsPaneFirmware, "Firmware"},
    {kIdsPaneReleaseDate, "Release Date"},
    {kIdsPaneHardware, "Hardware"},
    {kIdsPaneConnection, "Connection status"},
    {kIdsModeExecutive, "Executive"},
    {kIdsModeExecutive10, "Executive - 10 Prices"},
    {kIdsModeExecutive120, "Executive - 120 prices"},
    {kIdsModeMdb, "MDB"},
    {kIdsModeParallel, "Parallel"},
    {kIdsModeOrvanta, "Orvanta"},
    {kIdsModeParallelMono, "Parallel - Mono Price"},
    {kIdsModeParallelMulti, "Parallel - MULTI Price"},
    {kIdsModeUnknown, "Unknown!"},
    {kIdsTabKey, "Transponder Key"},
    {kIdsTabReader, "Reader"},
    {kIdsTabMode, "Mode"},
    {kIdsTabPrice, "Price"},
    {kIdsTabBlackList, "Black List"},
    {kIdsTabValidators, "Validators"},
    {kIdsTabAudit, "Audit"},
    {kIdsModeFileFailed, "Loading of Mode settings failed!"},
    {kIdsPriceFileFailed, "Loading of Price settings failed!"},
    {kIdsValidatorFileFailed, "Loading of Validator settings failed!"},
    {kIdsInitNotComplete, "Initialization not complete!"},
    // The plug-in entry: starting a window and the firmware update.
    {kIdsConnectionBusy, "Connection Busy"},
    {kIdsCannotOpenPort, "Cannot Open serial Port"},
    {kIdsRegistryDefaults, "Failed to load some registry values, default assigned"},
    {kIdsRegistrySaveFailed, "Failed to save some registry values"},
    // Firmware update: the container, the engine's outcomes and the progress dialog.
    {kIdsDecryptFailed, "Error decrypting firmware file!"},
    {61260, "Cannot open cryted firmware file!"},
    {61261, "Wrong crypted file length!"},
    {61262, "Memory allocation error!"},
    {61263, "Cannot read the whole crypted firmware file!"},
    {61264, "Firmware Update Successful!"},
    {61267, "Cannot enter bootloader mode"},
    {61268, "Cannot start Firmware Update"},
    {61269, "Error during Firmware update!"},
    {61270, "Error finishing firmware update!"},
    {61272, "Error while initializing firmware parser!"},
    {61273, "Error while parsing firmware for length"},
    {61274, "Turn OFF and ON the device in the next 5 seconds, then press OK"},
    {61275, "Cannot exit from bootloader"},
    {61290, "Press OK and WAIT for other messages!"},
    {kIdsSelectFileToLoad, "Select file to load"},
    {kIdsSelectFirmware, "Select Firmware file"},
    {61422, "Cannot test echo for bootloading"},
};

constexpr uikit::DialogEntry kDialogTexts[] = {
    {kWindowTemplate, 0, "Tolvane New"},
    {kWindowTemplate, kWindowCancel, "Cancel"},
    {kWindowTemplate, kWindowConfiguration, "Configuration"},
    {kReaderPageTemplate, kReaderWriteAll, "Write M / P / V"},
    {kReaderPageTemplate, kReaderFirmwareUpdate, "Firmware Update"},
    {kReaderPageTemplate, kReaderSynchTime, "Synch Time"},
    {kReaderPageTemplate, kReaderInitDevice, "Init Device"},
    // The firmware progress dialog (template 126).
    {126, 0, "Updating Firmware, please WAIT"},
    // The settings dialog.
    {kConfigDialog, 0, "Configuration"},
    {kConfigDialog, 1, "OK"},
    {kConfigDialog, 2, "Cancel"},
    {kConfigDialog, kIdMaskCodes, "Mask Transponder Codes"},
    {kConfigDialog, kIdExtendedEva, "Use Extended EVA DTS file"},
    {kConfigDialog, kIdMassProductionGroup, "Mass Production Support"},
    {kConfigDialog, kIdMassProduction, "Activate Mass Production Support"},
    {kConfigDialog, kIdModeFileGroup, "Default Mode file"},
    {kConfigDialog, kIdPriceFileGroup, "Default Price file"},
    {kConfigDialog, kIdValidatorFileGroup, "Default Validator file"},
    {kConfigDialog, kIdBrowseModeFile, "..."},
    {kConfigDialog, kIdBrowsePriceFile, "..."},
    {kConfigDialog, kIdBrowseValidatorFile, "..."},
    {kConfigDialog, kIdDeviceNumbersGroup, "Device Serial Numbers Management"},
    {kConfigDialog, kIdSeparateDeviceNumbers,
     "Load From separate file and auto increment when loading Mode settings"},
    {kConfigDialog, kIdBrowseDeviceNumbers, "..."},
    {kConfigDialog, kIdKeyNumbersGroup, "Key Serial Numbers Management"},
    {kConfigDialog, kIdSeparateKeyNumbers,
     "Load From file and auto increment when pressing \"Write Serial\" button"},
    {kConfigDialog, kIdBrowseKeyNumbers, "..."},
    {kConfigDialog, kIdLimitRechargeKey, "Limit the amount of a recharge key"},
    {kConfigDialog, kIdIgnore120Prices, "Ignore 120 prices"},
};

constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

const PantegraResourceTables& KeySystemResourceTables() {
    return kTables;
}

uikit::CResourceModule& KeySystemResources() {
    static uikit::CResourceModule resources(kTables);
    return resources;
}

QString Text(std::uint32_t id) {
    return KeySystemResources().String(id);
}

QString FormatNumbers(const QString& format, std::initializer_list<long long> numbers) {
    QString out;
    auto next = numbers.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd' &&
            next != numbers.end()) {
            out += QString::number(*next++);
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

} // namespace tolvane
