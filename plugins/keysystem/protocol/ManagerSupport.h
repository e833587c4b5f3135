// What both protocol managers build their operations from, whatever the wire below them.
#pragma once

#include <pluginsupport/RS232Handler.h>

#include <mutex>

namespace tolvane {

namespace manager_support {

// Writes an output when the caller gave a place for it.
template <typename T, typename V> void Put(T* out, V value) {
    if (out != nullptr) {
        *out = static_cast<T>(value);
    }
}

// Runs `body` under the port handler's lock, so that its exchanges never interleave with
// another thread's: 1 when it succeeded, 0 when it failed or the manager is not bound to a
// transport and a port (then nothing is locked or touched).
template <typename Transport, typename Body>
int RunLocked(const Transport* transport, CRS232Handler* port, Body&& body) {
    if (transport == nullptr || port == nullptr) {
        return 0;
    }
    std::lock_guard<decltype(port->lock)> hold(port->lock);
    return body() ? 1 : 0;
}

} // namespace manager_support

} // namespace tolvane
