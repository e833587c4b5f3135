/*
 * Runs the key's two modulo-256 check sums over the bytes; for bytes 1, 2, c1 goes 1, 3 and c2
 * goes 1, 4.
 */
#include "protocol/CheckBytes.h"

namespace tallivon {

CheckBytes ComputeCheckBytes(const std::uint8_t* data, std::size_t count) {
    CheckBytes sums;
    for (std::size_t i = 0; i < count; ++i) {
        sums.c1 = static_cast<std::uint8_t>(sums.c1 + data[i]);
        sums.c2 = static_cast<std::uint8_t>(sums.c2 + sums.c1);
    }
    return sums;
}

} // namespace tallivon
