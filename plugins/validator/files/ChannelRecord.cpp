/*
 * Converts between a channel's 42-byte layout and ChannelRecord. Limit i sits in bytes 2i and 2i+1
 * in the given order; the coin and options bytes sit at 40 and 41 in both orders.
 */
#include "files/ChannelRecord.h"

namespace qv4hd {

// With bytes 0x12, 0x34, Big gives 0x1234 and Little gives 0x3412; EncodeChannel writes them back
// the same way.
ChannelRecord DecodeChannel(const std::uint8_t* p, ByteOrder order) {
    ChannelRecord r;
    for (std::size_t i = 0; i < kChannelLimits; ++i) {
        const std::uint8_t a = p[2 * i];
        const std::uint8_t b = p[2 * i + 1];
        r.limits[i] = order == ByteOrder::Big ? static_cast<std::uint16_t>((a << 8) | b)
                                              : static_cast<std::uint16_t>((b << 8) | a);
    }
    r.coin = p[40];
    r.options = p[41];
    return r;
}

void EncodeChannel(const ChannelRecord& record, ByteOrder order, std::uint8_t* p) {
    for (std::size_t i = 0; i < kChannelLimits; ++i) {
        const auto high = static_cast<std::uint8_t>(record.limits[i] >> 8);
        const auto low = static_cast<std::uint8_t>(record.limits[i] & 0xFF);
        p[2 * i] = order == ByteOrder::Big ? high : low;
        p[2 * i + 1] = order == ByteOrder::Big ? low : high;
    }
    p[40] = record.coin;
    p[41] = record.options;
}

// The 0xFFFF limits make every encoded byte 0xFF.
ChannelRecord BlankChannel() {
    ChannelRecord r;
    r.limits.fill(kUndefinedLimit);
    r.coin = 0xFF;
    r.options = 0xFF;
    return r;
}

} // namespace qv4hd
