// Finding the change-giver's disk, the plug-in's version and its (absent) firmware update.
#include "common/plugin_interface.h"
#include "entry/CambioraApp.h"
#include "files/DeviceDisk.h"
#include "platform/volumes.h"
#include "pluginsupport/PluginApp.h"

extern "C" std::int32_t Device_Ping(std::uint8_t /*portIndex*/) {
    pluginsupport::StartPlugin();
    cambiora::deviceFilePath.clear();
    cambiora::deviceFound = false;
    // The removable volumes in mount-point order stand for the drive letters.
    const std::optional<std::string> path =
        cambiora::FindDeviceFile(platform::ListRemovableVolumes());
    if (!path) {
        return 0;
    }
    cambiora::deviceFilePath = *path;
    cambiora::deviceFound = true;
    return 1;
}

// The change-giver is not updated through this plug-in: no answer, and the connection is not
// given back (the host clears its mark itself).
extern "C" std::int32_t Device_UpdateFirmware(void*, std::uint8_t, ReleaseCallback, void*,
                                              std::uint16_t) {
    pluginsupport::StartPlugin();
    return 0;
}
