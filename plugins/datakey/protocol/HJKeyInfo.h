// The key information, also the layout of the key settings written back: 9 bytes, big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tallivon {

struct HJKeyInfo {
    static constexpr std::size_t kWireBytes = 9;

    std::uint32_t serialNumber = 0;
    std::uint16_t operatorCode = 0;
    // Packed date: day in bits 0-4, month in bits 5-8, year minus 2000 in bits 9-15.
    std::uint16_t keyDate = 0;
    std::uint8_t keyCode = 0;

    std::uint8_t Day() const { return static_cast<std::uint8_t>(keyDate & 0x1F); }
    std::uint8_t Month() const { return static_cast<std::uint8_t>((keyDate >> 5) & 0x0F); }
    std::uint16_t Year() const { return static_cast<std::uint16_t>(2000 + (keyDate >> 9)); }

    std::array<std::uint8_t, kWireBytes> Encode() const;
    // Decodes the first 9 bytes; nothing when fewer are given.
    static std::optional<HJKeyInfo> Decode(const std::uint8_t* bytes, std::size_t count);

    bool operator==(const HJKeyInfo&) const = default;
};

// Packs a date (year 2000-2127) the way the key stores it.
std::uint16_t PackKeyDate(std::uint8_t day, std::uint8_t month, std::uint16_t year);

} // namespace tallivon
