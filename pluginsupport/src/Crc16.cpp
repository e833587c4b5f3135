/*
 * Computes a table-driven CRC-16 with the reflected polynomial 0xA001, one table step per byte,
 * continuing from whatever CRC value the caller passes in.
 */
#include "pluginsupport/Crc16.h"

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t value = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1U) ? static_cast<std::uint16_t>((value >> 1) ^ 0xA001U)
                                 : static_cast<std::uint16_t>(value >> 1);
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();
// Checks the table at compile time: the value 1 shifted through eight rounds gives 0xC0C1.
static_assert(kTable[1] == 0xC0C1);

} // namespace

std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Starting from 0, the single byte 0x01 selects entry 1 and gives 0xC0C1; updating over
        // two halves of the data gives the same result as one update over all of it.
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFFU]);
    }
    return crc;
}

// Same update with the count first and the CRC changed in place.
void Crc16Update(std::size_t count, std::uint16_t& crc, const std::uint8_t* data) {
    crc = Crc16Update(crc, data, count);
}
