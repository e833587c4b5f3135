/*
 * Builds and runs a table-driven CRC-16 in either bit order. Crc16MakeTable fills the table once
 * from the polynomial. Crc16Feed then folds bytes into params.value, which the caller seeds and
 * reads back; finalXor is not applied here.
 */
#include "files/EvaDtsCrc.h"

namespace cambiora {

namespace {

// Reverses all 16 bits: the reversed low byte becomes the high byte and the reversed high byte the
// low one, so 0x0001 gives 0x8000.
std::uint16_t ReverseBits16(std::uint16_t v) {
    return static_cast<std::uint16_t>((ReverseBits8(static_cast<std::uint8_t>(v)) << 8) |
                                      ReverseBits8(static_cast<std::uint8_t>(v >> 8)));
}

} // namespace

// Bit i goes to bit 7-i, so 0x01 gives 0x80 and 0xA0 gives 0x05.
std::uint8_t ReverseBits8(std::uint8_t byte) {
    std::uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        out = static_cast<std::uint8_t>((out << 1) | ((byte >> bit) & 1U));
    }
    return out;
}

std::uint16_t Crc16MakeTableEntry(unsigned index, const Crc16Params& params) {
    const auto i = static_cast<std::uint8_t>(index);
    // The reflected form runs the same MSB-first division on the bit-reversed index and reverses
    // the result: with 0x8005, index 0x80 becomes 0x0100, eight shifts give 0x8005, and reversed
    // that is 0xA001.
    auto v = static_cast<std::uint16_t>((params.reflected ? ReverseBits8(i) : i) << 8);
    for (int bit = 0; bit < 8; ++bit) {
        v = (v & 0x8000U) ? static_cast<std::uint16_t>((v << 1) ^ params.polynomial)
                          : static_cast<std::uint16_t>(v << 1);
    }
    return params.reflected ? ReverseBits16(v) : v;
}

void Crc16MakeTable(Crc16Params& params) {
    for (unsigned i = 0; i < params.table.size(); ++i) {
        params.table[i] = Crc16MakeTableEntry(i, params);
    }
}

void Crc16Feed(Crc16Params& params, const std::uint8_t* bytes, std::size_t count) {
    std::uint16_t v = params.value;
    for (std::size_t i = 0; i < count; ++i) {
        // The table must already be filled. Reflected, the low byte meets the input and the value
        // shifts right; unreflected, the high byte does and it shifts left.
        if (params.reflected) {
            v = static_cast<std::uint16_t>((v >> 8) ^ params.table[(v ^ bytes[i]) & 0xFFU]);
        } else {
            v = static_cast<std::uint16_t>((v << 8) ^ params.table[((v >> 8) ^ bytes[i]) & 0xFFU]);
        }
    }
    params.value = v;
}

std::int32_t HexTextToInt(std::string_view text) {
    std::uint32_t sum = 0;
    std::uint32_t weight = 1;
    // The weight wraps to 0 after eight digits, so only the last eight characters count; a sum
    // from 0x80000000 comes back negative.
    for (auto it = text.rbegin(); it != text.rend(); ++it, weight *= 16U) {
        const char c = *it;
        if (c >= '0' && c <= '9') {
            sum += static_cast<std::uint32_t>(c - '0') * weight;
        } else if (c >= 'A' && c <= 'F') {
            sum += static_cast<std::uint32_t>(c - 'A' + 10) * weight;
        }
    }
    return static_cast<std::int32_t>(sum);
}

} // namespace cambiora
