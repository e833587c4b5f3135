// The validator plug-in's application object, its registration and its firmware choices.
#pragma once

#include <cstdint>
#include <string>

#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/FwUpdateProfile.h"
#include "pluginsupport/PluginApp.h"

namespace qv4hd {

inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\QV4HD-Professional-Release";
inline constexpr const char* kProfileKey = "Software\\Velmora Group\\PanTegra-QV4HD";

// The shared firmware engine's outcome and notice ids in this plug-in's string table, its
// progress dialog, and the bootloader's line: 38400 baud, 1 ms between bytes, 500 ms in all.
inline constexpr pluginsupport::FwUpdateProfile kFwProfile{
    {259, 260, 261, 267, 266, 262, 265, 263, 264}, 275, 7026, 7317};
inline constexpr pluginsupport::FwPortSetup kFramedBootPort{2, 1, 0, 500};
inline constexpr pluginsupport::ContainerMessages kContainerMessages{270, 271, 272, 273, 274};

} // namespace qv4hd

class CPanTegraQV7App : private pluginsupport::CPluginApp {
public:
    CPanTegraQV7App();

    // Reads the registered "Pathname", chooses the language (the host's first), installs its
    // help file and sets the help path. Always true: the plug-in opens no socket.
    bool InitInstance();

    using CPluginApp::HelpFilePath;
    using CPluginApp::Language;
    using CPluginApp::ModulePath;
};
