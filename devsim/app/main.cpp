// devsim: runs simulated devices on pseudo-terminals linked as COM ports, until stopped.
//   devsim [--ports DIR] COM3=echo COM4=keysystem-modbus:delay=60,split=3 ...
//   devsim --list
// While it runs, commands on standard input change a port's line: silence COM3, answer COM3,
// unplug COM3, replug COM3; settle says when every device has answered all it was sent; and a
// line that starts with a port goes to its simulator (COM3 key user, COM3 nokey, COM3 bootloader).
#include "line_options.h"
#include "simulators.h"

#include "harness/fault_line.h"
#include "harness/quiet_watch.h"
#include "platform/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Splices the line-fault help in at %s. It is written to stdout for --help and to stderr when no
// port is given.
void PrintUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: devsim [--ports DIR] COMn=SIMULATOR[:OPTION,OPTION,...] ...\n"
        "       devsim --list\n"
        "Links each simulator as COMn in the ports folder (default: $PANTEGRA_PORTS,\n"
        "else the user's pantegra/ports folder) and runs them until interrupted.\n"
        "\n"
        "Options after a simulator's name spoil its line, for any simulator:\n"
        "%s"
        "A simulator's own options (KEY=VALUE) follow the same colon; --list names\n"
        "them. Example: COM3=keysystem-modbus:delay=60,split=3,gap=5\n"
        "\n"
        "Commands on standard input while it runs:\n"
        "  silence COMn       the device stops answering\n"
        "  answer COMn        it answers again\n"
        "  unplug COMn        the port vanishes; a program holding it open sees a hang-up\n"
        "  replug COMn        the port comes back under the same name\n"
        "  settle             says \"settled\" once every device has taken all the host sent\n"
        "                     and its answers are on the line (for scripts)\n"
        "  COMn key NAME      a key-system reader: puts a demo key into its field\n"
        "                     (user, recharge, config)\n"
        "  COMn nokey         takes the key out of the field\n"
        "  COMn refuse read|write FIRST[-LAST]\n"
        "                     the ModBus reader refuses requests for those addresses\n"
        "                     (exception 2); COMn refuse none takes every refusal back\n"
        "  COMn apply         a legacy reader: applies the configuration key in its field\n"
        "  COMn bootloader    a coin validator: switched off and on into its bootloader,\n"
        "                     as a firmware update asks\n"
        "  COMn application   a coin validator: switched off and on into its application\n",
        devsim::LineOptionsHelp());
}

// Prints the name padded to 20 columns, then the summary, with the own option keys indented under
// it when there are any. %.*s prints the string_views, which need not end in a NUL.
void PrintSimulators() {
    for (const devsim::SimulatorEntry& e : devsim::Simulators()) {
        std::printf("%-20.*s %.*s\n", int(e.name.size()), e.name.data(), int(e.summary.size()),
                    e.summary.data());
        if (!e.options.empty()) {
            std::printf("%-20s options: %.*s\n", "", int(e.options.size()), e.options.data());
        }
    }
}

// Owns a port's fault line and the simulator that talks through it. The line is built before the
// simulator, and shutdown resets the simulator first.
struct RunningPort {
    std::unique_ptr<devsim::FaultLine> line;
    std::unique_ptr<devsim::RunningSimulator> simulator;
};

// A timed unplug (plugIn false) or replug for one port, taken from unplug-after and replug-after.
// It is erased from the list once carried out.
struct ScheduledChange {
    Clock::time_point when;
    std::string comName;
    bool plugIn;
};

// How long settle waits for a device a host keeps busy.
constexpr int kSettleLimitMs = 10000;

// Carries out one command line; returns the answer to print. `folder` is the ports folder.
std::string Command(const std::string& text, std::map<std::string, RunningPort>& ports,
                    const std::string& folder) {
    // The first word is a verb or a port name; the second is the verb's port or the simulator's
    // first word.
    std::istringstream in(text);
    std::string verb;
    std::string com;
    in >> verb >> com;
    // An empty or all-blank line gets an empty answer, for which Say prints nothing.
    if (verb.empty()) {
        return {};
    }
    if (verb == "settle" && com.empty()) {
        // Whatever a host wrote before this command has been answered, or dropped by its
        // line, and nothing more will come of it: a script can tell a silent line from a slow
        // one without waiting out a guess.
        return devsim::AwaitQuietBehind(folder, kSettleLimitMs)
                   ? "settled"
                   : "not settled: a device is still busy after " +
                         std::to_string(kSettleLimitMs / 1000) + " s";
    }
    // A line that starts with a running port goes to its simulator, from the second word on. An
    // empty answer means the simulator has no such command.
    if (const auto target = ports.find(verb); target != ports.end()) {
        std::vector<std::string> words;
        // w.clear() runs before each read, so a read that finds nothing leaves w empty and ends
        // the loop.
        for (std::string w = com; !w.empty(); w.clear(), in >> w) {
            words.push_back(w);
        }
        const std::string answer = target->second.simulator->InputLine(words);
        return answer.empty() ? "unknown command for " + verb + ": \"" + text + "\""
                              : verb + ": " + answer;
    }
    // Otherwise the second word must name a running port for the line commands below.
    const auto it = ports.find(com);
    if (it == ports.end()) {
        return "unknown command or port: \"" + text +
               "\" (silence, answer, unplug or replug, then a port devsim runs; or settle)";
    }
    devsim::FaultLine& line = *it->second.line;
    if (verb == "silence") {
        line.SetSilent(true);
        return com + ": silent";
    }
    if (verb == "answer") {
        line.SetSilent(false);
        return com + ": answering";
    }
    if (verb == "unplug") {
        return com + (line.Unplug() ? ": unplugged" : ": was not plugged in");
    }
    if (verb == "replug") {
        // Replug may throw when the port cannot be made again. The message goes to stderr, and the
        // empty answer makes Say print nothing more.
        try {
            return com + (line.Replug() ? ": plugged in" : ": was plugged in already");
        } catch (const std::exception& e) {
            // Only this device is out; the others run on, and a later replug may bring it back.
            std::fprintf(stderr, "devsim: %s stays unplugged: %s\n", com.c_str(), e.what());
            return {};
        }
    }
    return "unknown command \"" + verb + "\" (silence, answer, unplug, replug)";
}

// Flushes each answer at once, so a script reading stdout through a pipe sees it without waiting
// for the buffer to fill.
void Say(const std::string& text) {
    if (!text.empty()) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string portsPath;
    std::vector<devsim::PortRequest> wanted;
    // Arguments are taken in order, and --list or --help ends the program at once even after port
    // arguments. A --ports with nothing after it is parsed as a port request and refused.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            PrintSimulators();
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--ports" && i + 1 < argc) {
            portsPath = argv[++i];
            continue;
        }
        std::string error;
        std::optional<devsim::PortRequest> request = devsim::ParsePortRequest(arg, error);
        if (!request) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return 2;
        }
        // Each COM name may be given only once. Exit status 2 marks a command-line error, and 1 a
        // failure while setting up or running.
        for (const devsim::PortRequest& other : wanted) {
            if (other.comName == request->comName) {
                std::fprintf(stderr, "devsim: %s is given twice\n", other.comName.c_str());
                return 2;
            }
        }
        wanted.push_back(std::move(*request));
    }
    if (wanted.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    if (portsPath.empty()) {
        portsPath = platform::SerialPort::PortsDirectoryPath();
    }

    // Signals are taken through a descriptor below; block them before any simulator thread
    // starts so that no thread is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // The blocked signals become readable on this descriptor, which the poll below watches
    // alongside standard input.
    const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("devsim: signalfd");
        return 1;
    }

    try {
        devsim::PortsDirectory ports(portsPath, false);
        std::map<std::string, RunningPort> running;
        std::vector<ScheduledChange> changes;
        const Clock::time_point start = Clock::now();
        for (const devsim::PortRequest& r : wanted) {
            RunningPort port;
            // Connect is checked only after the simulator is built. A failure throws out of the
            // try, so the ports made so far are destroyed and devsim exits with 1.
            port.line = std::make_unique<devsim::FaultLine>(ports, r.comName);
            port.simulator = r.simulator->create(port.line->Inside(), r.comName, r.own);
            if (!port.line->Connect()) {
                throw std::runtime_error(r.comName + ": the simulator made no port");
            }
            port.line->SetFaults(r.faults);
            // Times count from one shared start: unplug-after=500,replug-after=200 unplugs at 500
            // ms and plugs in again at 700 ms.
            if (r.unplugAfterMs) {
                const Clock::time_point out = start + std::chrono::milliseconds(*r.unplugAfterMs);
                changes.push_back({out, r.comName, false});
                if (r.replugAfterMs) {
                    changes.push_back(
                        {out + std::chrono::milliseconds(*r.replugAfterMs), r.comName, true});
                }
            }
            std::printf("%s: %.*s\n", r.comName.c_str(), int(r.simulator->name.size()),
                        r.simulator->name.data());
            running.emplace(r.comName, std::move(port));
        }
        std::printf("ports folder %s; Ctrl+C stops\n", ports.Path().c_str());
        std::fflush(stdout);

        bool readInput = true;
        std::string pending;
        for (;;) {
            // Poll waits for the nearest scheduled change, rounded up so it does not wake before
            // it is due, with 0.4 ms left giving 1. With no changes it waits without limit (-1),
            // and an overdue change gives 0.
            int waitMs = -1;
            const Clock::time_point now = Clock::now();
            for (const ScheduledChange& c : changes) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(c.when - now).count();
                waitMs = waitMs < 0 ? int(std::max<long long>(left, 0))
                                    : std::min(waitMs, int(std::max<long long>(left, 0)));
            }
            pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            // Once standard input has ended it is left out of the poll, since at its end it would
            // be reported readable on every call.
            const int r = ::poll(fds, readInput ? 2 : 1, waitMs);
            // EINTR just goes round again. Any other poll error ends the loop and shuts down as a
            // signal does.
            if (r < 0 && errno != EINTR) {
                break;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                break; // Ctrl+C or a termination request
            }
            // Due changes go through the same Command path as typed unplug and replug lines, so
            // their answers print the same way.
            for (auto it = changes.begin(); it != changes.end();) {
                if (it->when <= Clock::now()) {
                    Say(Command((it->plugIn ? "replug " : "unplug ") + it->comName, running,
                                ports.Path()));
                    it = changes.erase(it);
                } else {
                    ++it;
                }
            }
            if (readInput && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[512];
                const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                // Zero means end of input and a negative value a read error. Either one stops
                // reading commands for good while the ports keep running.
                if (n <= 0) {
                    readInput = false; // no more commands (started without a terminal)
                    continue;
                }
                pending.append(buffer, std::size_t(n));
                // Only complete lines are carried out; the text after the last newline waits in
                // `pending` for the next read. A trailing carriage return is dropped.
                for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                    std::string line = pending.substr(0, eol);
                    pending.erase(0, eol + 1);
                    if (!line.empty() && line.back() == '\r') {
                        line.pop_back();
                    }
                    Say(Command(line, running, ports.Path()));
                }
                // A partial line beyond 4096 bytes is discarded, so input without newlines cannot
                // make `pending` grow without limit.
                if (pending.size() > 4096) {
                    pending.clear(); // no command is that long
                }
            }
        }
        // Stop every simulator before its line, and every line before the folder goes.
        for (auto& [com, port] : running) {
            port.simulator.reset();
            port.line.reset();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
