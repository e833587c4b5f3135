// The host's built-in English texts.
#include "host/host_resources.h"

#include "host/command_ids.h"
#include "host/host_texts.h"

namespace pantegra {
namespace {

// Turns a HostString enumerator into the numeric id the string table is keyed by. This lets host
// texts and command ids such as kIdFileNew share one table of numbers.
constexpr std::uint32_t Id(HostString id) {
    return static_cast<std::uint32_t>(id);
}

// Built-in English text for each numeric id. HostText searches here after any satellite table. It
// scans in order and takes the first entry whose id matches and whose text is not null, so only
// the first copy of a repeated id is ever used, and an id with no entry comes back as an empty
// string. A %1 or %2 inside a text is replaced by the first or second argument given to HostText.
// Line breaks are stored as \n characters and are copied through unchanged. The order of entries
// does not matter otherwise, since lookup is by id.
constexpr uikit::StringEntry kStrings[] = {
    {kIdsRestartNotice, "Please restart %1"},
    {Id(HostString::ConnectionTypeError), "Connection type error for device"},
    {Id(HostString::DllPathError), "Dll path error for device"},
    {Id(HostString::DeviceNameError), "Device name error for subkey"},
    {Id(HostString::NotAllLinked), "Not all registered devices have been linked correctly"},
    {Id(HostString::NoDevicesRegistered), "No managed devices registered"},
    {Id(HostString::RegistrationKeyError),
     "Error quering info for HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora "
     "Group\\PanTegra\\Registered"},
    {Id(HostString::ConnectionTypeNotSupported), "Connection type not supported for device"},
    {Id(HostString::ExportsMissing),
     "Error some expected functions are not exported from registered dll for device"},
    {Id(HostString::PluginCannotBeLoaded), "The device %1 cannot be loaded:\n%2"},
    {Id(HostString::LibraryNotAFile), "%1 is not a file."},
    {Id(HostString::LibraryIncomplete), "%1 is incomplete: the file is shorter than it should be."},
    {Id(HostString::LibraryNotLoadable), "%1 is damaged or is not a library for this computer."},
    {Id(HostString::FirmwareUpdateCaption), "Device Firmware Update"},
    {Id(HostString::Autodetect), "Autodetect"},
    {Id(HostString::DeviceOrConnectionMissing),
     "Error retrieving device or connection for registered collection"},
    {Id(HostString::StartFailed), "Device connection initialization failed"},
    {Id(HostString::ConnectionInUse), "Connection already in use"},
    {Id(HostString::NoValidConnection), "No valid connection found for specificed device"},
    {Id(HostString::NoDeviceOnConnection), "No device found on the specified connection"},
    {Id(HostString::NoDeviceAnywhere), "No device found on any connection"},
    {Id(HostString::FirmwareUpdateFailed), "Firmware Update Failed"},
    {Id(HostString::FirmwareUpdateWarning),
     "Warning: your device could be damaged permanently.\n"
     "Disconnect any device BEFORE proceeding with the update."},
    {Id(HostString::ConnectNewDeviceCaption), "Connect New Device"},
    {Id(HostString::SelectDevice), "Select Device"},
    {Id(HostString::SelectConnection), "Select Connection"},
    {kIdsDeviceColumn, "Device"},
    {kIdsVersionColumn, "Version"},
    {kIdsBuildColumn, "Build"},
    {kIdsStandardToolbar, "Standard"},
    {kIdsCustomize, "Customize..."},
    {kIdsUpdateAvailable, "An update is available for PanTegra, do you want to download it?"},
    {kIdsAppName, "Pantegra"},
    {kIdsUpToDate, "You version of PanTegra is up to date!"},
    {kIdsUpdateError, "Cannot check for update, check your internet connection"},
    {kIdsAddressNotWeb,
     "The download address is not a web address (http or https), so it was not opened:\n%1"},
    {kIdsOpenerFailed,
     "The address could not be opened, because no program to open it could be "
     "started (xdg-open, from xdg-utils). Open it in a web browser yourself:\n%1"},
    {kIdsWindowsDialog, "&Windows..."},
    {kIdsVersionFileAddress, kVersionFileAddress},
    {kIdLanguage, "Choose a different language"},
    {kIdFirmwareUpdate, "Update firmware for a device"},
    {kIdsNoHelpInstalled, "No help is installed for this program."},
    {kIdsSplashRelease, " Release  "},
    {kIdsExitWithoutWindows,
     "These windows did not finish closing in time:\n%1\n\nThe program stops what they still "
     "do on their devices and ends."},
    {kIdsExitWorkNotCompleted, "%1: \"%2\" was not completed."},
    {kIdFileNew, "Connect a new device and open its window"},
    {kIdAppExit, "Quit the application"},
    {kIdViewToolbars, "Show or hide the toolbars"},
    {kIdViewStatusBar, "Show or hide the status bar"},
    {kIdAppLookWin2000, "Show the program in the Windows 2000 look"},
    {kIdAppLookOfficeXP, "Show the program in the Office XP look"},
    {kIdAppLookWinXP, "Show the program in the Windows XP look"},
    {kIdAppLookOffice2003, "Show the program in the Office 2003 look"},
    {kIdAppLookVS2005, "Show the program in the Visual Studio 2005 look"},
    {kIdAppLookOffice2007Blue, "Show the program in the blue Office 2007 look"},
    {kIdAppLookOffice2007Black, "Show the program in the black Office 2007 look"},
    {kIdAppLookOffice2007Silver, "Show the program in the silver Office 2007 look"},
    {kIdAppLookOffice2007Aqua, "Show the program in the aqua Office 2007 look"},
    {kIdHelpTopics, "List the help topics"},
    {kIdHelp, "Display help for the current task or command"},
    {kIdContextHelp, "Display help for clicked on buttons, menus and windows"},
    {kIdAppAbout, "Display program information, version number and copyright"},
    {kIdCheckForUpdates, "Check whether a newer release of the program is available"},
};

// Texts keyed by a pair: a container (kMainMenu, kAboutDialog or kWaitDialog) and an id within it.
// The same number can appear under different containers, as 0 does under both kAboutDialog and
// kWaitDialog, without clashing. The main-menu entries reuse the command ids from the string
// table, so one id names both a menu item here and its description there. A \t inside a text is an
// ordinary character that is stored as written.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainMenu, kIdFileNew, "&New\tCtrl+N"},
    {kMainMenu, kIdAppExit, "E&xit"},
    {kMainMenu, kIdViewToolbars, "&Toolbars and Docking Windows"},
    {kMainMenu, kIdViewStatusBar, "&Status Bar"},
    {kMainMenu, kIdAppLookWin2000, "Windows &2000"},
    {kMainMenu, kIdAppLookOfficeXP, "Office &XP"},
    {kMainMenu, kIdAppLookWinXP, "&Windows XP"},
    {kMainMenu, kIdAppLookOffice2003, "Office 200&3"},
    {kMainMenu, kIdAppLookVS2005, "Visual Studio.NET 200&5"},
    {kMainMenu, kIdAppLookOffice2007Blue, "&Blue Style"},
    {kMainMenu, kIdAppLookOffice2007Black, "B&lack Style"},
    {kMainMenu, kIdAppLookOffice2007Silver, "&Silver Style"},
    {kMainMenu, kIdAppLookOffice2007Aqua, "&Aqua Style"},
    {kMainMenu, kIdLanguage, "Language"},
    {kMainMenu, kIdFirmwareUpdate, "Firmware Update"},
    {kMainMenu, kIdHelpTopics, "&Help Topics"},
    {kMainMenu, kIdAppAbout, "&About Pantegra..."},
    {kMainMenu, kIdCheckForUpdates, "Check for &Updates"},
    {kAboutDialog, 0, "About Pantegra"},
    {kAboutDialog, 1, "OK"},
    {kAboutDialog, kAboutLinkId, "Velmora Group"},
    {kWaitDialog, 0, "Please wait..."},
    {kWaitDialog, kWaitTextId, "scanning ports and protocols..."},
};

// Texts looked up by a dotted string key instead of a number. The part before the dot groups
// related keys: menu, tip, status, prompt, about, windows and customize. customize.default keeps a
// %1 slot. The Italian satellite defines the same keys in the same order.
constexpr uikit::KeyedEntry kKeyed[] = {
    {"menu.file", "&File"},
    {"menu.view", "&View"},
    {"menu.applook", "&Application Look"},
    {"menu.office2007", "Office 200&7"},
    {"menu.tools", "Tools"},
    {"menu.window", "&Window"},
    {"menu.help", "&Help"},
    {"tip.new", "New"},
    {"tip.about", "About"},
    {"tip.contexthelp", "Help"},
    {"status.ready", "Ready"},
    {"prompt.customize", "Customize the toolbars"},
    {"prompt.windows", "Manage the open windows"},
    {"prompt.applook", "Change the look of the program"},
    {"prompt.office2007", "Show the program in an Office 2007 look"},
    {"prompt.window", "Activate this window"},
    {"prompt.language", "Use this language from the next start"},
    {"prompt.toolbar", "Show or hide this toolbar"},
    {"status.caps", "CAP"},
    {"status.num", "NUM"},
    {"status.scroll", "SCRL"},
    {"about.product", "PanTegra, versione"},
    {"about.legal", "Copyright (C) 2026 Velmora Group"},
    {"about.devices", "Registered devices"},
    {"windows.caption", "Windows"},
    {"windows.activate", "&Activate"},
    {"windows.close", "&Close Window(s)"},
    {"customize.caption", "Customize"},
    {"customize.toolbars", "Toolbars:"},
    {"customize.commands", "Commands:"},
    {"customize.new", "&New..."},
    {"customize.rename", "&Rename..."},
    {"customize.delete", "&Delete"},
    {"customize.add", "&Add to Toolbar"},
    {"customize.close", "Close"},
    {"customize.name", "Toolbar name:"},
    {"customize.default", "Custom %1"},
};

// kTables is constexpr, so MakeResourceTables runs at compile time and gathers the three arrays
// into one PantegraResourceTables value. The satellite builds its tables the same way. That shared
// layout is what lets HostText search either one with the same Find.
constexpr PantegraResourceTables kTables =
    uikit::MakeResourceTables(kStrings, kDialogTexts, kKeyed);

} // namespace

// Returns a reference to a constant built at compile time. It stays valid for the whole run, so
// HostText can take its address on every call.
const PantegraResourceTables& HostResourceTables() {
    return kTables;
}

} // namespace pantegra
