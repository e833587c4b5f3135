// The built-in English texts of the validator plug-in.
#include "ui/ValidatorTexts.h"

#include "model/SorterPageIds.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

constexpr uikit::StringEntry kStrings[] = {
    {kIdsPaneBuild, "QV4-HD @ COM255"},
    {kIdsPaneProduct, "IT/Full/Maintenance"},
    {kIdsPaneFirmware, "FW: MM.mm.bb"},
    {kIdsPaneSerial, "Serial: "},
    {kIdsPaneProgramDate, "Program date: "},
    {kIdsPaneProductionDate, "Production date: "},
    {kIdsErrorConnecting, "Error connecting to device"},
    {kIdsPanePing, "Ping: KO!!"},
    {kIdsMemoryError, "Memory allocation error!"},
    {kIdsError, "Error!"},
    {121, "Status"},
    {122, "Test"},
    {123, "Coins"},
    {124, "Sorting"},
    {125, "Tuning"},
    {126, "Channels"},
    {kIdsErrorExecuting, "Error executing Command"},
    {kIdsReading, "Reading"},
    {kIdsWriting, "Writing"},
    {kIdsWordStatus, "status..."},
    {kIdsWordTest, "test..."},
    {kIdsWordCoins, "coins..."},
    {kIdsWordTuning, "tuning..."},
    {kIdsWordChannels, "channels..."},
    {kIdsWordSorter, "sorter..."},
    {kIdsChangegiver, "Changegiver"},
    // Firmware update: the engine's outcomes, the export's and the container's messages.
    {259, "FW Update Process: error during FW Parser init"},
    {260, "FW Update Process: error during FW lenght parsing"},
    {261, "FW Update Process: cannot test echo"},
    {262, "FW Update Process: error during update"},
    {263, "FW Update Succeeded"},
    {264, "FW Update Process: cannot exit from Bootloader"},
    {265, "FW Update Process: error during finalization"},
    {266, "FW Update Process: cannot start"},
    {267, "FW Update Process: cannot enter bootloader"},
    {kIdsCannotOpenPort, "Cannot open serial port"},
    {kIdsSelectFirmware, "Select FW file"},
    {270, "Cannot open encrypted file"},
    {271, "Wrong crypted file lenght"},
    {272, "Memory allocation error"},
    {273, "Cannot read whole FW file"},
    {kIdsDecryptFailed, "Error decrypting file"},
    {275, "Turn OFF and ON the device in the next 5 seconds, then press OK"},
    {276, "Press OK and WAIT for other messages!"},
};

constexpr uikit::DialogEntry kDialogTexts[] = {
    {kWindowTemplate, 0, "Pantegra"},
    {kWindowTemplate, kIdProgress, "Static"},
    {kWindowTemplate, kIdClone, "Clo&ne"},
    {kWindowTemplate, kIdRead, "&Read"},
    {kWindowTemplate, kIdReset, "Re&set"},
    {kWindowTemplate, kIdWrite, "&Write"},
    {kWindowTemplate, kIdCancel, "&Cancel"},
    {7026, 0, "Updating Firmware, please WAIT"},

    // Sorting page.
    {kSorterTemplate, kIdSorterPathsGroup, "Sorter paths"},
    {kSorterTemplate, kIdSorterOverrideGroup, "Sorter Override"},
    {kSorterTemplate, kIdDefaultSorterPathGroup, "Default sorter path"},
    {kSorterTemplate, kIdCustomSorterGroup, "Custom Sorter"},
};

constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

const PantegraResourceTables& ValidatorResourceTables() {
    return kTables;
}

uikit::CResourceModule& ValidatorResources() {
    static uikit::CResourceModule resources(kTables);
    return resources;
}

QString Text(std::uint32_t id) {
    return ValidatorResources().String(id);
}

} // namespace qv4hd
