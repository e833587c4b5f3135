// The host program's own texts: its string table and the texts of its menus and dialogs, in
// the plain layout a satellite of the host exports with the same ids in another language.
#pragma once

#include <cstdint>

#include "platform/resource_tables.h"

namespace pantegra {

// String-table ids of the frame, the About box and the update check. (The texts of the
// start-up and the flows are numbered in host_texts.h.)
inline constexpr std::uint32_t kIdsRestartNotice = 101; // "%1": the application's name
inline constexpr std::uint32_t kIdsDeviceColumn = 112;
inline constexpr std::uint32_t kIdsVersionColumn = 113;
inline constexpr std::uint32_t kIdsBuildColumn = 114;
inline constexpr std::uint32_t kIdsStandardToolbar = 124;
inline constexpr std::uint32_t kIdsCustomize = 125;
inline constexpr std::uint32_t kIdsUpdateAvailable = 127;
inline constexpr std::uint32_t kIdsAppName = 128;
inline constexpr std::uint32_t kIdsUpToDate = 129;
inline constexpr std::uint32_t kIdsUpdateError = 131;
inline constexpr std::uint32_t kIdsWindowsDialog = 132;
inline constexpr std::uint32_t kIdsVersionFileAddress = 134;
// The text of string 134 in every language: an address, not words.
inline constexpr const char* kVersionFileAddress =
    "https://www.velmora-group.example/download/areadownload/Pantegra/ptver.txt";
// Help asked for while no help file is installed.
inline constexpr std::uint32_t kIdsNoHelpInstalled = 136;
// "%1": an address the program refused or failed to open.
inline constexpr std::uint32_t kIdsAddressNotWeb = 137;
inline constexpr std::uint32_t kIdsOpenerFailed = 138;
// What the splash puts before the program's version (" Release  ").
inline constexpr std::uint32_t kIdsSplashRelease = 139;
// File > Exit past its limit: the windows that did not finish closing (%1, one a line).
inline constexpr std::uint32_t kIdsExitWithoutWindows = 140;
// One line of that list: a window (%1) and what of it was stopped before it completed (%2).
inline constexpr std::uint32_t kIdsExitWorkNotCompleted = 141;

// The main menu (resource 128): an item's text is dialog text (kMainMenu, command id); the
// popup titles and a few labels without an id are keyed texts. A command's status-bar prompt
// is the string with the command's id; the prompts of items without a command of their own
// (submenus, the window list, the languages, the toolbars) are keyed texts "prompt.*".
inline constexpr std::uint32_t kMainMenu = 128;

// The wait window of an autodetection (template 319): caption (item 0), text (1006).
inline constexpr std::uint32_t kWaitDialog = 319;
inline constexpr std::uint32_t kWaitTextId = 1006;

// The About box (template 100): caption (item 0), OK (1), link (1003).
inline constexpr std::uint32_t kAboutDialog = 100;
inline constexpr std::uint32_t kAboutLinkId = 1003;
inline constexpr std::uint32_t kAboutVersionId = 1004;
inline constexpr std::uint32_t kAboutGridId = 1005;

// The host's built-in (English) tables.
const PantegraResourceTables& HostResourceTables();

} // namespace pantegra
