// The simulators the devsim program can start, by name. A device family adds one line to the
// table in simulators.cpp.
#pragma once

#include "harness/pty_device.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace devsim {

// A simulator that runs from construction to destruction, owning its pseudo-terminal.
class RunningSimulator {
public:
    virtual ~RunningSimulator() = default;
    // A line typed for this simulator on standard input, split into words ("key user"): the
    // answer to print, or empty when the simulator has no such command.
    virtual std::string InputLine(const std::vector<std::string>&) { return {}; }
};

// A simulator's own options from the command line ("mode=5" gives {"mode", "5"}); only the
// keys its table entry lists reach it.
using SimulatorOptions = std::map<std::string, std::string>;

using SimulatorFactory = std::unique_ptr<RunningSimulator> (*)(const PortsDirectory& ports,
                                                               const std::string& comName,
                                                               const SimulatorOptions& options);

// Holds any simulator class that starts answering in its constructor and stops in its
// destructor. A simulator with options of its own has the constructor
// `Sim(const PortsDirectory&, const std::string& comName, const SimulatorOptions&)`; one
// without has `Sim(const PortsDirectory&, const std::string& comName)`.
template <class Sim> class HeldSimulator final : public RunningSimulator {
public:
    HeldSimulator(const PortsDirectory& ports, const std::string& comName,
                  const SimulatorOptions& options)
        : sim_(Construct(ports, comName, options)) {}

    std::string InputLine(const std::vector<std::string>& words) override {
        if constexpr (requires(Sim & s) { s.InputLine(words); }) {
            return sim_->sim.InputLine(words);
        } else {
            return {};
        }
    }

private:
    struct Holder {
        template <class... Args>
        explicit Holder(Args&&... args) : sim(std::forward<Args>(args)...) {}
        Sim sim;
    };
    static std::unique_ptr<Holder> Construct(const PortsDirectory& ports,
                                             const std::string& comName,
                                             const SimulatorOptions& options) {
        if constexpr (std::is_constructible_v<Sim, const PortsDirectory&, const std::string&,
                                              const SimulatorOptions&>) {
            return std::make_unique<Holder>(ports, comName, options);
        } else {
            return std::make_unique<Holder>(ports, comName);
        }
    }
    std::unique_ptr<Holder> sim_;
};

template <class Sim>
std::unique_ptr<RunningSimulator> Make(const PortsDirectory& ports, const std::string& comName,
                                       const SimulatorOptions& options) {
    return std::make_unique<HeldSimulator<Sim>>(ports, comName, options);
}

struct SimulatorEntry {
    std::string_view name;
    std::string_view summary;
    SimulatorFactory create;
    // The keys of the simulator's own options, separated by blanks ("" for none).
    std::string_view options = {};
};

std::span<const SimulatorEntry> Simulators();
// nullptr when no simulator has that name.
const SimulatorEntry* FindSimulator(std::string_view name);

} // namespace devsim
