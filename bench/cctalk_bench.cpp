// Simple polls (header 254, five bytes out, five back) through Serilon against the ccTalk
// simulator on a pseudo-terminal, with no line pacing. Reports per transaction:
//   real time    - wall time of the round trip through the pseudo-terminal and simulator
//   library_us   - the calling thread's own time in the library and its system calls
//   wire_us_9600 - what the same ten bytes take on a real line at 9600 baud
//   library_pct  - CPU time as a share of that wire time (target: below 2 %)
// And a ping as the validator's plug-in makes it (a session, the build code asked with three
// attempts, the session ended) on a line that never goes quiet: its real time is what the
// autodetect spends on such a port, about three times the echo and reply waits.
#include <cctalk/cctalk_slave.h>
#include <harness/noisy_line.h>
#include <harness/pty_device.h>
#include <serilon/Serilon.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// 5 request bytes and 5 reply bytes, 10 bits each (start, 8 data, stop); the echo is the
// request itself on the single-wire bus and costs no extra line time.
constexpr double kWireMicrosecondsAt9600 = 10 * 10 * 1e6 / 9600;

double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void SimplePoll(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::cctalk::CcTalkSlave slave(ports, "COM3");
    slave.Start();
    std::uint8_t session = 0xFF;
    if (CCT_StartSession(2, 0, 3, &session, 2) != 1) {
        state.SkipWithError("cannot open the simulated port");
        CCT_EndSession(session);
        return;
    }
    std::int64_t failed = 0;
    const double cpuStart = ThreadCpuMicroseconds();
    for (auto _ : state) {
        failed += CCT_SimplePoll(session) == 1 ? 0 : 1;
    }
    const double cpuPerPoll =
        (ThreadCpuMicroseconds() - cpuStart) / static_cast<double>(state.iterations());
    CCT_EndSession(session);
    slave.Stop();
    if (failed != 0) {
        state.SkipWithError("a simple poll failed");
    }
    state.counters["polls_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["library_us"] = cpuPerPoll;
    state.counters["wire_us_9600"] = kWireMicrosecondsAt9600;
    state.counters["library_pct"] = 100 * cpuPerPoll / kWireMicrosecondsAt9600;
}

void PingOnANoisyLine(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::NoisyLine line(ports, "COM5");
    std::int64_t answered = 0;
    for (auto _ : state) {
        std::uint8_t session = 0xFF;
        if (CCT_StartSession(4, 0, 3, &session, 2) == 1) {
            std::uint8_t code[255] = {};
            std::uint32_t n = 0;
            answered += CCT_RequestBuildCode(session, code, &n);
        }
        CCT_EndSession(session);
    }
    if (answered != 0) {
        state.SkipWithError("a line of noise answered the ping");
    }
}

} // namespace

BENCHMARK(SimplePoll)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PingOnANoisyLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
