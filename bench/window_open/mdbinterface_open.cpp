// Opening the MDB interface window against the interface simulator until it shows the
// configuration it read (Write enabled).
#include "open_probe.h"
#include "window/window_fixture.h"

namespace {

class MdbOpening : public mdbtest::WindowTest {
public:
    void Run(benchmark::State& state) {
        window_open::MeasureOpenings(
            state, [this] { Open(false); },
            [this] { return window && window->Button(tq3mdb::kIdWrite)->isEnabled(); },
            [this] { Close(); });
    }

private:
    void TestBody() override {}
};

void MdbInterfaceWindowOpen(benchmark::State& state) {
    MdbOpening().Run(state);
}

BENCHMARK(MdbInterfaceWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
