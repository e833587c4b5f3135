// devsim: runs simulated devices on pseudo-terminals linked as COM ports, until stopped.
//   devsim [--ports DIR] COM3=echo COM4=silent ...
//   devsim --list
#include "simulators.h"

#include "platform/serial_port.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: devsim [--ports DIR] COMn=SIMULATOR ...\n"
                 "       devsim --list\n"
                 "Links each simulator as COMn in the ports folder (default: $PANTEGRA_PORTS,\n"
                 "else the user's pantegra/ports folder) and runs them until interrupted.\n");
}

void PrintSimulators() {
    for (const devsim::SimulatorEntry& e : devsim::Simulators()) {
        std::printf("%-20.*s %.*s\n", int(e.name.size()), e.name.data(), int(e.summary.size()),
                    e.summary.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string portsPath;
    std::map<std::string, const devsim::SimulatorEntry*> wanted; // COM name -> simulator
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            PrintSimulators();
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        }
        if (arg == "--ports" && i + 1 < argc) {
            portsPath = argv[++i];
            continue;
        }
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            PrintUsage();
            return 2;
        }
        const std::string com = arg.substr(0, eq);
        const devsim::SimulatorEntry* entry = devsim::FindSimulator(arg.substr(eq + 1));
        if (entry == nullptr) {
            std::fprintf(stderr, "devsim: no simulator named \"%s\" (devsim --list)\n",
                         arg.substr(eq + 1).c_str());
            return 2;
        }
        if (!wanted.emplace(com, entry).second) {
            std::fprintf(stderr, "devsim: %s is given twice\n", com.c_str());
            return 2;
        }
    }
    if (wanted.empty()) {
        PrintUsage();
        return 2;
    }
    if (portsPath.empty()) {
        portsPath = platform::SerialPort::PortsDirectoryPath();
    }

    // Signals are taken by sigwait below; block them before any simulator thread starts so
    // that no thread is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        devsim::PortsDirectory ports(portsPath, false);
        std::vector<std::unique_ptr<devsim::RunningSimulator>> running;
        for (const auto& [com, entry] : wanted) {
            running.push_back(entry->create(ports, com));
            std::printf("%s: %.*s\n", com.c_str(), int(entry->name.size()), entry->name.data());
        }
        std::printf("ports folder %s; Ctrl+C stops\n", ports.Path().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        running.clear(); // stop every simulator before the folder goes
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
