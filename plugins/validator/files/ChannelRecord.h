// One acceptance channel of the validator: twenty 16-bit limits (Inf and Sup of the measures A
// to L) and two bytes (coin id with the disabled flag in bit 7, options). The device sends the
// limits big-endian, the clone file stores them little-endian; here they are in host order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv4hd {

inline constexpr std::size_t kChannelRecordSize = 42;
inline constexpr std::size_t kChannelLimits = 20;
inline constexpr std::size_t kChannelCount = 64;
// Channels 63 and 64 are the device's reference channels; 1..62 describe coins.
inline constexpr std::size_t kCoinChannels = 62;
inline constexpr std::uint16_t kUndefinedLimit = 0xFFFF;

struct ChannelRecord {
    std::array<std::uint16_t, kChannelLimits> limits{};
    std::uint8_t coin = 0;    // byte 40
    std::uint8_t options = 0; // byte 41

    bool operator==(const ChannelRecord&) const = default;
};

using ChannelSet = std::array<ChannelRecord, kChannelCount>;

enum class ByteOrder { Big, Little };

// `p` holds kChannelRecordSize bytes.
ChannelRecord DecodeChannel(const std::uint8_t* p, ByteOrder order);
void EncodeChannel(const ChannelRecord& record, ByteOrder order, std::uint8_t* p);

// Every byte 0xFF: what a channel missing from a file becomes.
ChannelRecord BlankChannel();

} // namespace qv4hd
