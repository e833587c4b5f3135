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
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using devsim_test::Arrived;
using devsim_test::Exchange;
using platform::SerialPort;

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
    auto echo = devsim::FindSimulator("echo")->create(ports, "COM3", {});
    auto silent = devsim::FindSimulator("silent")->create(ports, "COM4", {});
    SerialPort com3;
    SerialPort com4;
    ASSERT_TRUE(com3.Open("COM3")) << com3.LastError();
    ASSERT_TRUE(com4.Open("COM4")) << com4.LastError();
    EXPECT_EQ(devsim_test::WholeReply(com3, {1, 2, 3}, ports.Path()), (Bytes{1, 2, 3}));
    EXPECT_TRUE(devsim_test::WholeReply(com4, {1, 2, 3}, ports.Path()).empty());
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

TEST(DevsimProgram, RefusesBadArguments) {
    devsim::PortsDirectory ports;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"COM3=no-such-device"},
                                                 {"COM3"},
                                                 {},
                                                 {"COM3=echo", "COM3=echo"},
                                                 {"tty1=echo"},
                                                 {"COM3=echo:no-such-option"},
                                                 {"COM3=echo:mode=5"}, // echo has no own options
                                                 {"COM3=echo:delay=soon"},
                                                 {"COM3=echo:split=0"},
                                                 {"COM3=echo:badcrc=0"},
                                                 {"COM3=echo:replug-after=100"}}) {
        EXPECT_NE(WaitExit(Spawn(args)), 0) << (args.empty() ? "" : args[0]);
    }
}

// devsim with its standard input and output on pipes, for commands and their answers.
class RunningDevsim {
public:
    explicit RunningDevsim(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        int err[2];
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        const std::string program = std::string(std::getenv("PANTEGRA_BIN_DIR")) + "/devsim";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        commands_ = in[1];
        answers_.fd = out[0];
        errors_.fd = err[0];
    }
    ~RunningDevsim() {
        ::close(commands_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            WaitExit(pid_);
        }
        ::close(answers_.fd);
        ::close(errors_.fd);
    }

    // The next line devsim prints that contains `text` (skipping others), or "" when none
    // comes within 30 s (or devsim ended).
    std::string AwaitLine(const std::string& text) { return answers_.Await(text); }
    // The same on its standard error.
    std::string AwaitErrorLine(const std::string& text) { return errors_.Await(text); }
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        EXPECT_EQ(::write(commands_, line.data(), line.size()), ssize_t(line.size()));
    }
    // Returns once every device has taken all the host wrote and its answers are on the line:
    // what has not reached the host by then never comes.
    void Settle() {
        Send("settle");
        EXPECT_EQ(AwaitLine("settle"), "settled");
    }
    // Ends devsim as Ctrl+C does; its exit status.
    int Terminate() {
        ::kill(pid_, SIGTERM);
        const int status = WaitExit(pid_);
        pid_ = -1;
        return status;
    }

private:
    struct Output {
        int fd = -1;
        std::string buffer;

        std::string Await(const std::string& text) {
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
                for (std::size_t eol; (eol = buffer.find('\n')) != std::string::npos;) {
                    const std::string line = buffer.substr(0, eol);
                    buffer.erase(0, eol + 1);
                    if (line.find(text) != std::string::npos) {
                        return line;
                    }
                }
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) {
                    char chunk[256];
                    const ssize_t n = ::read(fd, chunk, sizeof chunk);
                    if (n <= 0) {
                        return {};
                    }
                    buffer.append(chunk, std::size_t(n));
                }
            }
            return {};
        }
    };

    pid_t pid_ = -1;
    int commands_ = -1;
    Output answers_;
    Output errors_;
};

TEST(DevsimProgram, RunsSimulatorsUntilTerminated) {
    devsim::PortsDirectory scratch;
    const std::string dir = scratch.Path() + "/ports";
    RunningDevsim devsim({"--ports", dir, "COM7=echo", "COM12=silent"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    EXPECT_TRUE(std::filesystem::exists(dir + "/COM12"));
    ::setenv("PANTEGRA_PORTS", dir.c_str(), 1);
    {
        SerialPort com7;
        EXPECT_TRUE(com7.Open("\\\\.\\COM7")) << com7.LastError();
        EXPECT_EQ(Exchange(com7, {0x55, 0xAA}, 2), (Bytes{0x55, 0xAA}));
    }
    EXPECT_EQ(devsim.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the folder devsim made was left behind";
}

// Line options spoil any simulator's replies: a spoiled last byte, a short reply, silence, and
// a reply held back and sent in pieces far apart (longer than a host usually waits) that still
// arrives whole.
TEST(DevsimProgram, LineOptionsSpoilAnySimulatorsReplies) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM3=echo:badcrc", "COM4=echo:short=1",
                          "COM5=echo:silent", "COM6=echo:split=1,gap=150,delay=600,pace"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    SerialPort com3;
    SerialPort com4;
    SerialPort com5;
    SerialPort com6;
    ASSERT_TRUE(com3.Open("COM3")) << com3.LastError();
    ASSERT_TRUE(com4.Open("COM4")) << com4.LastError();
    ASSERT_TRUE(com5.Open("COM5")) << com5.LastError();
    ASSERT_TRUE(com6.Open("COM6")) << com6.LastError();
    EXPECT_EQ(Exchange(com3, {1, 2, 3}, 3), (Bytes{1, 2, 0xFC}));
    EXPECT_EQ(Exchange(com4, {1, 2, 3}, 2), (Bytes{1, 2}));
    devsim_test::Write(com5, {1, 2, 3});
    EXPECT_EQ(Exchange(com6, {1, 2, 3}, 3), (Bytes{1, 2, 3})) << "pieces and pacing lose nothing";
    devsim.Settle();
    EXPECT_TRUE(Arrived(com4).empty()) << "the short reply went on";
    EXPECT_TRUE(Arrived(com5).empty()) << "the silent line answered";
}

// Commands on standard input: a device falls silent and answers again, is unplugged (the
// open port hangs up and the name vanishes) and plugged in again under the same name.
TEST(DevsimProgram, CommandsSilenceUnplugAndReplugADevice) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM7=echo"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    SerialPort com7;
    ASSERT_TRUE(com7.Open("COM7")) << com7.LastError();
    EXPECT_EQ(Exchange(com7, {0x11}, 1), (Bytes{0x11}));

    devsim.Send("silence COM7");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: silent");
    devsim_test::Write(com7, {0x22});
    devsim.Settle();
    EXPECT_TRUE(Arrived(com7).empty()) << "the silent line answered";
    devsim.Send("answer COM7");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: answering");
    EXPECT_EQ(Exchange(com7, {0x33}, 1), (Bytes{0x33}));

    devsim.Send("unplug COM7");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: unplugged");
    Bytes buffer(1);
    std::uint32_t got = 0;
    ASSERT_TRUE(com7.SetTimeouts({0, 0, devsim_test::kHangBoundMs, 0, 0}));
    EXPECT_FALSE(com7.Read(buffer.data(), 1, got)) << "the open port did not hang up";
    EXPECT_FALSE(std::filesystem::exists(ports.Path() + "/COM7"));
    com7.Close();
    EXPECT_FALSE(com7.Open("COM7"));

    devsim.Send("replug COM7");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: plugged in");
    ASSERT_TRUE(com7.Open("COM7")) << com7.LastError();
    EXPECT_EQ(Exchange(com7, {0x44}, 1), (Bytes{0x44}));

    devsim.Send("unplug COM99");
    EXPECT_NE(devsim.AwaitLine("unknown"), "");
}

// Unplugged while it sends a reply at line speed and plugged in again straight after, a device
// comes back under its name each time: the new port waits for the old one to be gone.
TEST(DevsimProgram, ReplugStraightAfterUnplugWhileAPacedReplyIsSent) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM5=validator:pace"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    const Bytes requestManufacturer = {2, 0, 1, 246, 7};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        SerialPort com5;
        ASSERT_TRUE(com5.Open("COM5")) << com5.LastError();
        ASSERT_EQ(Exchange(com5, requestManufacturer, 1).size(), 1u) << "nothing came back";
        // The echo and the reply take some 15 ms at 9600 baud: the rest is still on its way.
        devsim.Send("unplug COM5\nreplug COM5");
        ASSERT_EQ(devsim.AwaitLine("COM5:"), "COM5: unplugged");
        ASSERT_EQ(devsim.AwaitLine("COM5:"), "COM5: plugged in");
    }
    SerialPort com5;
    ASSERT_TRUE(com5.Open("COM5")) << com5.LastError();
    const Bytes simplePoll = {2, 0, 1, 254, 255};
    EXPECT_EQ(Exchange(com5, simplePoll, 10), (Bytes{2, 0, 1, 254, 255, 1, 0, 2, 0, 253}));
    devsim.Settle();
    EXPECT_TRUE(Arrived(com5).empty()) << "more came than the echo and the reply";
    EXPECT_EQ(devsim.Terminate(), 0);
}

// A port that cannot come back (its name is taken in the ports folder) is reported on standard
// error and stays unplugged; the other devices run on, and a later replug brings it back.
TEST(DevsimProgram, AFailedReplugLeavesThatPortUnpluggedAndTheOthersRunning) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM5=echo", "COM6=echo"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    devsim.Send("unplug COM5");
    ASSERT_EQ(devsim.AwaitLine("COM5:"), "COM5: unplugged");
    const std::string com5Path = ports.Path() + "/COM5";
    ASSERT_EQ(::symlink("/dev/null", com5Path.c_str()), 0);
    devsim.Send("replug COM5");
    const std::string error = devsim.AwaitErrorLine("COM5");
    EXPECT_NE(error.find("stays unplugged"), std::string::npos) << error;
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;

    SerialPort com6;
    ASSERT_TRUE(com6.Open("COM6")) << com6.LastError();
    EXPECT_EQ(Exchange(com6, {0x66}, 1), (Bytes{0x66}));
    ASSERT_EQ(::unlink(com5Path.c_str()), 0);
    devsim.Send("replug COM5");
    EXPECT_EQ(devsim.AwaitLine("COM5:"), "COM5: plugged in");
    SerialPort com5;
    ASSERT_TRUE(com5.Open("COM5")) << com5.LastError();
    EXPECT_EQ(Exchange(com5, {0x55}, 1), (Bytes{0x55}));
    EXPECT_EQ(devsim.Terminate(), 0);
}

TEST(DevsimProgram, KeyReadersTakeDemoKeysFromStandardInput) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM7=keysystem-legacy", "COM8=echo"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    devsim.Send("COM7 apply");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: no key in the field");
    devsim.Send("COM7 key user");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: user key in the field");
    devsim.Send("COM7 key gold");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: no such demo key (user, recharge, config)");
    devsim.Send("COM7 key config");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: config key in the field");
    devsim.Send("COM7 apply");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: 0 configuration records applied");
    devsim.Send("COM7 nokey");
    EXPECT_EQ(devsim.AwaitLine("COM7:"), "COM7: field empty");
    devsim.Send("COM8 key user");
    EXPECT_NE(devsim.AwaitLine("unknown command for COM8"), "");
}

// A firmware update asks the technician to switch the validator off and on: typed into devsim,
// the port answers as the bootloader at 38400 baud, and back in the application as ccTalk.
TEST(DevsimProgram, ValidatorPowerCyclesIntoItsBootloaderAndBack) {
    devsim::PortsDirectory ports;
    RunningDevsim devsim({"--ports", ports.Path(), "COM7=validator"});
    ASSERT_NE(devsim.AwaitLine("Ctrl+C stops"), "");
    SerialPort com7;
    ASSERT_TRUE(com7.Open("COM7")) << com7.LastError();
    const Bytes simplePoll = {2, 0, 1, 254, 255};
    const Bytes pollAnswered = {2, 0, 1, 254, 255, 1, 0, 2, 0, 253};
    const Bytes probe = {0x80, 0x27, 0xA7, 0x27}; // address, command, the two check bytes
    const Bytes probeAccepted = {0x80, 0x31, 0xB1, 0x31};

    ASSERT_TRUE(com7.Configure(9600));
    EXPECT_EQ(Exchange(com7, simplePoll, 10), pollAnswered);
    devsim.Send("COM7 bootloader");
    EXPECT_NE(devsim.AwaitLine("COM7: switched off and on into the bootloader"), "");
    ASSERT_TRUE(com7.Configure(38400));
    EXPECT_EQ(Exchange(com7, probe, 4), probeAccepted);
    devsim.Send("COM7 application");
    EXPECT_NE(devsim.AwaitLine("COM7: switched off and on into the application"), "");
    ASSERT_TRUE(com7.Configure(9600));
    EXPECT_EQ(Exchange(com7, simplePoll, 10), pollAnswered);
}

} // namespace
