// The data-key plug-in's application object and the paths the whole module shares.
#pragma once

#include <string>

#include "pluginsupport/PluginApp.h"

namespace tallivon {

inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\Tallivon-Professional-Release";

// The plug-in's registered "Pathname", read at load.
extern std::string pluginPath;
// Program data beside the plug-in, set by every Device_StartDialog.
extern std::string currencyListPath;
extern std::string reportTemplatePath;

// Sets currencyListPath and reportTemplatePath from pluginPath.
void SetModulePaths();

} // namespace tallivon

class CPanTegraTallivonApp : private pluginsupport::CPluginApp {
public:
    CPanTegraTallivonApp();

    // Reads the registration's "Pathname" into tallivon::pluginPath, chooses the language,
    // installs its help file, sets the help path and loads the settings. Always true. (The
    // kernel drives the USB-serial adapters: there is no driver to pre-install.)
    bool InitInstance();

    using CPluginApp::HelpFilePath;
    using CPluginApp::Language;
};
