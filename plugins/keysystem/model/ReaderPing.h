// Finding a reader on a port: a short look with each protocol in turn, the port closed again
// on every path. No Qt.
#pragma once

#include <cstdint>
#include <optional>

namespace tolvane {

// The protocol of the reader on port `portIndex` (0 is COM1): kDeviceModBus when a reader
// answers the read of its ping coil at 115200 baud, whatever the coil holds, else
// kDeviceLegacy when a reader identifies itself at 9600 baud; nothing when none answers or
// the port cannot be taken.
std::optional<std::uint8_t> FindReader(std::uint8_t portIndex);

} // namespace tolvane
