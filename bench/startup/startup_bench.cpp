// Start-up time as a user meets it: from exec of the program to its main window painted, for
// Pantegra with every plug-in of the build tree registered, beside a bare Qt Widgets window.
// Both run on the offscreen platform unless QT_QPA_PLATFORM says otherwise (an X display
// under Xvfb works too), and end at their first paint (PANTEGRA_EXIT_WHEN_SHOWN).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs `program` to its end; false when it could not start or did not end with status 0.
bool RunToEnd(const char* program) {
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeStartup(benchmark::State& state, const char* program) {
    setenv("PANTEGRA_EXIT_WHEN_SHOWN", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PANTEGRA_HKLM", PANTEGRA_BENCH_HIVE, 0);
    for (auto _ : state) {
        if (!RunToEnd(program)) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
    }
}

void BM_StartBareWindow(benchmark::State& state) {
    TimeStartup(state, PANTEGRA_BENCH_BARE_WINDOW);
}

void BM_StartPantegra(benchmark::State& state) {
    TimeStartup(state, PANTEGRA_BENCH_PROGRAM);
}

// Wall time: the child's time is what counts, not this process's.
BENCHMARK(BM_StartBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StartPantegra)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
