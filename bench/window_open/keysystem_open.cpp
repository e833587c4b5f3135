// Opening the key-system window with its pages against the ModBus reader simulator until it
// shows the pages it read.
#include "open_probe.h"
#include "window_fixture.h"

namespace {

class KeySystemOpening : public window_test::WindowTest {
public:
    void Run(benchmark::State& state) {
        // The reader is seeded once, before the first opening, and keeps that data for every
        // opening.
        window_test::SeedModBusReader(sim);
        window_open::MeasureOpenings(
            state,
            [this] { window = Open(tolvane::kDeviceModBus, tolvane::LandedPages(), 1, false); },
            [this] {
                // Ready only when the poll has loaded the pages, the status line is empty and
                // Configuration is enabled.
                return window && window->Poll().pagesLoaded &&
                       window->StatusTextLabel()->text().isEmpty() &&
                       window->ConfigurationButton()->isEnabled();
            },
            [this] {
                if (window) {
                    // Waiting until the QPointer goes null makes sure the window is destroyed
                    // before the next opening starts.
                    window->RequestClose();
                    window_test::WaitFor([this] { return window.isNull(); });
                }
            });
    }

private:
    void TestBody() override {}
    // Built from the fixture's ports, so the window's port on COM1 reaches this simulator.
    devsim::ModbusReaderSim sim{ports, "COM1"};
    QPointer<tolvane::CTolvaneNewDialog> window;
};

void KeySystemWindowOpen(benchmark::State& state) {
    KeySystemOpening().Run(state);
}

BENCHMARK(KeySystemWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
