// The simulators the devsim program can start, by name. A device family adds one line to the
// table in simulators.cpp.
#pragma once

#include "harness/pty_device.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace devsim {

// A simulator that runs from construction to destruction, owning its pseudo-terminal.
class RunningSimulator {
public:
    virtual ~RunningSimulator() = default;
};

using SimulatorFactory = std::unique_ptr<RunningSimulator> (*)(const PortsDirectory& ports,
                                                               const std::string& comName);

// Holds any simulator class that starts answering in its constructor
// `Sim(const PortsDirectory&, const std::string& comName)` and stops in its destructor.
template <class Sim> class HeldSimulator final : public RunningSimulator {
public:
    HeldSimulator(const PortsDirectory& ports, const std::string& comName) : sim_(ports, comName) {}

private:
    Sim sim_;
};

template <class Sim>
std::unique_ptr<RunningSimulator> Make(const PortsDirectory& ports, const std::string& comName) {
    return std::make_unique<HeldSimulator<Sim>>(ports, comName);
}

struct SimulatorEntry {
    std::string_view name;
    std::string_view summary;
    SimulatorFactory create;
};

std::span<const SimulatorEntry> Simulators();
// nullptr when no simulator has that name.
const SimulatorEntry* FindSimulator(std::string_view name);

} // namespace devsim
