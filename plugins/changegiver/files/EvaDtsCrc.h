// The CRC-16 with which the change-giver's audit reader checks a transaction set: a table
// built from a polynomial in plain or reflected form. With polynomial 0x8005, reflected and
// an initial value of 0 it is CRC-16/ARC (0xBB3D over "123456789"); unreflected, 0xFEE8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cambiora {

struct Crc16Params {
    std::uint16_t polynomial = 0x8005;
    bool reflected = true;
    std::uint16_t value = 0; // running value
    std::uint16_t finalXor = 0;
    std::array<std::uint16_t, 256> table{};
};

std::uint8_t ReverseBits8(std::uint8_t byte);

// Table entry `index` (0..255) for the polynomial and reflection of `params`.
std::uint16_t Crc16MakeTableEntry(unsigned index, const Crc16Params& params);

// Fills the table of `params` with its 256 entries.
void Crc16MakeTable(Crc16Params& params);

// Folds `count` bytes into the running value with the table of `params`.
void Crc16Feed(Crc16Params& params, const std::uint8_t* bytes, std::size_t count);

// The text read as hexadecimal digits from its last character to its first: "0"-"9" and
// "A"-"F" add their value times the digit weight, any other character (lower-case letters
// too) adds nothing but still takes its position ("1a2B" is 0x102B). Wraps at 32 bits.
std::int32_t HexTextToInt(std::string_view text);

} // namespace cambiora
