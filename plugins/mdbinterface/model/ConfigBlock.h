// The interface's configuration: ccTalk data block 0, a record of 42 bytes. Multi-byte fields
// are big-endian in the device and in .tq3 files; the window keeps the record in host order
// and converts around every exchange. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tq3mdb {

inline constexpr std::size_t kBlockSize = 42;
inline constexpr std::size_t kCoinCount = 16;
inline constexpr std::uint8_t kConfigBlockNumber = 0;
inline constexpr std::uint16_t kTokenValue = 255;
inline constexpr std::uint16_t kLargestCoinValue = 254;
inline constexpr std::uint8_t kModeParallel = 0;
inline constexpr std::uint8_t kModeBinary = 1;
// Coins a parallel interface passes on; the others are read-only in Parallel mode.
inline constexpr std::size_t kParallelCoins = 6;

using DeviceImage = std::array<std::uint8_t, kBlockSize>;

// The record's fields in device order: where each starts, the width of one value in bytes
// (big-endian) and how many values it holds. They cover the record whole, without gaps.
struct BlockField {
    const char* name;
    std::size_t offset;
    std::size_t width;
    std::size_t count;
};
inline constexpr BlockField kBlockFields[] = {
    {"first byte", 0, 1, 1},
    {"serial number", 1, 4, 1},
    {"mode", 5, 1, 1},
    {"currency code", 6, 2, 1},
    {"scaling factor", 8, 1, 1},
    {"decimal places", 9, 1, 1},
    {"coin values", 10, 2, kCoinCount},
};

// The record in host order.
struct TQ3ConfigBlock {
    std::uint8_t firstByte = 0; // kept as read or loaded; no meaning is given to it here
    std::uint32_t serialNumber = 0;
    std::uint8_t mode = kModeParallel;
    std::uint16_t currencyCode = 0x1978;
    std::uint8_t scalingFactor = 1;
    std::uint8_t decimalPlaces = 2;
    std::array<std::uint16_t, kCoinCount> coinValues{5, 10, 20, 50, 100, 200};

    friend bool operator==(const TQ3ConfigBlock&, const TQ3ConfigBlock&) = default;
};

// The defaults, keeping `serialNumber`.
TQ3ConfigBlock DefaultConfiguration(std::uint32_t serialNumber);

// What of the record lies outside the values the interface knows: a mode other than Parallel
// (0) or Binary (1), a scaling factor of 0 (a base value without worth), more decimal places
// than kLargestDecimalPlaces, a coin value above 254 that is not the token 255. Empty for a
// record the window can show and write as it is.
struct BlockRangeProblems {
    bool mode = false;
    bool scalingFactor = false;
    bool decimalPlaces = false;
    std::vector<int> coins; // coin numbers 1 to 16
    bool Empty() const { return !mode && !scalingFactor && !decimalPlaces && coins.empty(); }
};
BlockRangeProblems OutOfRange(const TQ3ConfigBlock& block);

// The record from its 42 device-order bytes, and back.
TQ3ConfigBlock FromDeviceOrder(std::span<const std::uint8_t, kBlockSize> bytes);
DeviceImage ToDeviceOrder(const TQ3ConfigBlock& block);

// The 42 data bytes of a write of block 0: bytes 1 to 41 of the device-order image, then the
// record's first byte, so that the device receives the whole record.
DeviceImage WriteData(const TQ3ConfigBlock& block);
// The record a device stores from those data bytes (the inverse of WriteData).
DeviceImage RecordFromWriteData(std::span<const std::uint8_t, kBlockSize> data);

} // namespace tq3mdb
