// Fuzzes the mode settings file reader: any bytes (narrow or UTF-16 after its byte-order mark)
// applied to the values of a ModBus page and of a legacy page, and the values written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ModeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{1}}) {
        tolvane::CModeValues values;
        const tolvane::ModeFileResult result = tolvane::ApplyModeFile(bytes, kind, values);
        (void)result;
        (void)tolvane::FormatModeFile(values, kind, values.currencyIndex);
    }
    return 0;
}
