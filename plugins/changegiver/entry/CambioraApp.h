// The change-giver plug-in's application object and the state the whole module shares.
// User-interface thread only: the host calls every export there, and the plug-in has no thread
// of its own but its windows' volume watchers, which touch none of this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/plugin_interface.h"
#include "pluginsupport/PluginApp.h"

namespace cambiora {

class CKGMainDialog;

// The plug-in's registration under HKLM.
inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\Cambiora-Professional-Release";

// Set by every Device_Ping: the path of the device's "Config.KG6", and whether it was found.
// A start takes the flag (and clears it): only a start right after a successful ping opens the
// device's file.
extern std::string deviceFilePath;
extern bool deviceFound;
// The plug-in's registered "Pathname", read at load.
extern std::string pluginPath;

// The open change-giver windows, in the order they opened.
const std::vector<CKGMainDialog*>& OpenWindows();
// The open window on the file `path` names, whatever path or link leads to it (compared as the
// same file on the same device), or null: one file has one window, so that two windows never
// save over each other.
CKGMainDialog* WindowOnFile(const std::string& path);
// Appends a window; false when the list cannot grow (the window then works without the
// device events of Device_Change).
bool AddOpenWindow(CKGMainDialog* window);
// Removes the entry at `index`; false when the index lies outside the list.
bool RemoveOpenWindow(std::size_t index);
// The close hook of every window: takes it off the list (its first entry, if any).
void OnMainDialogClosed(CKGMainDialog* window);

// `path` with everything from the last dot of its file name replaced by ".chm".
std::string HelpPathFor(const std::string& path);

class CPanTegraCambioraApp : private pluginsupport::CPluginApp {
public:
    CPanTegraCambioraApp();

    // Reads the registration's "Pathname" into pluginPath, chooses the user-interface language
    // (the host's first), installs that language's help file and sets the help path from the
    // language's module name (HelpPathFor above). Always true.
    bool InitInstance();

    using CPluginApp::HelpFilePath;
    using CPluginApp::Language;
};

} // namespace cambiora
