// The built-in English texts of the key-system plug-in: its window, pages, dialogs and messages.
#include "ui/KeySystemTexts.h"

#include "uikit/resources.h"

namespace tolvane {
namespace {

// Pairs each string id with its built-in English text; the id is the key that Text later looks up,
// some as named constants and some as bare numbers. Texts come in two placeholder styles that suit
// different fillers: "%d" texts are meant for FormatNumbers below, which fills them left to right,
// while "%1"/"%2" texts are filled with QString::arg, as the configuration-key messages are when
// the page adds the written and total key counts or a key serial. A text with no placeholder is
// shown as it stands.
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
    // The mode page, its dialogs and the mode settings file.
    {kIdsModeNameMdb, "MDB"},
    {kIdsModeNameExecutive, "Executive"},
    {kIdsModeNameParallel, "Parallel"},
    {kIdsModeNameUnknown, "Unknown!"},
    {kIdsModeNameParallelMulti, "Parallel - MULTI Price"},
    {kIdsModeNameParallelMono, "Parallel - Mono Price"},
    {kIdsModeNameOrvanta, "Orvanta"},
    {kIdsCurrencyFileMissing, "Currency File not found or damaged!"},
    {kIdsSaveFileAs, "Save file as..."},
    {kIdsIsoCodeWarning, "Warning! Change this value only if you REALLY know what you're doing!"},
    {kIdsIncompatibleModeFile, "Incompatible Mode File (Old/New devices)"},
    {kIdsElementMissing, "Warning! Some element is missing in the configuration file, "
                         "re-generate it with the current version of Pantegra."},
    {kIdsOtherModeFile,
     "Warning: you are loading a configuration file for a different Tolvane type (e.g. MDB file "
     "for Executive device or vice versa).\nThis could cause problems!"},
    {kIdsMaxCashCashless, "Max Cash / Cashelss :"},
    {kIdsMaxRecharge, "Max Recharge :"},
    {kIdsChangeCodesWarning,
     "WARNING: this function is potentially dangerous. Please ensure that the \"Old Codes\" in "
     "the \"Backup/Restore Codes\" windows are not left to 0 unless you REALLY know what you're "
     "doing and want to do so.\nContinue ?"},
    {61408, "Italian"},
    {61409, "English"},
    {61410, "French"},
    {61411, "Spanish"},
    {61412, "German"},
    {kIdsParallelSettings, "Parallel Settings"},
    {kIdsOrvantaSettings, "Orvanta Settings"},
    {kIdsSetTo65535, "Warning: this value will be set to 65535 (Max)"},
    {kIdsSetTo255, "Warning: this value will be set to 255 (Max)"},
    {kIdsEnterInteger, "Enter an integer between %1 and %2."},
    {kIdsEnterNumber, "Enter a number between %1 and %2."},
    {kIdsModeFileSaveFailed, "The mode file could not be saved:\n%1"},
};

// Each entry is a dialog template, a control id within it and that control's text, so the same
// words can appear under several templates ("OK", "Cancel", "Low", "High") without clashing.
// Control ids 0, 1 and 2 are paired with a heading, "OK" and "Cancel" in the dialogs that list
// them. The eight input boxes take their ids from parallel arrays indexed 0 to 7, so input i's
// box, low and high choices sit at index i of kInputBox, kLow and kHigh, and the text for input i
// reads "Input i+1".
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
    // The mode page.
    {kModePageTemplate, mode_page::kIdentificationBox, "Identification:"},
    {kModePageTemplate, mode_page::kSerialLabel, "Serial : "},
    {kModePageTemplate, mode_page::kOperatorLabel, "Operator Code : "},
    {kModePageTemplate, mode_page::kLocationLabel, "Location Code : "},
    {kModePageTemplate, mode_page::kMachineLabel, "Machine Code : "},
    {kModePageTemplate, mode_page::kMachineSerialLabel, "Machine Serial : "},
    {kModePageTemplate, mode_page::kCodesChangeBox, "Codes change"},
    {kModePageTemplate, mode_page::kChangeCodes, "Change Codes"},
    {kModePageTemplate, mode_page::kBackupRestore, "Backup/Restore Codes"},
    {kModePageTemplate, mode_page::kModeBox, "Mode of operation:"},
    {kModePageTemplate, mode_page::kExecutive, "Executive"},
    {kModePageTemplate, mode_page::kMdb, "MDB"},
    {kModePageTemplate, mode_page::kOrvanta, "Orvanta"},
    {kModePageTemplate, mode_page::kParallelMono, "Parallel Monoprice"},
    {kModePageTemplate, mode_page::kParallelMulti, "Parallel Multiprice"},
    {kModePageTemplate, mode_page::kCurrencyBox, "Currency:"},
    {kModePageTemplate, mode_page::kMaxRechargeBox, "Max Recharge:"},
    {kModePageTemplate, mode_page::kBaseValueBox, "Base Value:"},
    {kModePageTemplate, mode_page::kRechargeUnitBox, "Recharge Unit:"},
    {kModePageTemplate, mode_page::kIsoBox, "ISO Currency Code:"},
    {kModePageTemplate, mode_page::kVendingBox, "Vending mode:"},
    {kModePageTemplate, mode_page::kSingle, "Single"},
    {kModePageTemplate, mode_page::kMultiple, "Multiple"},
    {kModePageTemplate, mode_page::kMultipleTime, "Multiple -Time"},
    {kModePageTemplate, mode_page::kTimeBox, "Time (s):"},
    {kModePageTemplate, mode_page::kFailureBox, "Vending failure:"},
    {kModePageTemplate, mode_page::kKeepCredit, "Keep Credit"},
    {kModePageTemplate, mode_page::kFailure, "Failure"},
    {kModePageTemplate, mode_page::kKeysBox, "Enabled Keys"},
    {kModePageTemplate, mode_page::kKeyConfiguration, "Configuration Key"},
    {kModePageTemplate, mode_page::kKeyRecharge, "Recharge Key"},
    {kModePageTemplate, mode_page::kKeyDiscount, "Discount Key"},
    {kModePageTemplate, mode_page::kKeyVip, "Discount VIP Key"},
    {kModePageTemplate, mode_page::kKeyFree, "Free Key"},
    {kModePageTemplate, mode_page::kKeyBonus, "Bonus"},
    {kModePageTemplate, mode_page::kKeyMaintenance, "Maintenance Key"},
    {kModePageTemplate, mode_page::kMdbTimeoutBox, "MDB Timeout (s):"},
    {kModePageTemplate, mode_page::kPriceBox, "Price mng. mode:"},
    {kModePageTemplate, mode_page::kPriceExecutive, "Executive (MVC)"},
    {kModePageTemplate, mode_page::kPriceSerial, "Serial Std (dubbed)"},
    {kModePageTemplate, mode_page::kPriceHolding, "Holding (Tolvane)"},
    {kModePageTemplate, mode_page::kPriceErrorBox, "Price error:"},
    {kModePageTemplate, mode_page::kRefuseVending, "Refuse vending"},
    {kModePageTemplate, mode_page::kUseLastPrice, "Use last price"},
    {kModePageTemplate, mode_page::kBailBox, "Bail / Pre-Charge : "},
    {kModePageTemplate, mode_page::kBailEnable, "Enable"},
    {kModePageTemplate, mode_page::kBail, "Bail"},
    {kModePageTemplate, mode_page::kPreCharge, "Pre-Charge"},
    {kModePageTemplate, mode_page::kBailValueBox, "Value:"},
    {kModePageTemplate, mode_page::kGorlundBox, "Gorlund"},
    {kModePageTemplate, mode_page::kGorlund, "Gorlund Compatible"},
    {kModePageTemplate, mode_page::kMdbAddressBox, "MDB Address:"},
    {kModePageTemplate, mode_page::kSignalEmptyKey, "Signal Empty Key"},
    {kModePageTemplate, mode_page::kChangeCurrency, "Change Currency"},
    {kModePageTemplate, mode_page::kParallelSettings, "Parallel Settings"},
    {kModePageTemplate, mode_page::kSave, "Save"},
    {kModePageTemplate, mode_page::kLoad, "Load"},
    // The change-currency dialog.
    {kChangeCurrencyTemplate, 0, "Change Currency"},
    {kChangeCurrencyTemplate, 1, "OK"},
    {kChangeCurrencyTemplate, 2, "Cancel"},
    {kChangeCurrencyTemplate, currency_dialog::kNewBox, "NEW Currency"},
    {kChangeCurrencyTemplate, currency_dialog::kNewCurrencyLabel, "Currency:"},
    {kChangeCurrencyTemplate, currency_dialog::kNewDecimalsLabel, "Decimals:"},
    {kChangeCurrencyTemplate, currency_dialog::kOldBox, "OLD Currency to convert:"},
    {kChangeCurrencyTemplate, currency_dialog::kOldCurrencyLabel, "Currency:"},
    {kChangeCurrencyTemplate, currency_dialog::kOldDecimalsLabel, "Decimals:"},
    {kChangeCurrencyTemplate, currency_dialog::kFactorBox, "Conversion factor (New to Old)"},
    {kChangeCurrencyTemplate, currency_dialog::kExponentLabel, "* 10 ^ -"},
    {kChangeCurrencyTemplate, currency_dialog::kEnable, "Enable Conversion"},
    {kChangeCurrencyTemplate, currency_dialog::kConvertAll, "Convert All Currencies"},
    // The backup / restore codes dialog.
    {kBackupRestoreTemplate, 0, "Backup / Restore codes"},
    {kBackupRestoreTemplate, 1, "OK"},
    {kBackupRestoreTemplate, 2, "Cancel"},
    {kBackupRestoreTemplate, codes_dialog::kCurrentBox, "Current codes"},
    {kBackupRestoreTemplate, codes_dialog::kOldBox, "Old codes"},
    {kBackupRestoreTemplate, codes_dialog::kCurrentOperatorLabel, "Operator :"},
    {kBackupRestoreTemplate, codes_dialog::kCurrentLocationLabel, "Location :"},
    {kBackupRestoreTemplate, codes_dialog::kCurrentMachineLabel, "Machine :"},
    {kBackupRestoreTemplate, codes_dialog::kOldOperatorLabel, "Operator :"},
    {kBackupRestoreTemplate, codes_dialog::kOldLocationLabel, "Location :"},
    {kBackupRestoreTemplate, codes_dialog::kOldMachineLabel, "Machine :"},
    {kBackupRestoreTemplate, codes_dialog::kBackup, ">>"},
    {kBackupRestoreTemplate, codes_dialog::kRestore, "<<"},
    // The Orvanta settings dialog.
    {kCashBoxTemplate, 0, "Orvanta settings"},
    {kCashBoxTemplate, 1, "OK"},
    {kCashBoxTemplate, 2, "Cancel"},
    {kCashBoxTemplate, cashbox_dialog::kInputsBox, "Input levels"},
    {kCashBoxTemplate, cashbox_dialog::kMultiplierBox, "Multiplier"},
    {kCashBoxTemplate, cashbox_dialog::kBinaryMode, "Binary Mode"},
    {kCashBoxTemplate, cashbox_dialog::kLanguageBox, "Language"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[0], "Input 1"},
    {kCashBoxTemplate, cashbox_dialog::kLow[0], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[0], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[1], "Input 2"},
    {kCashBoxTemplate, cashbox_dialog::kLow[1], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[1], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[2], "Input 3"},
    {kCashBoxTemplate, cashbox_dialog::kLow[2], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[2], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[3], "Input 4"},
    {kCashBoxTemplate, cashbox_dialog::kLow[3], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[3], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[4], "Input 5"},
    {kCashBoxTemplate, cashbox_dialog::kLow[4], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[4], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[5], "Input 6"},
    {kCashBoxTemplate, cashbox_dialog::kLow[5], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[5], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[6], "Input 7"},
    {kCashBoxTemplate, cashbox_dialog::kLow[6], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[6], "High"},
    {kCashBoxTemplate, cashbox_dialog::kInputBox[7], "Input 8"},
    {kCashBoxTemplate, cashbox_dialog::kLow[7], "Low"},
    {kCashBoxTemplate, cashbox_dialog::kHigh[7], "High"},
};

// Both arrays are combined into one table object at compile time, because the object is constexpr.
// That object is the single source for the raw tables and for the resource module, so both always
// see the same entries.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

// Hands out the compiled tables themselves, with no resource module in between, for code that
// wants the entries rather than looked-up strings.
const PantegraResourceTables& KeySystemResourceTables() {
    // The reference stays valid for the whole program, since kTables has static storage duration.
    return kTables;
}

// Builds the resource module over kTables the first time it is asked for, then returns that same
// module on every later call.
uikit::CResourceModule& KeySystemResources() {
    // A function-local static is created on the first call, and C++11 makes that first
    // construction happen once even if threads race to it. It is destroyed at program exit, so a
    // call made during static destruction could find it already gone.
    static uikit::CResourceModule resources(kTables);
    // Callers such as the key page's message boxes and Text all share this one instance.
    return resources;
}

// A convenience for the pages: a text id in, the module's string out, ready for QString::arg or
// FormatNumbers. What comes back for an id absent from kStrings is decided by
// CResourceModule::String, not here.
QString Text(std::uint32_t id) {
    // Goes through KeySystemResources, so the first Text call is also the one that builds the
    // module.
    return KeySystemResources().String(id);
}

// Fills a printf-like format by swapping each "%d" in turn for the next number of the list,
// written in decimal; no other specifier is read. For example, "FW: %d" with {7} gives "FW: 7",
// and "Date: %d/%d/%d" with {1, 2, 3} gives "Date: 1/2/3". Surplus numbers are ignored. Once the
// list runs out, each further "%d" is copied as it stands, so "%d/%d" with {5} gives "5/%d".
QString FormatNumbers(const QString& format, std::initializer_list<long long> numbers) {
    // Built one character or number at a time. An empty format gives an empty result, whatever
    // numbers are passed.
    QString out;
    // The only cursor into the numbers. It moves forward only when a "%d" consumes a number, which
    // keeps substitutions in list order.
    auto next = numbers.begin();
    // Reads the format one UTF-16 unit at a time, by index. Working by index lets a match step
    // over two units at once.
    for (qsizetype i = 0; i < format.size(); ++i) {
        // The bound check comes before format[i + 1], so a lone '%' at the very end is copied
        // without reading past the string. The scan does not treat "%%" as an escape: in "%%d" the
        // first '%' is followed by '%', so it is copied, and the second '%' pairs with 'd'. With
        // {4}, that gives "%4". Specifiers such as "%s" or "%1" fail the 'd' test and pass through
        // unchanged.
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd' &&
            next != numbers.end()) {
            // QString::number prints a long long in base 10 with a leading '-' for negatives, so
            // -3 becomes "-3". The post-increment moves the cursor on to the number the next "%d"
            // will use.
            out += QString::number(*next++);
            // Together with the loop's own ++i, this skips the 'd' that was just replaced, so it
            // is not copied as text.
            ++i;
            // Skips the plain copy below, which would otherwise also append the '%'.
            continue;
        }
        // Any unit that does not start a usable "%d" is copied unchanged. This also covers a "%d"
        // met after the numbers have run out.
        out += format[i];
    }
    // The result is a new string; the format passed in is left as it was.
    return out;
}

} // namespace tolvane
