// Device_UpdateFirmware: the validator's bootloader at 38400 baud, the whole update with its
// dialogs and messages inside the call. The connection is given back on every path.
#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/QV7App.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "pluginsupport_ui/FirmwareUpdateRun.h"
#include "ui/ValidatorTexts.h"

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t portIndex,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    const pluginsupport::FirmwareUpdateSetup setup{
        qv4hd::ValidatorResources(), qv4hd::kIdsSelectFirmware, qv4hd::kIdsCannotOpenPort,
        qv4hd::kContainerMessages,   qv4hd::kRegistrationKey,   qv4hd::kFwProfile};
    const bool opened =
        pluginsupport::UpdateFirmwareOnPort(static_cast<QMainWindow*>(hostFrame), portIndex,
                                            qv4hd::kFramedBootPort, CFWUpdate::kFramed, setup);
    pluginsupport::DeviceStart{.release = release, .releaseArg = releaseArg}.GiveBack();
    return opened ? 1 : 0;
}
