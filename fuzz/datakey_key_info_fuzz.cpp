// The data key's key information as the key sends it: any bytes decode or are refused, and
// what decodes encodes back to the nine bytes it came from.
#include "protocol/HJKeyInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = tallivon::HJKeyInfo::Decode(data, size);
    if (info.has_value() != (size >= tallivon::HJKeyInfo::kWireBytes)) {
        std::abort();
    }
    if (info) {
        const auto again = info->Encode();
        if (!std::equal(again.begin(), again.end(), data)) {
            std::abort(); // a field was lost or moved
        }
        (void)info->Day();
        (void)info->Month();
        (void)info->Year();
    }
    return 0;
}
