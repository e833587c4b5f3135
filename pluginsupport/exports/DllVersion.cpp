// Device_GetDllVersion of every plug-in: the version septet of the plug-in's own version block.
// Linked into each plug-in as an object of its own, so the block read is that plug-in's. With it
// the start the host calls once it has bound the plug-in.
#include "common/plugin_interface.h"
#include "common/version_info.h"
#include "common/version_septet.h"
#include "pluginsupport/PluginApp.h"

extern "C" std::int32_t Device_GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                                             std::uint8_t* productRelease,
                                             std::uint8_t* buildNumber, std::uint8_t* day,
                                             std::uint8_t* month, std::int32_t* year) {
    pluginsupport::StartPlugin();
    const pantegra::CVersionInfo info;
    return pantegra::WriteVersionSeptet(pantegra::ParseVersionSeptet(info), productMajor,
                                        productMinor, productRelease, buildNumber, day, month,
                                        year);
}

extern "C" void Pantegra_StartPlugin() {
    pluginsupport::StartPlugin();
}
