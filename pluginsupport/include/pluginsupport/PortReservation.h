// Taking a plug-in's serial port: a reservation given back however an attempt ends, and an
// open that is tried a few times (another program may be letting go of the port).
#pragma once

#include <cstdint>

class CRS232Handler;

namespace pluginsupport {

// Reserves the handler for the life of the object; the destructor gives the reservation back
// (which closes the port when it was the last one) unless Keep was called.
class CReservedPort {
public:
    explicit CReservedPort(CRS232Handler& port);
    ~CReservedPort();
    CReservedPort(const CReservedPort&) = delete;
    CReservedPort& operator=(const CReservedPort&) = delete;

    // False when the port was already reserved (in use).
    bool Held() const { return held_; }
    // The reservation now belongs to someone else (a window that will release it).
    void Keep() { held_ = false; }

private:
    CRS232Handler& port_;
    bool held_;
};

// How often a start or an update tries to open its port.
inline constexpr int kOpenAttempts = 3;
// Opens the port with the settings already in the handler, up to `attempts` times.
bool OpenWithRetries(CRS232Handler& port, int attempts = kOpenAttempts);

} // namespace pluginsupport
