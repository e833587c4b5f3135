/*
 * Converts the 42-byte configuration record between the host-order struct and big-endian device
 * order, at offsets taken from kBlockFields. A compile-time check makes sure those offsets cover
 * the whole record. WriteData moves the image's first byte to the end for a block write, and
 * RecordFromWriteData undoes that move. OutOfRange checks a host-order block against the
 * interface's value limits.
 */
#include "model/ConfigBlock.h"

#include <algorithm>

#include "model/MoneyRules.h"

namespace tq3mdb {
namespace {

// Field offsets in the record.
constexpr std::size_t kFirstByte = kBlockFields[0].offset;
constexpr std::size_t kSerial = kBlockFields[1].offset;
constexpr std::size_t kMode = kBlockFields[2].offset;
constexpr std::size_t kCurrency = kBlockFields[3].offset;
constexpr std::size_t kScaling = kBlockFields[4].offset;
constexpr std::size_t kDecimals = kBlockFields[5].offset;
constexpr std::size_t kCoins = kBlockFields[6].offset;

// Each field must start where the previous one ended, and the fields must add up to the whole
// record: 1+4+1+2+1+1+16*2 = 42. A gap, an overlap or a wrong total fails the static_assert when
// the code is compiled.
constexpr bool FieldsCoverTheRecord() {
    std::size_t next = 0;
    for (const BlockField& f : kBlockFields) {
        if (f.offset != next) {
            return false;
        }
        next += f.width * f.count;
    }
    return next == kBlockSize;
}
static_assert(FieldsCoverTheRecord());

std::uint16_t Be16(std::span<const std::uint8_t, kBlockSize> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

void PutBe16(DeviceImage& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace

TQ3ConfigBlock DefaultConfiguration(std::uint32_t serialNumber) {
    TQ3ConfigBlock block;
    block.serialNumber = serialNumber;
    return block;
}

TQ3ConfigBlock FromDeviceOrder(std::span<const std::uint8_t, kBlockSize> b) {
    TQ3ConfigBlock block;
    block.firstByte = b[kFirstByte];
    // Bytes 1 to 4 build the serial number most significant byte first, so 01 02 03 04 gives
    // 0x01020304.
    block.serialNumber = (std::uint32_t{b[kSerial]} << 24) | (std::uint32_t{b[kSerial + 1]} << 16) |
                         (std::uint32_t{b[kSerial + 2]} << 8) | std::uint32_t{b[kSerial + 3]};
    block.mode = b[kMode];
    block.currencyCode = Be16(b, kCurrency);
    block.scalingFactor = b[kScaling];
    block.decimalPlaces = b[kDecimals];
    // Coin i sits at offset 10 + 2i, so coin 16 (i = 15) takes bytes 40 and 41, the record's last
    // two.
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        block.coinValues[i] = Be16(b, kCoins + 2 * i);
    }
    return block;
}

DeviceImage ToDeviceOrder(const TQ3ConfigBlock& block) {
    DeviceImage b{};
    b[kFirstByte] = block.firstByte;
    for (std::size_t i = 0; i < 4; ++i) {
        b[kSerial + i] = static_cast<std::uint8_t>(block.serialNumber >> (24 - 8 * i));
    }
    b[kMode] = block.mode;
    PutBe16(b, kCurrency, block.currencyCode);
    b[kScaling] = block.scalingFactor;
    b[kDecimals] = block.decimalPlaces;
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        PutBe16(b, kCoins + 2 * i, block.coinValues[i]);
    }
    return b;
}

DeviceImage WriteData(const TQ3ConfigBlock& block) {
    const DeviceImage image = ToDeviceOrder(block);
    DeviceImage data{};
    // Bytes 1..41 move down to 0..40 and the first byte goes to 41, so an image starting 0x07
    // gives data ending 0x07.
    std::copy(image.begin() + 1, image.end(), data.begin());
    data[kBlockSize - 1] = image[kFirstByte];
    return data;
}

DeviceImage RecordFromWriteData(std::span<const std::uint8_t, kBlockSize> data) {
    DeviceImage record{};
    record[kFirstByte] = data[kBlockSize - 1];
    std::copy(data.begin(), data.end() - 1, record.begin() + 1);
    return record;
}

BlockRangeProblems OutOfRange(const TQ3ConfigBlock& block) {
    BlockRangeProblems problems;
    problems.mode = block.mode != kModeParallel && block.mode != kModeBinary;
    problems.scalingFactor = block.scalingFactor == 0;
    problems.decimalPlaces = block.decimalPlaces > kLargestDecimalPlaces;
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        const std::uint16_t v = block.coinValues[i];
        // 255 passes as the token even though it is above kLargestCoinValue (254); any other value
        // above 254 is reported.
        if (v > kLargestCoinValue && v != kTokenValue) {
            // Reported coin numbers start at 1: the fourth coin (index 3) holding 300 adds 4.
            problems.coins.push_back(static_cast<int>(i + 1));
        }
    }
    return problems;
}

} // namespace tq3mdb
