// Fuzzes the validator's binary file readers: the clone file (.qvd) and, when the first byte is
// odd, the normalisation file (.nrx) with the rest of the input. A clone file that decodes must
// encode back to the same bytes once its sum is right.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "files/CloneFile.h"
#include "files/NrxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size > 0 && (data[0] & 1) != 0 && size < 2000) {
        (void)qv4hd::DecodeNrxFile(bytes.subspan(1), data[0] >> 1 & 7);
    }
    const auto decoded = qv4hd::DecodeCloneFile(bytes);
    if (decoded && decoded->SumMatches()) {
        const auto again = qv4hd::EncodeCloneFile(decoded->image);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            __builtin_trap();
        }
    }
    return 0;
}
