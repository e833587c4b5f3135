/*
 * Byte-level helpers for decoding the audit memory: a linear marker search, a check-byte
 * comparison, a 32-bit byte swap, block padding and big-endian reads.
 */
#include "model/AuditBytes.h"

#include "protocol/CheckBytes.h"

#include <cstring>

namespace tallivon {

std::optional<std::size_t> FindMarker(const std::uint8_t* range, std::size_t length,
                                      const char* marker) {
    constexpr std::size_t kMarkerBytes = 5;
    // The bound at + 5 <= length keeps each compare inside the range, so a range shorter than five
    // bytes finds nothing.
    for (std::size_t at = 0; at + kMarkerBytes <= length; ++at) {
        if (std::memcmp(range + at, marker, kMarkerBytes) == 0) {
            return at;
        }
    }
    return std::nullopt;
}

bool CheckBlockBytes(const std::uint8_t* range, std::size_t length, std::uint8_t c1,
                     std::uint8_t c2) {
    return ComputeCheckBytes(range, length) == CheckBytes{c1, c2};
}

void SwapBytes32(std::uint32_t& value) {
    value = ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
            ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

std::size_t PaddedBlockLength(std::uint16_t length) {
    // Rounds up to the next multiple of 16: 40 gives (40 + 15) / 16 * 16 = 48, and 48 stays 48.
    return (std::size_t{length} + 15u) / 16u * 16u;
}

std::uint16_t ReadBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

} // namespace tallivon
