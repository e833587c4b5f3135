// Start-up: the connections a device can be reached on.
#include "common/connection_entry.h"
#include "host/pantegra_app.h"
#include "platform/serial_port.h"

namespace pantegra {

bool CPantegraApp::ScanConnections() {
    const auto add = [this](const std::string& name, std::int32_t type) {
        auto entry = std::make_unique<CConnectionEntry>(name, type);
        connections_[name] = entry.get();
        connectionStore_.push_back(std::move(entry));
    };
    for (const std::string& port : platform::SerialPort::ListPorts()) {
        // A plug-in is handed the port as a byte-wide index: a port beyond it would open another.
        if (PortIndexReaches(port) && connections_.find(port) == connections_.end()) {
            add(port, kConnectionSerial);
        }
    }
    add(kFileConnectionName, kConnectionFile);
    return true;
}

} // namespace pantegra
