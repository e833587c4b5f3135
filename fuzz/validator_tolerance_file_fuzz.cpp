// Fuzzes the validator's tolerance file reader and its use at the end of a calibration: any
// file gives at most twenty fields, and applying them only ever widens the windows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ToleranceFile.h"
#include "model/TuningModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qv4hd::ToleranceFile file = qv4hd::ParseToleranceFile(text);
    if (file.fields.size() > qv4hd::kToleranceFields ||
        file.complete != (file.fields.size() == qv4hd::kToleranceFields)) {
        __builtin_trap();
    }
    qv4hd::CTuningRun run;
    run.StartCalibration(1);
    qv4hd::MeasuredValues coin{};
    for (std::size_t q = 0; q < coin.size(); ++q) {
        coin[q] = static_cast<std::uint16_t>(q * 6553);
    }
    run.Step(coin);
    const qv4hd::ChannelRecord before = run.Record();
    run.ApplyToleranceFile(file);
    for (std::size_t i = 0; i < qv4hd::kChannelLimits; ++i) {
        const bool lower = i % 2 == 0;
        if (lower ? run.Record().limits[i] > before.limits[i]
                  : run.Record().limits[i] < before.limits[i]) {
            __builtin_trap();
        }
    }
    return 0;
}
