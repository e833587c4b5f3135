/*
 * Checks what the key sent and fills a transfer buffer from its packets. A reply or packet is
 * accepted only when its length equals the size its own leading bytes announce, it comes from the
 * expected address and its check bytes match. CTransferAssembly then copies each accepted packet's
 * data to its offset and counts a byte position only the first time it arrives.
 */
#include "protocol/FrameDecode.h"

#include "protocol/CheckBytes.h"
#include "protocol/FrameBytes.h"

#include <cstring>

namespace tallivon {
namespace {

std::uint32_t BigEndian24(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

bool SumsClose(const std::uint8_t* bytes, std::size_t count) {
    // The last two bytes are the check bytes; both callers first ensure at least four bytes, so
    // count - 2 never wraps.
    const CheckBytes sums = ComputeCheckBytes(bytes, count - 2);
    return sums.c1 == bytes[count - 2] && sums.c2 == bytes[count - 1];
}

} // namespace

std::size_t ReplyBytes(const std::uint8_t* bytes, std::size_t have) {
    // Until the status byte is in, a 4-byte reply is assumed; once it reads '/', the expected size
    // grows to 7.
    return have >= 2 && bytes[1] == kFrameLength ? kLengthReplyBytes : kStatusReplyBytes;
}

DecodedReply DecodeReply(const std::uint8_t* bytes, std::size_t count, std::uint8_t address) {
    DecodedReply reply;
    if (bytes == nullptr || count < kStatusReplyBytes || count != ReplyBytes(bytes, count) ||
        bytes[0] != address || !SumsClose(bytes, count)) {
        return reply;
    }
    switch (bytes[1]) {
    case kFrameSuccess:
        reply.kind = ReplyKind::Success;
        break;
    case kFrameRefusal:
        reply.kind = ReplyKind::Refused;
        break;
    case kFrameLength:
        reply.kind = ReplyKind::Length;
        reply.length = BigEndian24(bytes + 2);
        break;
    default:
        reply.kind = ReplyKind::Other;
        break;
    }
    return reply;
}

std::size_t PacketBytes(const std::uint8_t* header) {
    // A count byte of 247 gives 6 + 247 + 2 = 255 bytes.
    return kPacketHeaderBytes + header[5] + 2;
}

std::optional<DecodedPacket> DecodePacket(const std::uint8_t* bytes, std::size_t count,
                                          std::uint8_t address) {
    if (bytes == nullptr || count < kPacketHeaderBytes + 2 || count != PacketBytes(bytes) ||
        bytes[0] != address || bytes[1] != kFramePacket || bytes[5] > kMaxPacketData ||
        !SumsClose(bytes, count)) {
        return std::nullopt;
    }
    return DecodedPacket{BigEndian24(bytes + 2), bytes[5], bytes + kPacketHeaderBytes};
}

CTransferAssembly::CTransferAssembly(std::uint8_t* buffer, std::uint32_t announced)
    : buffer_(buffer), announced_(announced), arrived_(announced, false) {}

bool CTransferAssembly::Accept(const DecodedPacket& packet) {
    // Written as a subtraction so offset + count cannot wrap: with 100 announced, offset 90 and
    // count 20 fail, since 20 > 10.
    if (packet.offset > announced_ || packet.count > announced_ - packet.offset) {
        return false;
    }
    if (packet.count != 0) {
        std::memcpy(buffer_ + packet.offset, packet.data, packet.count);
    }
    for (std::uint32_t i = packet.offset; i < packet.offset + packet.count; ++i) {
        if (!arrived_[i]) {
            arrived_[i] = true;
            ++received_;
        }
    }
    return true;
}

} // namespace tallivon
