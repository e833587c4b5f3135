// Opening the data-key window against the data-key simulator until its first poll has found
// the key and enabled its commands.
#include "open_probe.h"
#include "window/dk_window_fixture.h"

namespace {

class DataKeyOpening : public dktest::WindowTest {
public:
    void Run(benchmark::State& state) {
        window_open::MeasureOpenings(
            state, [this] { Open(false); },
            [this] { return window && Enabled(window, tallivon::kIdDownloadAudit); },
            [this] { Close(); });
    }

private:
    void TestBody() override {}
};

void DataKeyWindowOpen(benchmark::State& state) {
    DataKeyOpening().Run(state);
}

BENCHMARK(DataKeyWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
