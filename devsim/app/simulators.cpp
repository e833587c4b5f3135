/*
 * Holds devsim's table of simulators, each with a name, summary, factory and own-option keys, and
 * looks entries up by name for the command line. WithOwnOptions builds a simulator and then feeds
 * it the parsed options one by one. LegacyReaderOnTheLine also sets the legacy reader's exchange
 * gap on top of that. Make wraps each class behind the single SimulatorFactory type, so every
 * table line is built the same way.
 */
#include "simulators.h"

#include "basic_simulators.h"
#include "bootloader/framed_bootloader.h"
#include "bootloader/legacy_bootloader.h"
#include "datakey/datakey_sim.h"
#include "harness/noisy_line.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "mdbinterface/mdb_interface_sim.h"
#include "validator/validator_sim.h"

#include <cctalk/cctalk_slave.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace devsim {
namespace {

// A simulator whose own options are applied one by one after it starts; a value it refuses
// ends devsim with a message.
template <class Sim> struct WithOwnOptions {
    // HeldSimulator picks this three-argument constructor, so the wrapped simulator receives its
    // own options. Keys arrive in map order, and the first refused value throws, which main
    // reports before exiting with 1.
    WithOwnOptions(const PortsDirectory& ports, const std::string& comName,
                   const SimulatorOptions& options)
        : sim(ports, comName) {
        for (const auto& [key, value] : options) {
            if (!sim.ApplyOption(key, value)) {
                throw std::invalid_argument(comName + ": bad value for " + key + ": " + value);
            }
        }
    }
    std::string InputLine(const std::vector<std::string>& words) {
        // Forwards typed lines only when Sim has an InputLine. Otherwise the empty answer makes
        // devsim report an unknown command.
        if constexpr (requires(Sim & s) { s.InputLine(words); }) {
            return sim.InputLine(words);
        } else {
            return {};
        }
    }
    Sim sim;
};

// The legacy reader as a technician meets it: an exchange left half-way for 100 ms is
// forgotten.
struct LegacyReaderOnTheLine : WithOwnOptions<LegacyReaderSim> {
    LegacyReaderOnTheLine(const PortsDirectory& ports, const std::string& comName,
                          const SimulatorOptions& options)
        : WithOwnOptions(ports, comName, options) {
        // Runs after the base constructor has applied every own option, so this gap setting comes
        // last.
        sim.SetExchangeGap(LegacyReaderSim::kReaderExchangeGap);
    }
};

// One line per simulator: name on the command line, what it is, how it is made.
constexpr std::array kSimulators{
    SimulatorEntry{"echo", "returns every byte it receives", Make<EchoSimulator>},
    SimulatorEntry{"silent", "takes every byte and never answers", Make<SilentSimulator>},
    SimulatorEntry{"noisy", "sends bytes without a pause and never answers", Make<NoisyLine>},
    SimulatorEntry{"bootloader", "framed firmware bootloader (readers, coin validators)",
                   Make<FramedBootloaderSim>},
    SimulatorEntry{"legacy-bootloader", "byte-echo firmware bootloader of older readers",
                   Make<LegacyBootloaderSim>},
    SimulatorEntry{"cctalk", "ccTalk coin acceptor at address 2", Make<cctalk::RunningCcTalkSlave>},
    SimulatorEntry{"keysystem-modbus", "key-system ModBus reader, slave 5 (libmodbus)",
                   Make<WithOwnOptions<ModbusReaderSim>>,
                   "mode currency firmware release bugfix demo store refuseread refusewrite"},
    SimulatorEntry{"keysystem-legacy", "key-system reader on the legacy byte protocol at 9600 baud",
                   Make<LegacyReaderOnTheLine>, "mode firmware bugfix release extended demo"},
    SimulatorEntry{"mdb-interface", "coin-validator-to-MDB interface on ccTalk at address 2",
                   Make<MdbInterfaceSim>},
    SimulatorEntry{"datakey", "data key with its audit memory at 115200 baud", Make<DataKeySim>},
    SimulatorEntry{"validator",
                   "coin validator, professional (class 1), ccTalk 9600 + bootloader 38400",
                   Make<validator::ValidatorSimPreset<0>>},
    SimulatorEntry{"validator-full", "coin validator, full model (class 2), firmware 00.00.97",
                   Make<validator::ValidatorSimPreset<1>>},
    SimulatorEntry{"validator-restricted",
                   "coin validator, restricted (class 3), firmware 00.00.96",
                   Make<validator::ValidatorSimPreset<2>>},
    SimulatorEntry{"validator-kg", "coin validator inside a change-giver (class 4)",
                   Make<validator::ValidatorSimPreset<3>>},
    SimulatorEntry{"validator-t", "coin validator, T variant, firmware 00.00.06",
                   Make<validator::ValidatorSimPreset<4>>},
};

} // namespace

// A span over the whole table in its own order, as --list prints it.
std::span<const SimulatorEntry> Simulators() {
    return kSimulators;
}

// Linear search by exact, case-sensitive name. The pointer points into the namespace-scope table
// and stays valid for the whole run.
const SimulatorEntry* FindSimulator(std::string_view name) {
    const auto it = std::find_if(kSimulators.begin(), kSimulators.end(),
                                 [&](const SimulatorEntry& e) { return e.name == name; });
    return it != kSimulators.end() ? &*it : nullptr;
}

} // namespace devsim
