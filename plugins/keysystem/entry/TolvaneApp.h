// The key-system plug-in's application object and the state the whole module shares.
#pragma once

#include <cstdint>
#include <string>

#include "pluginsupport/PluginApp.h"

namespace tolvane {

// Set by every successful Device_Ping: 1 the reader speaks ModBus, 0 the legacy protocol. The
// host pings right before it starts a window or an update, so both read the flag of their own
// port. User-interface thread only.
extern std::uint8_t protocolFlag;
// The plug-in's registered "Pathname", read at load.
extern std::string pluginPath;
// Program data beside the plug-in, set by every Device_StartDialog.
extern std::string currencyListPath;
extern std::string reportTemplatePath;

inline constexpr std::uint8_t kProtocolLegacy = 0;
inline constexpr std::uint8_t kProtocolModBus = 1;

// The plug-in's registration under HKLM.
inline constexpr const char* kRegistrationSubkey = "Tolvane-Professional-Release";
inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\Tolvane-Professional-Release";

// Sets currencyListPath and reportTemplatePath from pluginPath.
void SetModulePaths();

class CPanTegraTolvaneApp : private pluginsupport::CPluginApp {
public:
    CPanTegraTolvaneApp();

    // Reads the registration's "Pathname" into pluginPath, chooses the user-interface language
    // (the host's first), installs that language's help file and sets the help path. Always
    // true.
    bool InitInstance();

    using CPluginApp::HelpFilePath;
    using CPluginApp::Language;
};

} // namespace tolvane
