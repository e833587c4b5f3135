// The normalisation file (.nrx): n opaque bytes (815, or 818 on a validator inside a
// change-giver) and one channel-type byte; anything after them is ignored. The device takes
// the bytes as 13 data blocks of 64, the rest of the last block zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qv4hd {

inline constexpr std::size_t kNrxBlockSize = 64;
inline constexpr std::size_t kNrxBlockCount = 13;
inline constexpr std::size_t kNrxBufferSize = kNrxBlockSize * kNrxBlockCount;

struct NrxImage {
    std::array<std::uint8_t, kNrxBufferSize> buffer{};
    std::uint8_t channelType = 0;
    std::uint8_t firstBlock = 0; // the data block number of buffer block 0
};

// The data size for the model class: 818 for class 4, else 815.
std::size_t NrxDataSize(std::uint8_t modelClass);
// nullopt when the file is shorter than the data and its type byte.
std::optional<NrxImage> DecodeNrxFile(std::span<const std::uint8_t> bytes, std::uint8_t modelClass);

} // namespace qv4hd
