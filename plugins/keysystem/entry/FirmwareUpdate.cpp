// Device_UpdateFirmware: the whole update, with its dialogs and messages, inside the call. The
// ping tells the reader's protocol, which decides its bootloader and that bootloader's line.
#include "common/plugin_interface.h"
#include "entry/FirmwareIds.h"
#include "entry/TolvaneApp.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "pluginsupport_ui/FirmwareUpdateRun.h"
#include "ui/KeySystemTexts.h"

extern "C" std::int32_t Device_UpdateFirmware(void* /*hostFrame*/, std::uint8_t portIndex,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    if (Device_Ping(portIndex) == 0) {
        return 0;
    }
    const bool framed = tolvane::protocolFlag == tolvane::kProtocolModBus;
    const pluginsupport::FirmwareUpdateSetup setup{
        tolvane::KeySystemResources(), tolvane::kIdsSelectFirmware, tolvane::kIdsCannotOpenPort,
        tolvane::kContainerMessages,   tolvane::kRegistrationKey,   tolvane::kFwProfile};
    pluginsupport::UpdateFirmwareOnPort(
        nullptr, portIndex, framed ? tolvane::kFramedBootPort : tolvane::kLegacyBootPort,
        framed ? CFWUpdate::kFramed : CFWUpdate::kLegacy, setup);
    pluginsupport::DeviceStart{.release = release, .releaseArg = releaseArg}.GiveBack();
    return 1;
}
