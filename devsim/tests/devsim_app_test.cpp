// The simulator table and the devsim program, driven through the real serial port.
#include "port_exchange.h"
#include "simulators.h"

#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::SerialPort;

// Writes `request` to an open port and returns what comes back within 300 ms.
Bytes Exchange(SerialPort& port, const Bytes& request) {
    EXPECT_TRUE(port.SetTimeouts({50, 0, 300, 0, 0}));
    return devsim_test::Exchange(port, request, std::uint32_t(request.size()));
}

TEST(SimulatorTable, NamesAreUniqueAndFound) {
    std::set<std::string_view> names;
    for (const devsim::SimulatorEntry& e : devsim::Simulators()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " is listed twice";
        EXPECT_EQ(devsim::FindSimulator(e.name), &e);
        EXPECT_NE(e.create, nullptr);
    }
    EXPECT_EQ(devsim::FindSimulator("no-such-device"), nullptr);
}

TEST(SimulatorTable, EchoAndSilentAnswerAsNamed) {
    devsim::PortsDirectory ports;
    auto echo = devsim::FindSimulator("echo")->create(ports, "COM3");
    auto silent = devsim::FindSimulator("silent")->create(ports, "COM4");
    SerialPort com3;
    SerialPort com4;
    ASSERT_TRUE(com3.Open("COM3")) << com3.LastError();
    ASSERT_TRUE(com4.Open("COM4")) << com4.LastError();
    EXPECT_EQ(Exchange(com3, {1, 2, 3}), (Bytes{1, 2, 3}));
    EXPECT_TRUE(Exchange(com4, {1, 2, 3}).empty());
}

// Runs the devsim program with `args`; returns its process id.
pid_t Spawn(const std::vector<std::string>& args) {
    const std::string program = std::string(std::getenv("PANTEGRA_BIN_DIR")) + "/devsim";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(DevsimProgram, RunsSimulatorsUntilTerminated) {
    devsim::PortsDirectory scratch;
    const std::string dir = scratch.Path() + "/ports";
    const pid_t pid = Spawn({"--ports", dir, "COM7=echo", "COM12=silent"});
    ASSERT_GT(pid, 0);
    const auto start = std::chrono::steady_clock::now();
    while (!(std::filesystem::exists(dir + "/COM7") && std::filesystem::exists(dir + "/COM12")) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("PANTEGRA_PORTS", dir.c_str(), 1);
    {
        SerialPort com7;
        EXPECT_TRUE(com7.Open("\\\\.\\COM7")) << com7.LastError();
        EXPECT_EQ(Exchange(com7, {0x55, 0xAA}), (Bytes{0x55, 0xAA}));
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the folder devsim made was left behind";
}

TEST(DevsimProgram, RefusesBadArguments) {
    devsim::PortsDirectory ports;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"COM3=no-such-device"},
                                                 {"COM3"},
                                                 {},
                                                 {"COM3=echo", "COM3=echo"},
                                                 {"tty1=echo"}}) {
        EXPECT_NE(WaitExit(Spawn(args)), 0) << (args.empty() ? "" : args[0]);
    }
}

} // namespace
