#include "simulators.h"

#include "basic_simulators.h"
#include "keysystem_legacy/legacy_reader_sim.h"

#include <algorithm>
#include <array>

namespace devsim {
namespace {

// One line per simulator: name on the command line, what it is, how it is made.
constexpr std::array kSimulators{
    SimulatorEntry{"echo", "returns every byte it receives", Make<EchoSimulator>},
    SimulatorEntry{"silent", "takes every byte and never answers", Make<SilentSimulator>},
    SimulatorEntry{"keysystem-legacy", "key-system reader on the legacy byte protocol at 9600 baud",
                   Make<LegacyReaderSim>},
};

} // namespace

std::span<const SimulatorEntry> Simulators() {
    return kSimulators;
}

const SimulatorEntry* FindSimulator(std::string_view name) {
    const auto it = std::find_if(kSimulators.begin(), kSimulators.end(),
                                 [&](const SimulatorEntry& e) { return e.name == name; });
    return it != kSimulators.end() ? &*it : nullptr;
}

} // namespace devsim
