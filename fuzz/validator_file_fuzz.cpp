// Fuzzes the validator settings file reader: any bytes (narrow or UTF-16 after its byte-order
// mark) applied to a page's values, and the values written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ValidatorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tolvane::CValidatorValues values;
    (void)tolvane::ApplyValidatorFile(bytes, values);
    (void)tolvane::FormatValidatorFile(values);
    return 0;
}
