// The running CRC-16 of EVA-DTS transaction sets: least-significant bit first, reflected
// polynomial 0xA001 (x^16 + x^15 + x^2 + 1), no final exclusive-or. The caller chooses the
// initial value: 0 gives CRC-16/ARC (what EVA-DTS uses), 0xFFFF gives CRC-16/MODBUS.
#pragma once

#include <cstddef>
#include <cstdint>

// Folds `count` bytes of `data` into `crc` in order; a count of 0 leaves `crc` unchanged.
void Crc16Update(std::size_t count, std::uint16_t& crc, const std::uint8_t* data);

// The same fold, returning the updated value instead of changing a variable.
std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t count);
