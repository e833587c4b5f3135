// Byte helpers of the audit memory: markers, block check bytes and big-endian numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tallivon {

// First position of the 5-byte `marker` in the `length` bytes of `range`.
std::optional<std::size_t> FindMarker(const std::uint8_t* range, std::size_t length,
                                      const char* marker);
// Whether c1 and c2 are the check bytes of the range.
bool CheckBlockBytes(const std::uint8_t* range, std::size_t length, std::uint8_t c1,
                     std::uint8_t c2);
// Reverses the four bytes of `value`.
void SwapBytes32(std::uint32_t& value);

// The bytes a block of length L occupies: L rounded up to a multiple of 16.
std::size_t PaddedBlockLength(std::uint16_t length);

std::uint16_t ReadBigEndian16(const std::uint8_t* p);
std::uint32_t ReadBigEndian32(const std::uint8_t* p);

} // namespace tallivon
