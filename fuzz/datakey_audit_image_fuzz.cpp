// Fuzzes the data key's audit memory decoder with any image: markers, lengths, check bytes,
// offset tables and sections that point anywhere.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/AuditImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so a read past the image is caught.
    const std::vector<std::uint8_t> image(data, data + size);
    const tallivon::AuditParseResult result = tallivon::ParseAuditImage(image.data(), image.size());
    for (const auto& r : result.records) {
        if (r.ProductLines() > tallivon::kMaxProductLines ||
            r.PriceLines() > tallivon::kMaxProductLines) {
            __builtin_trap();
        }
    }
    return 0;
}
