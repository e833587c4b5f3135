// The built-in English texts of the MDB-interface plug-in.
#include "ui/MdbTexts.h"

#include "platform/resource_tables.h"
#include "uikit/resources.h"

namespace tq3mdb {
namespace {

// Each entry pairs a string id from MdbTexts.h with its English text. Texts holding %1, %2 or %3
// are filled in by the caller in that order. The file filter lists description and pattern pairs
// separated by '|' and ends in "||".
constexpr uikit::StringEntry kStrings[] = {
    {kIdsError, "Error!"},
    {kIdsPaneDevice, "TQ3-MDB @ COM255"},
    {kIdsPaneRevision, "FW: XYZ"},
    {kIdsPaneBlank, " "},
    {kIdsPanePing, "Ping: KO!!"},
    {kIdsCoin, "Coin"},
    {kIdsValue, "Value"},
    {kIdsErrorConnecting, "Error connecting to device"},
    {kIdsBaseValueIncorrect, "Base value is incorrect!"},
    {kIdsBlockOutOfRange, "The configuration holds values the interface does not know:\n\n%1\n"
                          "They are shown as far as they can be; correct them before writing."},
    {kIdsBlockNotWritable, "The configuration cannot be written:\n\n%1"},
    {kIdsRangeMode, "Mode: must be Parallel (0) or Binary (1), is %1"},
    {kIdsRangeBase, "Base value: the scaling factor must lie between 1 and 255, is 0"},
    {kIdsRangeCoin, "Coin %1: the value must lie between 0 and 254 units (255 for a token), is %2"},
    {kIdsRangeDecimals, "Base value: the decimal places must lie between 0 and %1, are %2"},
    {kIdsCoinValueTooLarge, "Coin %1: enter a value between %2 and %3, or T for a token."},
    {kIdsCoinValuesChange, "The interface holds coin values in whole units of the base value "
                           "%1.\nThese coin values do not keep their value:\n\n%2\n\n%3"},
    {kIdsCoinValueChanged, "Coin %1: %2 becomes %3"},
    {kIdsWriteChanged, "Write with these values?"},
    {kIdsSaveChanged, "Save with these values?"},
    {kIdsNotWrittenPageChanged, "Nothing was written: the page changed while the question was "
                                "open. Look at it again, then write."},
    {kIdsNotSavedPageChanged, "Nothing was saved: the page changed while the question was open. "
                              "Look at it again, then save."},
    {kIdsConfigurationWritten, "The configuration has been written to the interface."},
    {kIdsCurrencyIncorrect,
     "Currency code is incorrect! It must lie between 0x0 and 0xFFFF (0 and 65535)."},
    {kIdsErrorWriting, "Error writing configuration!"},
    {kIdsErrorReading, "Error reading configuration!"},
    {kIdsErrorCreatingFile, "Error creating file"},
    {kIdsErrorOpeningFile, "Error opening file"},
    {kIdsErrorReadingFile, "Error reading from file"},
    {kIdsNoFirmwareUpdate, "This device has no Firmware Update capability"},
    {kIdsPingOk, "Ping OK"},
    {kIdsPingKo, "Ping KO!!"},
    {kIdsRevision, "Rev. "},
    {kIdsCaption, "TQ3/MDB Interface"},
    {kIdsFileFilter, "TQ3 files (*.tq3)|*.tq3|All Files (*.*)|*.*||"},
};

// Entries are keyed by the pair of template or menu and control or command, so kMainDialog and
// kIdSerialGroup sharing a number does not collide. The entry with control 0 holds the template's
// own text, the window's title.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainDialog, 0, "TQ3/MDB Interface"},
    {kMainDialog, kIdSerialGroup, "Serial number"},
    {kMainDialog, kIdModeGroup, "Mode"},
    {kMainDialog, kIdParallel, "Parallel"},
    {kMainDialog, kIdBinary, "Binary"},
    {kMainDialog, kIdBaseGroup, "Base Value"},
    {kMainDialog, kIdCurrencyGroup, "Currency code (ISO 4217)"},
    {kMainDialog, kIdCurrencyHint, "(insert as 0x...)"},
    {kMainDialog, kIdCoinGroup, "Coin values"},
    {kMainDialog, kIdSave, "Save"},
    {kMainDialog, kIdLoad, "Load"},
    {kMainDialog, kIdDefaults, "Defaults"},
    {kMainDialog, kIdReRead, "Re Read"},
    {kMainDialog, kIdWrite, "Write"},
    {kMainDialog, kIdCancel, "Cancel"},
    {kHexMenu, kCmdUndo, "&Undo"},
    {kHexMenu, kCmdCut, "Cu&t"},
    {kHexMenu, kCmdCopy, "&Copy"},
    {kHexMenu, kCmdPaste, "&Paste"},
    {kHexMenu, kCmdDelete, "&Delete"},
    {kHexMenu, kCmdSelectAll, "Select &All"},
    {kHexMenu, kCmdConvert, "Con&vert"},
};

// Both tables are turned into one constant at compile time. No dynamic initialization is needed,
// so the tables are complete before the first call to MdbResources, whenever that happens.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

uikit::CResourceModule& MdbResources() {
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Every later caller gets this same module, so a satellite set on it is seen by
    // all later look-ups through Text.
    static uikit::CResourceModule resources(kTables);
    return resources;
}

// Each call goes through MdbResources, so a string is looked up when it is asked for. A window
// built after a satellite is set shows that satellite's texts without keeping a copy of its own.
QString Text(std::uint32_t id) {
    return MdbResources().String(id);
}

} // namespace tq3mdb
