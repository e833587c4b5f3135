// The built-in English texts of the change-giver plug-in's image operations and audit report.
#include "model/KGTexts.h"

#include <algorithm>

namespace cambiora {
namespace {

// Entries must stay in strictly ascending id order, because BuiltInText searches this table by
// binary search and the static_assert below rejects any other order. A new text goes in at its
// id's place, not at the end. Ids 115 to 120 are the tab names in tab order and 261 to 272 are the
// months, matching the ranges the header declares. An id with no entry here gives an empty text.
constexpr TextEntry kTexts[] = {
    {kIdsIndicatorDevice, "Device or File"},
    {kIdsIndicatorSerial, "Serial Number"},
    {kIdsIndicatorFirmware, "FW version"},
    {kIdsIndicatorPath, "File pathname"},
    {kIdsFirmwareWord, "FW"},
    {kIdsTabStatus, "Status"},
    {116, "Protocols"},
    {117, "Notes/CashLess"},
    {118, "Coins"},
    {119, "Prices"},
    {120, "Tubes"},
    {kIdsHeadToken, "Token"},
    {kIdsHeadType, "Type"},
    {kIdsHeadLine, "Line"},
    {kIdsHeadValue, "Value"},
    {kIdsTokenVend, "Vend"},
    {kIdsTokenValue, "Value"},
    {kIdsTokenFalse, "False"},
    {kIdsHeadNote, "Note"},
    {kIdsHeadEnable, "Enable"},
    {kIdsHeadCoin, "Coin"},
    {kIdsHeadMaxLevel, "Max level"},
    {kIdsHeadChange, "Change"},
    {kIdsHeadTube, "Tube"},
    {kIdsHeadCashbox, "Cashbox"},
    {kIdsHeadMaxUserLevel, "Max User LEvel"},
    {kIdsHeadMinLevel, "Min Level"},
    {kIdsHeadActualLevel, "Actual Level"},
    {kIdsHeadChargeLevel, "Charge Level"},
    {kIdsHeadNumber, "N."},
    {kIdsHeadCash, "Cash"},
    {kIdsHeadCashless, "Cashless"},
    {kIdsTokenNone, "None"},
    {158, "Changegiver"},
    {kIdsAuditCannotAccessFile, "Cannot access file"},
    {kIdsAuditCorrupted, "Audit file corrupted"},
    {kIdsCannotReadTemplate, "Cannot read template file"},
    {kIdsCannotExtractIds, "Cannot ectract IDs from file"},
    {kIdsErrorSavingReport, "Error saving report file"},
    {165, "Serial"},
    {166, "Description"},
    {167, "Firmware"},
    {168, "Machine number"},
    {169, "Cashless system"},
    {170, "Serial"},
    {171, "Description"},
    {172, "Note reader"},
    {173, "Serial"},
    {174, "Model Number"},
    {175, "Firmware"},
    {176, "Id"},
    {178, "Audit"},
    {179, "Item"},
    {180, "Partial"},
    {181, "Total"},
    {182, "Paid sales value"},
    {183, "Nr. of paid sales"},
    {184, "Discounts value"},
    {185, "Discounts number"},
    {186, "Nr. of surcharge vends"},
    {187, "Surcharge value"},
    {188, "Test vend value"},
    {189, "Nr. of test vends"},
    {190, "Free vend value"},
    {191, "Nr. of free vends"},
    {192, "Cash sales value"},
    {193, "Nr. of cash sales"},
    {194, "Value of cash IN"},
    {195, "Value of cash to cashbox"},
    {196, "Value of bills"},
    {197, "Value of cash dispensed"},
    {198, "Value of cash to tubes"},
    {199, "Cash manually dispensed"},
    {200, "Value of cash discount"},
    {201, "Nr. of cash discounts"},
    {202, "Value of cash surcharges"},
    {203, "Nr. of cash surcharges"},
    {204, "Value of cash overpay"},
    {205, "Value of pay vends exact change"},
    {206, "Vaue of cash filled"},
    {207, "Value of vend token sales"},
    {208, "Nr. of vend token sales"},
    {209, "Value of value token"},
    {210, "Nr. of value token"},
    {211, "Value of value token in"},
    {212, "Value of token overpay"},
    {213, "Currency code"},
    {214, "Coin Value"},
    {215, "Partial number IN"},
    {216, "Total number IN"},
    {217, "Partial number OUT"},
    {218, "Total number OUT"},
    {219, "Coins"},
    {220, "Notes"},
    {222, "Partial nr. of notes IN"},
    {223, "Total nr. of notes IN"},
    {224, "Tubes"},
    {225, "Tube"},
    {226, "Nr of coins"},
    {227, "Tubes total value"},
    {228, "Cashless audit"},
    {229, "Item"},
    {230, "Partial"},
    {231, "Total"},
    {232, "Sales value"},
    {233, "Sales number"},
    {234, "Value credited"},
    {235, "Discount value"},
    {236, "Discount number"},
    {237, "Surcharge value"},
    {238, "Surcharge number"},
    {239, "Revaluation incentive"},
    {240, "Cash lines detailed audit"},
    {241, "N"},
    {242, "Line"},
    {243, "A"},
    {244, "B"},
    {245, "Price"},
    {246, "Number"},
    {247, "Value"},
    {248, "Total"},
    {249, "Partial"},
    {250, "Cashless lines detailed audit"},
    {251, "Audit Diagnostics"},
    {252, "Event"},
    {253, "Date - time"},
    {254, "Extraction"},
    {255, "Audit statistics"},
    {256, "N"},
    {257, "Current"},
    {258, "Previous"},
    {259, "Prices changed since last audit"},
    {260, "Location"},
    {261, "January"},
    {262, "February"},
    {263, "March"},
    {264, "April"},
    {265, "May"},
    {266, "June"},
    {267, "July"},
    {268, "August"},
    {269, "September"},
    {270, "October"},
    {271, "November"},
    {272, "December"},
    {kIdsAskCreateFile, "The file does not exist, do you want to create a new one ?"},
    {kIdsFileLengthWrong, "Error: file lenght different from expected"},
    {kIdsAskFileCorrupted, "File is corrupted! Proceed anyway ?"},
    {kIdsCannotAccessFile, "Cannot access file"},
    {kIdsSavedConfiguration, "Successfully saved configuration"},
    {kIdsErrorSavingConfiguration, "Error while saving the configuration"},
    {kIdsErrorOpeningFile, "Error opening file"},
    {kIdsErrorReadingFile, "Error reading file"},
    {kIdsCannotRegisterNotifications, "Warning, cannot register for device notifications!"},
    {kIdsAskModifyConnectedDevice, "Warning: you are about to modify the configuration file of "
                                   "the connected device. Proceed ?"},
    {kIdsAskChangesLost, "Warning: all changes will be lost! Continue ?"},
    {kIdsAskChangesReplaced,
     "Warning: all changes will be lost and replaced with values from another file. Continue ?"},
    {kIdsDeviceReconnected, "The device has been reconnected!!!"},
    {kIdsOtherDeviceReconnected, "A different device has been reconnected!!!"},
    {kIdsDeviceRemoved, "The device has been removed!!!"},
    {kIdsImageFileFilter, "KG6 files (*.kg6)|*.kg6|All Files (*.*)|*.*||"},
    {kIdsAuditFileFilter, "Audit files (Audit*.txt)|Audit*.txt|"},
    {kIdsDiskNotMounted, "The change-giver's disk \"%1\" (%2) is plugged in, but it is not "
                         "mounted and could not be mounted: %3\n\nMount it with the file "
                         "manager, then try again."},
    {kIdsMountNoBus, "the system's message bus cannot be reached."},
    {kIdsMountNoService, "the disk service (udisks2) is not installed or not running."},
    {kIdsMountNotAuthorized, "the system does not allow you to mount it."},
    {kIdsMountFailed, "the system said \"%1\"."},
    {kIdsChangeGiverOnFile, "ChangeGiver on File"},
    {kIdsConfigurationFile, "Configuration File"},
    {kIdsSerialWord, "Serial"},
};

// Runs at compile time and requires each id to be strictly greater than the one before it. Because
// the comparison is strict, a duplicate id fails exactly like an entry out of place, so the table
// stays both sorted and free of repeated ids.
constexpr bool SortedById() {
    // The check starts at 1 and compares neighbours, so a table of zero or one entries counts as
    // sorted.
    for (std::size_t i = 1; i < std::size(kTexts); ++i) {
        if (kTexts[i - 1].id >= kTexts[i].id) {
            return false;
        }
    }
    return true;
}
// std::lower_bound needs the range ordered by the comparator it is given. On an unsorted table it
// would return a wrong position and miss ids without any error, so the build stops here instead.
static_assert(SortedById(), "the text table is looked up by binary search");

} // namespace

// The span covers the whole static array, so it stays valid for the program's lifetime and never
// needs copying.
std::span<const TextEntry> BuiltInTexts() {
    return kTexts;
}

// The comparator orders entries against a bare id, so lower_bound finds the first entry whose id
// is not less than `id`. For example, 313 lands on the entry for kIdsDeviceReconnected. An absent
// 177 lands on the entry for 178 and is then rejected by the id check.
std::string_view BuiltInText(std::uint32_t id) {
    const auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                                     [](const TextEntry& e, std::uint32_t v) { return e.id < v; });
    // Both running past the end and landing on a different id mean the table has no text for `id`.
    if (it == std::end(kTexts) || it->id != id) {
        return {};
    }
    // The view points into the table's string literal, so it outlives the call and needs no copy.
    return it->text;
}

// The lambda captures nothing and copies each found text into a std::string, which gives it
// TextLookup's signature. An id with no entry answers an empty string, the same as a lookup that
// has no text.
TextLookup BuiltInLookup() {
    return [](std::uint32_t id) { return std::string(BuiltInText(id)); };
}

} // namespace cambiora
