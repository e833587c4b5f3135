// Opening the validator window against the validator simulator, as the host does, until it
// shows the pages it read (Write enabled).
#include "open_probe.h"
#include "window/validator_window_fixture.h"

namespace {

class ValidatorOpening : public validator_test::ValidatorSimWindowTest {
public:
    void Run(benchmark::State& state) {
        SetUp();
        window_open::MeasureOpenings(
            state, [this] { StartWindow(); },
            [this] { return window && window->ButtonEnabled(qv4hd::kIdWrite); },
            [this] { CloseWindow(); });
        TearDown();
    }

private:
    void TestBody() override {}
};

void ValidatorWindowOpen(benchmark::State& state) {
    ValidatorOpening().Run(state);
}

BENCHMARK(ValidatorWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
