// The MDB-interface plug-in's application object: built when the host loads the plug-in; it
// reads the plug-in's own registration, chooses the user-interface language and installs the
// help file.
#pragma once

#include <string>

#include "pluginsupport/PluginApp.h"

namespace tq3mdb {

// The plug-in's registration under HKLM.
inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\TQ3-MDB-Professional-Release";

} // namespace tq3mdb

class CPanTegraTQ3MDBApp : private pluginsupport::CPluginApp {
public:
    CPanTegraTQ3MDBApp();

    // Reads the registration's "Pathname", chooses the language, installs its help file and
    // sets the help path. Always true.
    bool InitInstance();

    using CPluginApp::HelpFilePath;
    using CPluginApp::Language;
    using CPluginApp::ModulePath;
};
