// Two simulators for trying the serial layer by hand: one that echoes, one that never answers.
#pragma once

#include "harness/pty_device.h"

#include <string>

namespace devsim {

class EchoSimulator {
public:
    EchoSimulator(const PortsDirectory& ports, const std::string& comName);

private:
    PtyDevice device_;
};

class SilentSimulator {
public:
    SilentSimulator(const PortsDirectory& ports, const std::string& comName);

private:
    PtyDevice device_;
};

} // namespace devsim
