// Fuzzes the MDB interface's configuration block as it comes from a .tq3 file or a device
// reply: any bytes loaded as a file, converted to the working copy and back, and shown as the
// window shows it. A loaded block must survive the round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "files/Tq3File.h"
#include "model/ConfigBlock.h"
#include "model/MoneyRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "/tmp/tq3_fuzz_" + std::to_string(::getpid()) + ".tq3";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const tq3mdb::Tq3LoadResult loaded = tq3mdb::LoadTq3File(path);
    std::remove(path.c_str());
    if (loaded.status != tq3mdb::Tq3LoadStatus::Ok) {
        return 0;
    }
    const tq3mdb::TQ3ConfigBlock block = tq3mdb::FromDeviceOrder(loaded.image);
    if (tq3mdb::ToDeviceOrder(block) != loaded.image ||
        tq3mdb::RecordFromWriteData(tq3mdb::WriteData(block)) != loaded.image) {
        std::abort();
    }
    const tq3mdb::BaseValue base{block.scalingFactor, block.decimalPlaces};
    for (const std::uint16_t v : block.coinValues) {
        const std::string text = tq3mdb::CoinValueText(v, base);
        // What the window shows reads back as the same units whenever the record is sound.
        if (base.scalingFactor != 0 && v <= tq3mdb::kTokenValue &&
            tq3mdb::CoinValueFromText(text, base) != v) {
            std::abort();
        }
    }
    return 0;
}
