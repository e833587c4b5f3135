// The data key's check bytes, which close every frame, reply and packet and every block of the
// audit memory: c1 is the sum of the bytes, c2 the sum of the successive values of c1, both
// modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallivon {

struct CheckBytes {
    std::uint8_t c1 = 0;
    std::uint8_t c2 = 0;
    bool operator==(const CheckBytes&) const = default;
};

CheckBytes ComputeCheckBytes(const std::uint8_t* data, std::size_t count);

} // namespace tallivon
