// The host's built-in English texts.
#include "host/host_resources.h"

#include "host/command_ids.h"

namespace pantegra {
namespace {

constexpr uikit::StringEntry kStrings[] = {
    {kIdsRestartNotice, "Please restart %1"},
    {kIdsDeviceColumn, "Device"},
    {kIdsVersionColumn, "Version"},
    {kIdsBuildColumn, "Build"},
    {kIdsStandardToolbar, "Standard"},
    {kIdsCustomize, "Customize..."},
    {kIdsUpdateAvailable, "An update is available for PanTegra, do you want to download it?"},
    {kIdsAppName, "Pantegra"},
    {kIdsUpToDate, "You version of PanTegra is up to date!"},
    {kIdsUpdateError, "Cannot check for update, check your internet connection"},
    {kIdsWindowsDialog, "&Windows..."},
    {kIdsVersionFileAddress,
     "https://www.velmora-group.example/download/areadownload/Pantegra/ptver.txt"},
    {kIdLanguage, "Choose a different language"},
    {kIdFirmwareUpdate, "Update firmware for a device"},
};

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
};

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
    {"status.caps", "CAP"},
    {"status.num", "NUM"},
    {"status.scroll", "SCRL"},
    {"about.product", "PanTegra, versione"},
    {"about.legal", "Copyright (C) 2026 Velmora Group"},
    {"about.devices", "Registered devices"},
};

constexpr PantegraResourceTables kTables =
    uikit::MakeResourceTables(kStrings, kDialogTexts, kKeyed);

} // namespace

const PantegraResourceTables& HostResourceTables() {
    return kTables;
}

} // namespace pantegra
