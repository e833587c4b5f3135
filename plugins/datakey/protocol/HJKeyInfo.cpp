/*
 * Converts key information to and from its 9 big-endian wire bytes (serial number 4, operator code
 * 2, date 2, key code 1), and packs dates into the key's 16-bit form.
 */
#include "protocol/HJKeyInfo.h"

namespace tallivon {

std::array<std::uint8_t, HJKeyInfo::kWireBytes> HJKeyInfo::Encode() const {
    return {static_cast<std::uint8_t>(serialNumber >> 24),
            static_cast<std::uint8_t>(serialNumber >> 16),
            static_cast<std::uint8_t>(serialNumber >> 8),
            static_cast<std::uint8_t>(serialNumber),
            static_cast<std::uint8_t>(operatorCode >> 8),
            static_cast<std::uint8_t>(operatorCode),
            static_cast<std::uint8_t>(keyDate >> 8),
            static_cast<std::uint8_t>(keyDate),
            keyCode};
}

std::optional<HJKeyInfo> HJKeyInfo::Decode(const std::uint8_t* bytes, std::size_t count) {
    // Bytes after the first nine are ignored.
    if (bytes == nullptr || count < kWireBytes) {
        return std::nullopt;
    }
    HJKeyInfo info;
    info.serialNumber = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                        (std::uint32_t{bytes[2]} << 8) | bytes[3];
    info.operatorCode = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    info.keyDate = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    info.keyCode = bytes[8];
    return info;
}

std::uint16_t PackKeyDate(std::uint8_t day, std::uint8_t month, std::uint16_t year) {
    // Years before 2000 pack as 0; later ones keep seven bits, so 2130 packs as 2.
    const unsigned years = year >= 2000 ? (year - 2000u) & 0x7Fu : 0u;
    // For 15 March 2024: 24 << 9 = 12288, plus 3 << 5 = 96, plus 15 gives 12399.
    return static_cast<std::uint16_t>((years << 9) | ((month & 0x0Fu) << 5) | (day & 0x1Fu));
}

} // namespace tallivon
