// The plug-ins' port handler on the scripted device's COM1, with a reply time-out of 1 ms so a
// run that falls short ends at once (a reply that is complete ends a read as soon as it is in).
#pragma once

#include "scripted_device.h"

#include <pluginsupport/RS232Handler.h>

#include <cstdint>
#include <cstdlib>

namespace fuzzing {

struct HandlerLine {
    explicit HandlerLine(std::int32_t baudIndex) {
        port.Reserve();
        port.portIndex = 0;
        port.baudIndex = baudIndex;
        port.readIntervalTimeout = 1;
        port.readTotalTimeoutMultiplier = 0;
        port.readTotalTimeoutConstant = 1;
        if (!port.Open()) {
            std::abort();
        }
    }
    ScriptedDevice device{"COM1"};
    CRS232Handler port;
};

} // namespace fuzzing
