// The black-list text file reader on arbitrary bytes, at every capacity the page can have.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/BlackListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t capacity : {20u, 100u}) {
        for (std::uint32_t endMark : {0u, 0xFFFFFFFFu}) {
            const auto content = tolvane::ParseBlackListFile(text, capacity, endMark);
            if (content.serials.size() > capacity) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
