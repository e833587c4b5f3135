/*
 * Puts a serial handler into the key's fixed line settings and read timeouts, leaving only the
 * port number to the caller.
 */
#include "protocol/KeyPort.h"

#include "pluginsupport/RS232Handler.h"

namespace tallivon {

void ConfigureKeyPort(CRS232Handler& port, std::int32_t portIndex) {
    port.SetPortIndex(portIndex);
    port.SetBaudIndex(kKeyBaudIndex);
    port.SetParity(0);
    port.rs485Mode = 0;
    port.SetReadTimeouts(kKeyReadInterval, kKeyReadMultiplier, kKeyReadConstant);
}

} // namespace tallivon
