/*
 * Builds master requests and classifies reply frames in the ccTalk layout with five bytes of
 * overhead. Both sides rely on all bytes, checksum included, summing to zero in 8 bits.
 */
#include "frame.h"

#include <numeric>

namespace serilon {

std::size_t BuildRequestFrame(std::uint8_t destination, std::uint8_t header,
                              std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    const std::size_t n = data.size() + kFrameOverhead;
    if (data.size() > kMaxFrameData || n > out.size()) {
        return 0;
    }
    out[0] = destination;
    out[1] = static_cast<std::uint8_t>(data.size());
    out[2] = kMasterAddress;
    out[3] = header;
    std::uint8_t sum = destination + out[1] + kMasterAddress + header;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[4 + i] = data[i];
        sum += data[i];
    }
    // The checksum is 0x100 minus the running 8-bit sum. A sum of 0xFA gives 0x06, and a sum of 0
    // gives 0x100, which truncates to 0.
    out[n - 1] = static_cast<std::uint8_t>(0x100 - sum);
    return n;
}

ReplyCheck CheckReplyFrame(std::span<const std::uint8_t> frame) {
    // The size checks come first so that frame[1] and frame[3] are only read inside the frame.
    if (frame.size() < kFrameOverhead || frame.size() != frame[1] + kFrameOverhead) {
        return ReplyCheck::Malformed;
    }
    const std::uint8_t sum = std::accumulate(
        frame.begin(), frame.end(), std::uint8_t{0},
        [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + b); });
    if (frame[0] != kMasterAddress) {
        return ReplyCheck::WrongDestination;
    }
    if (sum != 0) {
        return ReplyCheck::BadChecksum;
    }
    if (frame[1] == 0 && (frame[3] == kReplyNak || frame[3] == kReplyBusy)) {
        return ReplyCheck::NakOrBusy;
    }
    return ReplyCheck::Accepted;
}

} // namespace serilon
