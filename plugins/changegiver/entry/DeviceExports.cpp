// Finding the change-giver's disk, the plug-in's version and its (absent) firmware update.
#include "common/plugin_interface.h"
#include "entry/CambioraApp.h"
#include "entry/DiskSearch.h"
#include "files/DeviceDisk.h"
#include "platform/volumes.h"
#include "pluginsupport/PluginApp.h"

extern "C" std::int32_t Device_Ping(std::uint8_t /*portIndex*/) {
    pluginsupport::StartPlugin();
    cambiora::deviceFilePath.clear();
    cambiora::deviceFound = false;
    // A disk whose file already has a window answers no: a search run again (Autodetect)
    // would otherwise open a second window on the same device, and each would then report the
    // device's removal.
    const auto hasWindow = [](const std::string& path) {
        return cambiora::WindowOnFile(path) != nullptr;
    };
    // The volumes in drive-letter order; a device volume nobody mounted is mounted first.
    const cambiora::DeviceSearch found =
        cambiora::DiskSearch().Search(platform::ListRemovableVolumes(), hasWindow);
    if (!found.path) {
        // The device is plugged in but cannot be reached: say why, once.
        cambiora::ReportUnmountable(nullptr, found.refused);
        return 0;
    }
    cambiora::deviceFilePath = *found.path;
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
