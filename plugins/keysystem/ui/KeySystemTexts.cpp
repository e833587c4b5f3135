// The built-in English texts of the key-system window and its reader page.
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
};

constexpr uikit::DialogEntry kDialogTexts[] = {
    {kWindowTemplate, 0, "Tolvane New"},
    {kWindowTemplate, kWindowCancel, "Cancel"},
    {kWindowTemplate, kWindowConfiguration, "Configuration"},
    {kReaderPageTemplate, kReaderWriteAll, "Write M / P / V"},
    {kReaderPageTemplate, kReaderFirmwareUpdate, "Firmware Update"},
    {kReaderPageTemplate, kReaderSynchTime, "Synch Time"},
    {kReaderPageTemplate, kReaderInitDevice, "Init Device"},
};

constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

const PantegraResourceTables& WindowResourceTables() {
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
