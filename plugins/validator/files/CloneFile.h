// The clone file (.qvd): a validator's whole configuration, in this order:
//   revision text (8) | product code, '_'-filled (10) | first configuration block (1) |
//   L, little-endian (2) | configuration blocks (L) | 64 channel records, limits
//   little-endian (64 x 42) | 64 coin identifiers (64 x 6) | channel type (1) |
//   16-bit sum of all preceding bytes, little-endian (2)
#pragma once

#include "files/ChannelRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv4hd {

// The sum of the bytes modulo 65536.
std::uint16_t Sum16(const std::uint8_t* p, std::size_t size);

inline constexpr std::size_t kCloneRevisionSize = 8;
inline constexpr std::size_t kCloneProductSize = 10;
inline constexpr std::size_t kCloneCoinIdSize = 6;
inline constexpr std::size_t kCloneHeaderSize = 21;
// Everything but the configuration blocks.
inline constexpr std::size_t kCloneFixedSize =
    kCloneHeaderSize + kChannelCount * kChannelRecordSize + kChannelCount * kCloneCoinIdSize + 3;

using CloneRevision = std::array<std::uint8_t, kCloneRevisionSize>;
using CloneProduct = std::array<std::uint8_t, kCloneProductSize>;
using CloneCoinId = std::array<std::uint8_t, kCloneCoinIdSize>;

struct CloneImage {
    CloneRevision revision{};
    CloneProduct product{};
    std::uint8_t firstBlock = 0;
    std::vector<std::uint8_t> configuration; // L bytes
    ChannelSet channels{};
    std::array<CloneCoinId, kChannelCount> coinIds{};
    std::uint8_t channelType = 0;
};

// The revision text as the file holds it: cut or zero-filled to 8 bytes.
CloneRevision FitRevision(std::string_view text);
// The product code as the file holds it: cut to 10 bytes, filled with '_'.
CloneProduct FitProductCode(std::string_view text);
// The configuration length of a device: (readable blocks - first block) x bytes per block, 0
// when the first block is past the readable ones.
std::size_t ConfigurationLength(std::uint8_t readableBlocks, std::uint8_t bytesPerBlock,
                                std::uint8_t firstBlock);

// The file's bytes; the configuration must be at most 65535 bytes.
std::vector<std::uint8_t> EncodeCloneFile(const CloneImage& image);

struct DecodedClone {
    CloneImage image;
    std::uint16_t storedSum = 0;
    std::uint16_t computedSum = 0;
    bool SumMatches() const { return storedSum == computedSum; }
};
// nullopt when the size is not that of a file with the L it states.
std::optional<DecodedClone> DecodeCloneFile(std::span<const std::uint8_t> bytes);

} // namespace qv4hd
