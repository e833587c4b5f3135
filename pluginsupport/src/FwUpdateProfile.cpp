/*
 * Copies a firmware-update port setup into the serial handler's fields and forces parity 0; Open
 * reads these fields, so they take effect at the next Open.
 */
#include "pluginsupport/FwUpdateProfile.h"

#include "pluginsupport/RS232Handler.h"

namespace pluginsupport {

void ApplyPortSetup(CRS232Handler& port, const FwPortSetup& setup) {
    port.baudIndex = setup.baudIndex;
    port.parity = 0;
    port.readIntervalTimeout = setup.readInterval;
    port.readTotalTimeoutMultiplier = setup.readMultiplier;
    port.readTotalTimeoutConstant = setup.readConstant;
}

} // namespace pluginsupport
