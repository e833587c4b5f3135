// Fuzzes the price settings file reader: any bytes (narrow or UTF-16 after its byte-order
// mark) applied to the values of a 50-line ModBus page and a 120-line legacy page at several
// decimals, and the values written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/PriceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    struct Page {
        std::uint8_t kind;
        unsigned decimals;
        int lines;
    };
    for (const Page page : {Page{1, 2, 50}, Page{0, 3, 120}, Page{0, 0, 1}}) {
        tolvane::CPriceValues values;
        const tolvane::PriceFileResult result =
            tolvane::ApplyPriceFile(bytes, page.kind, page.decimals, page.lines, values);
        (void)result;
        (void)tolvane::FormatPriceFile(values, page.kind, page.decimals, page.lines);
    }
    return 0;
}
