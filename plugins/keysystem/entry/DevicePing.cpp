// Finding a reader on a port, and the plug-in's version.
#include <memory>

#include "common/plugin_interface.h"
#include "common/version_info.h"
#include "common/version_septet.h"
#include "entry/TolvaneApp.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"
#include "protocol/VGLegacy.h"
#include "protocol/VGLegacyManagerTL.h"

namespace {

// Gives the reservation back (which closes the port) however the attempt ends.
class ReservedPort {
public:
    explicit ReservedPort(CRS232Handler& port) : port_(port), held_(port.Reserve()) {}
    ~ReservedPort() {
        if (held_) {
            port_.Release();
        }
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;
    bool Held() const { return held_; }

private:
    CRS232Handler& port_;
    bool held_;
};

// nullopt: the port could not be reserved or opened, so there is nothing more to try.
std::optional<bool> TryModBus(CRS232Handler& port) {
    ReservedPort reserved(port);
    if (!reserved.Held()) {
        return std::nullopt;
    }
    pluginsupport::ApplyPortSetup(port, tolvane::kModBusReaderPort);
    if (!port.Open()) {
        return std::nullopt;
    }
    CModBus master;
    CModBusManager manager;
    manager.Init(&master, &port);
    // The read counts, whatever the coil holds.
    std::uint32_t presence = 0;
    return manager.Ping(&presence) != 0;
}

std::optional<bool> TryLegacy(CRS232Handler& port) {
    ReservedPort reserved(port);
    if (!reserved.Held()) {
        return std::nullopt;
    }
    pluginsupport::ApplyPortSetup(port, tolvane::kLegacyReaderPort);
    if (!port.Open()) {
        return std::nullopt;
    }
    CVGLegacy transport;
    CVGLegacyManagerTL manager;
    manager.Init(&transport, &port);
    std::uint16_t firmware = 0;
    std::uint16_t releaseDate = 0;
    std::uint16_t bugfix = 0;
    return manager.Identify(&firmware, &releaseDate, &bugfix) != 0;
}

} // namespace

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    CRS232Handler port;
    port.SetPortIndex(portIndex);
    const std::optional<bool> modbus = TryModBus(port);
    if (!modbus) {
        return 0;
    }
    if (*modbus) {
        protocolFlag = tolvane::kProtocolModBus;
        return 1;
    }
    if (TryLegacy(port).value_or(false)) {
        protocolFlag = tolvane::kProtocolLegacy;
        return 1;
    }
    return 0;
}

extern "C" std::int32_t Device_GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                                             std::uint8_t* productRelease,
                                             std::uint8_t* buildNumber, std::uint8_t* day,
                                             std::uint8_t* month, std::int32_t* year) {
    const pantegra::CVersionInfo info;
    return pantegra::WriteVersionSeptet(pantegra::ParseVersionSeptet(info), productMajor,
                                        productMinor, productRelease, buildNumber, day, month,
                                        year);
}
