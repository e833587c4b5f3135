// Finding a reader on a port, and the plug-in's version.
#include <memory>
#include <optional>

#include "common/plugin_interface.h"
#include "entry/TolvaneApp.h"
#include "model/ReaderInfo.h"
#include "model/ReaderSession.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/ProtocolManager.h"

namespace {

// One attempt with one protocol: reserves and opens the port with the settings of `kind`,
// makes a session for that protocol on it, and asks `question`. The port is closed again on
// every path. nullopt: the port could not be reserved or opened, so there is nothing more to
// try.
template <class Question>
std::optional<bool> Attempt(CRS232Handler& port, std::uint8_t kind, Question question) {
    const pluginsupport::CReservedPort reserved(port);
    if (!reserved.Held()) {
        return std::nullopt;
    }
    pluginsupport::ApplyPortSetup(port, tolvane::ReaderPortSetup(kind));
    if (!port.Open()) {
        return std::nullopt;
    }
    tolvane::CReaderSession session(kind, port);
    return question(session.Manager()) != 0;
}

} // namespace

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    CRS232Handler port;
    port.SetPortIndex(portIndex);
    // A ModBus reader answers the read of its ping coil, whatever the coil holds.
    const std::optional<bool> modbus =
        Attempt(port, tolvane::kProtocolModBus, [](tolvane::CProtocolManager& m) {
            std::uint32_t presence = 0;
            return m.Ping(&presence);
        });
    if (!modbus) {
        return 0;
    }
    if (*modbus) {
        tolvane::protocolFlag = tolvane::kProtocolModBus;
        return 1;
    }
    const std::optional<bool> legacy =
        Attempt(port, tolvane::kProtocolLegacy, [](tolvane::CProtocolManager& m) {
            std::uint16_t firmware = 0;
            std::uint16_t releaseDate = 0;
            std::uint16_t bugfix = 0;
            return m.Identify(&firmware, &releaseDate, &bugfix);
        });
    if (legacy.value_or(false)) {
        tolvane::protocolFlag = tolvane::kProtocolLegacy;
        return 1;
    }
    return 0;
}
