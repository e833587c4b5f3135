// Little-endian helpers for the standard ccTalk numbers (counters, serial number, PIN).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace serilon {

// Bytes as an unsigned number, the first byte least significant (at most 4 bytes).
inline std::uint32_t FromLittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline std::array<std::uint8_t, 4> ToLittleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

} // namespace serilon
