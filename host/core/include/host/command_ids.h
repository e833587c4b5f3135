// Command ids of the host's menus, toolbar and accelerators; a satellite names the menu
// items by these ids.
#pragma once

namespace pantegra {

inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdViewToolbars = 59392;
inline constexpr int kIdViewStatusBar = 59393;
inline constexpr int kIdViewCustomize = 126;
inline constexpr int kIdWindowsDialog = 131;
// Application looks: Windows 2000, Office XP, Windows XP, Office 2003, Visual Studio 2005,
// Office 2007 blue, black, silver and aqua.
inline constexpr int kIdAppLookWin2000 = 210;
inline constexpr int kIdAppLookOfficeXP = 211;
inline constexpr int kIdAppLookWinXP = 212;
inline constexpr int kIdAppLookOffice2003 = 213;
inline constexpr int kIdAppLookVS2005 = 214;
inline constexpr int kIdAppLookOffice2007Blue = 215;
inline constexpr int kIdAppLookOffice2007Black = 216;
inline constexpr int kIdAppLookOffice2007Silver = 217;
inline constexpr int kIdAppLookOffice2007Aqua = 218;
inline constexpr int kIdLanguage = 32771;
inline constexpr int kIdFirmwareUpdate = 32772;
inline constexpr int kIdCheckForUpdates = 32773;
inline constexpr int kIdHelpTopics = 57667;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdContextHelp = 57669;
inline constexpr int kIdHelp = 57670;

} // namespace pantegra
