// The plug-in's exports: finding an interface on a port, opening its window, the versions,
// and the answer to a firmware update.
#include <memory>

#include <QMainWindow>

#include <serilon/Serilon.h>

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

extern "C" PANTEGRA_PLUGIN_EXPORT std::int32_t
QV7_GetCCTDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                     std::uint8_t* productRelease, std::uint8_t* buildNumber, std::uint8_t* day,
                     std::uint8_t* month, std::int32_t* year) {
    CCT_GetCurrentDllInfo(productMajor, productMinor, productRelease, buildNumber, day, month,
                          year);
    return 1;
}

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t /*portIndex*/,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    uikit::MessageBox(static_cast<QMainWindow*>(hostFrame), tq3mdb::MdbResources(),
                      tq3mdb::kIdsNoFirmwareUpdate);
    if (release != nullptr) {
        release(releaseArg);
    }
    return 1;
}
