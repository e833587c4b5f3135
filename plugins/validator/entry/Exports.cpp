// What the host calls: finding a validator and opening its window (the version exports are
// linked in from pluginsupport and cctalk).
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
