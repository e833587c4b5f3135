// The built-in English texts of the validator plug-in.
#include "ui/ValidatorTexts.h"

#include "model/SorterPageIds.h"
#include "model/TestPageIds.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// Pairs each string-table number with its built-in English text. Some entries use named constants
// and others bare numbers, and the entries are grouped by page rather than sorted by number (276
// comes before 128). Two numbers, kIdsWrongChecksum and 158, carry the same text "Wrong
// Checksum!". Together with kDialogTexts, which keys each control caption by a template and a
// control number (0 for the window's own title), this array is folded at compile time by
// uikit::MakeResourceTables into kTables. That one object is what both accessors below hand out.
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
    // Clone, channel and normalisation files.
    {kIdsDataBlockSize, "DataBlock dimension wrong!"},
    {kIdsErrorOpeningFile, "Error opening file"},
    {kIdsConfigurationDownloaded, "Configuration Downloaded"},
    {kIdsErrorReadingFile, "Error reading from file."},
    {kIdsWrongChecksum, "Wrong Checksum!"},
    {kIdsOtherFirmware, "Warning: file generated from a different Firmware,  proceed anyway ?"},
    {kIdsOtherProduct, "Warning: file generated from a differend product, proceed anyway ?"},
    {kIdsErrorWritingBlock, "Error writing DataBlock, aborting"},
    {kIdsOtherLength, "Warning: configuration data lenght does not match receiving device "
                      "storage, proceed anyway ?"},
    {kIdsDeviceReferencesMeaningless,
     "Warning! Reference channels meaningless on this device, computation aborted."},
    {kIdsFileReferencesMeaningless,
     "Warning! Reference channels meaningless in chosen file, computation aborted."},
    {kIdsRecomputeChannels, "Warning! Loaded channels are form a different Coin Recognizer and "
                            "will not work on this device, unless re-computation. Re-compute "
                            "them ?"},
    {kIdsLoadAnyway, "Load channels anyway ?"},
    {kIdsNormalisationStartFailed, "Normalization start failed!"},
    {kIdsNormalisationComputeFailed, "Normalizaton Compute failed!"},
    {kIdsOtherChannelType,
     "Warning, channles are from a wider or narrower conduct, do you want to proceed ?"},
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
    // Status page: the sorter presets, the device status, the third mode button.
    {128, "None"},
    {129, "3 Ch. Velmora Group"},
    {131, "4 Ch. Velmora Group"},
    {132, "4 Ch. Fenmaro"},
    {133, "5 Ch. Azkoyen"},
    {135, "5 Ch. Jofemar Inverted"},
    {136, "3 Ch. Orbetan Velmora Group"},
    {137, "OK"},
    {138, "Flight Deck Open"},
    {139, "Coin on String"},
    {140, "Unknown"},
    {236, "5 Ch. Azkoyen Game Front traditional"},
    {237, "Custom sorter"},
    {245, "5 Ch. Fenmaro"},
    {246, "5 Ch. Azkoyen Game Front new"},
    {247, "5 Ch. Azkoyen Inverted"},
    {248, "5 Ch. Alberici Variant"},
    {280, "5 Ch. Zezavizirozi"},
    {286, "Timer"},
    {287, "Totalizer"},
    {290, "5 Ch. Special  Alberici"},

    // Test page: grids, self-check results and the coin-event explanations.
    {kIdsIdleValues, "Idle values"},
    {kIdsReference, "Reference"},
    {kIdsCurrent, "Current"},
    {150, "HFU"},
    {151, "HFL"},
    {152, "LF"},
    {153, "VhfU"},
    {154, "VhfL"},
    {155, "Vlf"},
    {158, "Wrong Checksum!"},
    {kIdsCoinHead, "Coin"},
    {kIdsSortErrHead, "Sort/Err"},
    {kIdsNewestEvent, "T"},
    {167, "Inserted :"},
    {168, "Accepted :"},
    {169, "Rejected :"},
    {170, "Fraud :"},
    {172, "Fault on inductive coil : "},
    {173, "Fault on credit sensor :"},
    {174, "Fault on diameter sensor :"},
    {175, "Low"},
    {176, "High"},
    {205, "Exit"},
    {212, "Error Event (see other field)"},
    {213, "Internal Error (cell not found)"},
    {214, "Reject coin"},
    {215, "Inhibited coin"},
    {216, "Multiple window"},
    {217, "Validation Timeout"},
    {218, "Credit sensor timeout"},
    {219, "Sorter opto timeout"},
    {220, "2nd coin to close"},
    {221, "Sorter not ready"},
    {222, "Credit sensor blocked"},
    {223, "Sorter opto blocked"},
    {224, "Coin going backward"},
    {225, "Coin on sring"},
    {226, "Credit snsor reached too early"},
    {227, "Reject slug!"},
    {228, "Flight deck open"},
    {240, "Vh"},
    {257, "Reject coin repeated 5 times (possible fraud attempt)"},
    {258, "Reject"},
    {277, "Validation sensor not ready"},
    {278, "Credit Sequence Error!"},
    {279, "Reject Sensor Blocked"},
};

// clang-format off
constexpr uikit::DialogEntry kDialogTexts[] = {
    // Sorting page.
    {kSorterTemplate, kIdSorterPathsGroup, "Sorter paths"},
    {kSorterTemplate, kIdSorterOverrideGroup, "Sorter Override"},
    {kSorterTemplate, kIdDefaultSorterPathGroup, "Default sorter path"},
    {kSorterTemplate, kIdCustomSorterGroup, "Custom Sorter"},

    // Test page.
    {kTestTemplate, test_page::kIdleGroup, "Idle Values"},
    {kTestTemplate, test_page::kUpdateRefs, "Update Refs."},
    {kTestTemplate, test_page::kIdleAuto, "Auto update"},
    {kTestTemplate, test_page::kEventsGroup, "Events and Counters"},
    {kTestTemplate, test_page::kEventsUpdate, "Update"},
    {kTestTemplate, test_page::kCountersUpdate, "Update"},
    {kTestTemplate, test_page::kStore, "Store"},
    {kTestTemplate, test_page::kEventsAuto, "Auto update every"},
    {kTestTemplate, test_page::kPeriodUnit, "ms"},
    {kTestTemplate, test_page::kOutputsGroup, "Test Outputs"},
    {kTestTemplate, test_page::kModeGroup, "Mode"},
    {kTestTemplate, test_page::kPulse, "Pulse"},
    {kTestTemplate, test_page::kLatch, "Latch"},
    {kTestTemplate, 7093, "Ch.1"},
    {kTestTemplate, 7094, "Ch.2"},
    {kTestTemplate, 7095, "Ch.3"},
    {kTestTemplate, 7096, "Ch.4"},
    {kTestTemplate, 7097, "Ch.5 / Sep.0"},
    {kTestTemplate, 7098, "Ch.6 / Sep.1"},
    {kTestTemplate, 7099, "Ch.7 / Sep 2"},
    {kTestTemplate, 7101, "TBD"},
    {kTestTemplate, test_page::kAllNone, "All / None"},
    {kTestTemplate, test_page::kTestOutputLines, "Test Output Lines"},
    {kTestTemplate, test_page::kSolenoidsGroup, "Test Solenoids"},
    {kTestTemplate, 7103, "Accept Gate"},
    {kTestTemplate, 7105, "Sorter 1"},
    {kTestTemplate, 7106, "Sorter 2"},
    {kTestTemplate, 7107, "Sorter 3"},
    {kTestTemplate, 7123, "Sorter 4"},
    {kTestTemplate, test_page::kTestSolenoids, "Test Solenoids"},
    {kTestTemplate, test_page::kOptosGroup, "Opto states"},
    {kTestTemplate, test_page::kOptoHigh, "Opto HIGH"},
    {kTestTemplate, test_page::kOptoLow, "Opto LOW"},
    {kTestTemplate, test_page::kReadOptos, "Read Optos"},
    {kTestTemplate, test_page::kChecksumGroup, "Checksum"},
    {kTestTemplate, test_page::kChecksumUpdate, "Update"},
    {kTestTemplate, test_page::kChecksumLed, "Checksum"},
    {kTestTemplate, test_page::kFletcherLabel, "Fletcher (code) :"},
    {kTestTemplate, test_page::kFletcherValue, "0x00 0x00"},
    {kTestTemplate, test_page::kCrcLabel, "CRC (cfg) :"},
    {kTestTemplate, test_page::kCrcValue, "0x0000"},
    {kTestTemplate, test_page::kSelfCheckGroup, "Self Check"},
    {kTestTemplate, test_page::kSelfCheckTest, "Test"},
    {kTestTemplate, test_page::kSelfCheckLed, "SelfCheck Result"},

    {kWindowTemplate, 0, "Pantegra"},        {kWindowTemplate, kIdProgress, "Static"},
    {kWindowTemplate, kIdClone, "Clo&ne"},   {kWindowTemplate, kIdRead, "&Read"},
    {kWindowTemplate, kIdReset, "Re&set"},   {kWindowTemplate, kIdWrite, "&Write"},
    {kWindowTemplate, kIdCancel, "&Cancel"}, {7026, 0, "Updating Firmware, please WAIT"},
    {kCloneTemplate, 0, "Cloning"},
    {kCloneTemplate, kIdCloneGroup, "Clone file"},
    {kCloneTemplate, kIdCloneBrowse, "..."},
    {kCloneTemplate, kIdCloneToFile, "Clone To File"},
    {kCloneTemplate, kIdCloneFromFile, "Clone From File"},
    {kCloneTemplate, kIdCloneBack, "Back"},
};
// clang-format on

constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

// Returns kTables itself, not a copy. kTables is a constexpr object in the anonymous namespace, so
// it exists for the whole run, and the reference stays valid for any caller that keeps it. These
// are the same tables that ValidatorResources wraps in its resource module.
const PantegraResourceTables& ValidatorResourceTables() {
    return kTables;
}

// The module is a function-local static. It is built from kTables on the first call, whichever
// accessor makes it, and every later call returns that same object. C++ runs this first
// construction once even when several threads call at the same moment, so no caller sees a
// half-built module. The module then lives until static destruction at program end, so a caller
// must not use the reference after that.
uikit::CResourceModule& ValidatorResources() {
    static uikit::CResourceModule resources(kTables);
    return resources;
}

// Looks `id` up through ValidatorResources().String. The first call to Text, like any first call
// to ValidatorResources, therefore builds the module. For example, Text(kIdsReading) asks the
// module for the number that the built-in table pairs with "Reading". Bare numbers work the same
// way: Text(263) reaches the entry whose English text is "FW Update Succeeded".
QString Text(std::uint32_t id) {
    return ValidatorResources().String(id);
}

} // namespace qv4hd
