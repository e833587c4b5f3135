// What the host calls: finding a validator, opening its window, the versions.
#include <QMainWindow>

#include "common/plugin_interface.h"
#include "model/ValidatorLink.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/QV7MainDialog.h"

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    return qv4hd::PingValidator(portIndex);
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    const auto start =
        pluginsupport::DeviceStart::From(hostFrame, portIndex, release, releaseArg, instanceNumber);
    return pluginsupport::ShowDeviceWindow(std::make_unique<qv4hd::CQV7MainDialog>(), start);
}

extern "C" PANTEGRA_PLUGIN_EXPORT std::int32_t
QV7_GetCCTDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                     std::uint8_t* productRelease, std::uint8_t* buildNumber, std::uint8_t* day,
                     std::uint8_t* month, std::int32_t* year) {
    qv4hd::SerilonVersion(productMajor, productMinor, productRelease, buildNumber, day, month,
                          year);
    return 1;
}
