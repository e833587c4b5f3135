// One port of the devsim command line: "COMn=SIMULATOR[:OPTION,OPTION,...]". Options are the
// line faults every simulator takes, or the simulator's own key=value options.
#pragma once

#include "harness/pty_device.h"
#include "simulators.h"

#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

struct PortRequest {
    std::string comName;
    const SimulatorEntry* simulator = nullptr;
    Faults faults;
    std::optional<std::uint32_t> unplugAfterMs; // unplug this long after the start ...
    std::optional<std::uint32_t> replugAfterMs; // ... and plug in again this long after that
    SimulatorOptions own;                       // the simulator's own options
};

// Parses one argument; nullopt with `error` set when it is not a valid port request.
std::optional<PortRequest> ParsePortRequest(const std::string& argument, std::string& error);

// The line options, one per line, for --help.
const char* LineOptionsHelp();

} // namespace devsim
