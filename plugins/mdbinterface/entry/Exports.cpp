// The plug-in's exports: finding an interface on a port, opening its window and the answer to a
// firmware update (the version exports are linked in from pluginsupport and cctalk).
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "model/DeviceLink.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/MainDialog.h"
#include "ui/MdbTexts.h"
#include "uikit/message_box.h"

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    return tq3mdb::PingInterface(portIndex);
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    // Without an MDI area to show it in, the window goes at once and gives the connection back,
    // as a window that could not reach its device does.
    pluginsupport::ShowDeviceWindow(std::make_unique<tq3mdb::CTQ3MDB_MainDialog>(),
                                    pluginsupport::DeviceStart::From(hostFrame, portIndex, release,
                                                                     releaseArg, instanceNumber));
    return 1; // the window reports its own failures
}

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t /*portIndex*/,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    uikit::MessageBox(static_cast<QMainWindow*>(hostFrame), tq3mdb::MdbResources(),
                      tq3mdb::kIdsNoFirmwareUpdate);
    pluginsupport::DeviceStart{.release = release, .releaseArg = releaseArg}.GiveBack();
    return 1;
}
