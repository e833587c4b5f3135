/*
 * A reservation tied to a scope and released only if it was taken, plus a bounded loop of
 * back-to-back open attempts.
 */
#include "pluginsupport/PortReservation.h"

#include "pluginsupport/RS232Handler.h"

namespace pluginsupport {

CReservedPort::CReservedPort(CRS232Handler& port) : port_(port), held_(port.Reserve()) {}

CReservedPort::~CReservedPort() {
    if (held_) {
        port_.Release();
    }
}

// Zero attempts returns false without trying; Open also fails on a port that is already open.
bool OpenWithRetries(CRS232Handler& port, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (port.Open()) {
            return true;
        }
    }
    return false;
}

} // namespace pluginsupport
