// Finding a reader on a port.
#include <optional>

#include "common/plugin_interface.h"
#include "entry/TolvaneApp.h"
#include "model/ReaderInfo.h"
#include "model/ReaderPing.h"
#include "pluginsupport/PluginApp.h"

// The flag holds the protocol as the models name it.
static_assert(tolvane::kProtocolModBus == tolvane::kDeviceModBus &&
              tolvane::kProtocolLegacy == tolvane::kDeviceLegacy);

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    const std::optional<std::uint8_t> found = tolvane::FindReader(portIndex);
    if (!found) {
        return 0;
    }
    tolvane::protocolFlag = *found;
    return 1;
}
