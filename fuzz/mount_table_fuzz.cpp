// The mount table is read to find where volumes are mounted: any /proc/self/mountinfo text
// (escapes, missing fields, overlong lines) must be read without harm.
#include "platform/volumes.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::ParseMountTable(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
