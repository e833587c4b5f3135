#include "model/ReaderPing.h"

#include "model/ReaderInfo.h"
#include "model/ReaderSession.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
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
    pluginsupport::ApplyPortSetup(port, ReaderPortSetup(kind));
    if (!port.Open()) {
        return std::nullopt;
    }
    CReaderSession session(kind, port);
    return question(session.Manager()) != 0;
}

} // namespace

std::optional<std::uint8_t> FindReader(std::uint8_t portIndex) {
    CRS232Handler port;
    port.SetPortIndex(portIndex);
    const std::optional<bool> modbus = Attempt(port, kDeviceModBus, [](CProtocolManager& m) {
        std::uint32_t presence = 0;
        return m.Ping(&presence);
    });
    if (!modbus) {
        return std::nullopt;
    }
    if (*modbus) {
        return kDeviceModBus;
    }
    const std::optional<bool> legacy = Attempt(port, kDeviceLegacy, [](CProtocolManager& m) {
        std::uint16_t firmware = 0;
        std::uint16_t releaseDate = 0;
        std::uint16_t bugfix = 0;
        return m.Identify(&firmware, &releaseDate, &bugfix);
    });
    if (legacy.value_or(false)) {
        return kDeviceLegacy;
    }
    return std::nullopt;
}

} // namespace tolvane
