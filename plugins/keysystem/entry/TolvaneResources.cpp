// The key-system plug-in's built-in English texts.
#include "entry/TolvaneResources.h"

#include "uikit/resources.h"

namespace tolvane {
namespace {

// Each entry pairs a string-table id with its English text, and a satellite replaces a text by the
// same id. The bare numbers are the same ones that kFwProfile and kContainerMessages in
// FirmwareIds.h hand to the shared firmware engine, and kIdsDecryptFailed equals one of them, so
// an id changed on one side must be changed on the other.
constexpr uikit::StringEntry kStrings[] = {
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

// Each entry is a dialog template id, a control id within it and that control's text. The template
// numbers must be the ones the dialogs are built with: kConfigDialog for the settings dialog, and
// the 126 that kFwProfile also carries for the firmware engine.
constexpr uikit::DialogEntry kDialogTexts[] = {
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

// Both tables are built at compile time from the two arrays, so they exist before any code runs
// and depend on no initialisation order.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

// Returns the built-in tables themselves, not a module, so nothing looked up here goes through a
// satellite.
const PantegraResourceTables& TolvaneResourceTables() {
    return kTables;
}

uikit::CResourceModule& TolvaneResources() {
    // A function-local static is built on the first call, and that construction is thread-safe in
    // C++11. Every later call returns the same object, so all windows, dialogs and messages share
    // one module.
    static uikit::CResourceModule resources(kTables);
    return resources;
}

} // namespace tolvane
