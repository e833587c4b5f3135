// Opening the change-giver window with its pages on a configuration file, as a window on the
// device's disk reads it, until it is shown.
#include "image_files.h"
#include "open_probe.h"
#include "window_fixture.h"

namespace {

class ChangeGiverOpening : public cgtest::WindowFixture {
public:
    void Run(benchmark::State& state) {
        const std::string path = dir.File("Config.KG6");
        cgtest::WriteImage(path, 4711);
        window_open::MeasureOpenings(
            state, [&] { window = Open(path, false, cambiora::LandedPages()); },
            [this] { return window && window->isVisible(); },
            [this] {
                CloseWindows();
                window = nullptr;
            });
    }

private:
    void TestBody() override {}
    QPointer<cambiora::CKGMainDialog> window;
};

void ChangeGiverWindowOpen(benchmark::State& state) {
    ChangeGiverOpening().Run(state);
}

BENCHMARK(ChangeGiverWindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
