// S-record firmware files come from outside: any bytes must parse or be refused, and the blocks
// handed out must stay inside the image the parser announced.
#include "pluginsupport/S19Parser.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser reads the text as the container hands it over: followed by a zero byte.
    std::vector<std::uint8_t> text(data, data + size);
    text.push_back(0);
    CS19Parser parser;
    if (!parser.Init(text.data(), static_cast<std::uint32_t>(size))) {
        return 0;
    }
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    parser.GetImageInfo(total, start);
    std::uint8_t block[256];
    std::uint32_t handed = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        std::uint32_t count = sizeof block;
        std::uint32_t address = 0;
        if (!parser.GetNextBlock(block, count, address)) {
            break;
        }
        if (count > sizeof block) {
            std::abort();
        }
        handed += count;
    }
    if (handed > total) {
        std::abort(); // more data than the image holds
    }
    return 0;
}
