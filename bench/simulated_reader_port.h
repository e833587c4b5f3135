// The port of a reader simulator on COM1 as the key-system benchmarks set it: 115200 baud, an
// interval time-out of a millisecond (replies of a known length end as soon as they are in).
#pragma once

#include <pluginsupport/RS232Handler.h>

#include <cstdint>

inline void SetSimulatedReaderPort(CRS232Handler& port, std::uint32_t totalTimeoutMs) {
    port.portIndex = 0;
    port.baudIndex = 4; // 115200
    port.readIntervalTimeout = 1;
    port.readTotalTimeoutMultiplier = 0;
    port.readTotalTimeoutConstant = totalTimeoutMs;
}
