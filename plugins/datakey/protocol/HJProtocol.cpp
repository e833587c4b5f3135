#include "protocol/HJProtocol.h"

#include "protocol/CheckBytes.h"
#include "protocol/FrameBytes.h"

#include "pluginsupport/RS232Handler.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace tallivon {
namespace {

constexpr std::uint32_t kStatusReplyBytes = 4;
constexpr std::uint32_t kLengthReplyBytes = 7;
constexpr std::uint32_t kPacketHeaderBytes = 6;
// Header, the largest data count a count byte can announce, check bytes.
constexpr std::uint32_t kPacketRoom = kPacketHeaderBytes + 255 + 2;

void PauseOneMillisecond() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One read of `wanted` bytes: how many arrived. A read that fails brings nothing.
std::uint32_t ReadSome(CRS232Handler& port, std::uint8_t* into, std::uint32_t wanted) {
    std::uint32_t count = wanted;
    if (port.Read(into, count)) {
        return wanted;
    }
    // A failed read leaves the count as requested; a short one sets it below.
    return count < wanted ? count : 0;
}

std::uint32_t BigEndian24(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

} // namespace

CHJProtocol::CHJProtocol(CRS232Handler& port) : address_(kKeyAddress), port_(port) {}

CHJProtocol::~CHJProtocol() = default;

bool CHJProtocol::WritePieces(const std::uint8_t* data, std::uint32_t count) {
    static const std::uint8_t kNothing = 0;
    return port_.Write(data != nullptr ? data : &kNothing, count);
}

CHJProtocol::Reply CHJProtocol::CollectReply() {
    std::array<std::uint8_t, kLengthReplyBytes> bytes{};
    std::uint32_t have = 0;
    std::uint32_t wanted = kStatusReplyBytes;
    for (int read = 0; read < kReadsPerReply && have < wanted; ++read) {
        const std::uint32_t got = ReadSome(port_, bytes.data() + have, wanted - have);
        if (got == 0) {
            PauseOneMillisecond();
        }
        have += got;
        if (have >= 2 && bytes[1] == kFrameLength) {
            wanted = kLengthReplyBytes;
        }
    }
    Reply reply;
    if (have < wanted || bytes[0] != address_) {
        return reply;
    }
    const CheckBytes sums = ComputeCheckBytes(bytes.data(), wanted - 2);
    if (sums.c1 != bytes[wanted - 2] || sums.c2 != bytes[wanted - 1]) {
        return reply;
    }
    switch (bytes[1]) {
    case kFrameSuccess:
        reply.status = ReplyStatus::Success;
        break;
    case kFrameRefusal:
        reply.status = ReplyStatus::Refused;
        break;
    case kFrameLength:
        reply.status = ReplyStatus::Length;
        reply.length = BigEndian24(bytes.data() + 2);
        break;
    default:
        reply.status = ReplyStatus::Other;
        break;
    }
    return reply;
}

bool CHJProtocol::WriteCommand(std::uint8_t command, const std::uint8_t* data, std::uint8_t length,
                               std::uint8_t parameter) {
    if (data == nullptr) {
        length = 0;
    }
    const std::array<std::uint8_t, 5> header{address_, kFrameWrite, command, length, parameter};
    std::vector<std::uint8_t> framed(header.begin(), header.end());
    framed.insert(framed.end(), data, data + length);
    const CheckBytes sums = ComputeCheckBytes(framed.data(), framed.size());

    int failedTries = 0;
    int otherStatus = 0;
    for (;;) {
        if (!WritePieces(header.data(), header.size()) || !WritePieces(data, length) ||
            !WritePieces(&sums.c1, 1) || !WritePieces(&sums.c2, 1)) {
            return false;
        }
        PauseOneMillisecond();
        const Reply reply = CollectReply();
        if (reply.status == ReplyStatus::Success) {
            return true;
        }
        if (reply.status == ReplyStatus::Other || reply.status == ReplyStatus::Length) {
            // A well-formed answer that is neither yes nor no: ask again, but not forever.
            if (++otherStatus > kOtherStatusResends) {
                return false;
            }
            continue;
        }
        if (++failedTries >= kSends) {
            return false;
        }
    }
}

bool CHJProtocol::SendShortFrame(std::uint8_t type) {
    const std::array<std::uint8_t, 2> head{address_, type};
    const CheckBytes sums = ComputeCheckBytes(head.data(), head.size());
    const std::array<std::uint8_t, 4> frame{head[0], head[1], sums.c1, sums.c2};
    return port_.Write(frame.data(), frame.size());
}

bool CHJProtocol::ReadPacket(std::uint8_t* packet, std::uint32_t& packetLength) {
    std::memset(packet, 0, kPacketRoom);
    std::uint32_t have = 0;
    std::uint32_t wanted = kPacketHeaderBytes;
    int incomplete = 0;
    while (have < wanted) {
        const std::uint32_t asked = wanted - have;
        const std::uint32_t got = ReadSome(port_, packet + have, asked);
        have += got;
        if (got < asked) {
            if (got == 0) {
                PauseOneMillisecond();
            }
            if (++incomplete >= kIncompleteReads) {
                return false;
            }
        } else {
            incomplete = 0;
        }
        if (wanted == kPacketHeaderBytes && have >= kPacketHeaderBytes) {
            wanted = kPacketHeaderBytes + packet[5] + 2;
        }
    }
    packetLength = wanted;
    return true;
}

bool CHJProtocol::ReadCommand(std::uint8_t command, std::uint8_t* buffer, std::uint32_t bufferSize,
                              std::uint32_t& length) {
    const std::array<std::uint8_t, 3> request{address_, kFrameRead, command};
    const CheckBytes requestSums = ComputeCheckBytes(request.data(), request.size());

    Reply reply;
    int failedTries = 0;
    int otherStatus = 0;
    for (;;) {
        if (!port_.Write(request.data(), request.size()) || !port_.Write(&requestSums.c1, 1) ||
            !port_.Write(&requestSums.c2, 1)) {
            length = 0;
            return false;
        }
        PauseOneMillisecond();
        reply = CollectReply();
        if (reply.status == ReplyStatus::Length) {
            break;
        }
        if (reply.status == ReplyStatus::Other || reply.status == ReplyStatus::Success) {
            if (++otherStatus > kOtherStatusResends) {
                length = 0;
                return false;
            }
            continue;
        }
        if (++failedTries >= kSends) {
            length = 0;
            return false;
        }
    }

    const std::uint32_t announced = reply.length;
    length = announced;
    if (buffer == nullptr) {
        return true;
    }
    if (announced > bufferSize) {
        length = 0;
        return false;
    }
    if (!SendShortFrame(kFrameSuccess)) {
        length = 0;
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kFirstPacketPauseMs));

    // Which bytes of the announced range have arrived: a packet sent twice fills its bytes
    // once, and the transfer succeeds only when no byte is missing.
    std::vector<bool> arrived(announced, false);
    std::uint32_t received = 0;
    int badPackets = 0;
    std::array<std::uint8_t, kPacketRoom> packet{};
    do {
        std::uint32_t packetLength = 0;
        bool good = ReadPacket(packet.data(), packetLength);
        std::uint32_t offset = 0;
        std::uint32_t count = 0;
        if (good) {
            offset = BigEndian24(packet.data() + 2);
            count = packet[5];
            const CheckBytes sums = ComputeCheckBytes(packet.data(), packetLength - 2);
            good = count <= kMaxPacketData && packet[0] == address_ && packet[1] == kFramePacket &&
                   sums.c1 == packet[packetLength - 2] && sums.c2 == packet[packetLength - 1] &&
                   offset <= announced && count <= announced - offset;
        }
        if (good) {
            std::memcpy(buffer + offset, packet.data() + kPacketHeaderBytes, count);
            for (std::uint32_t i = offset; i < offset + count; ++i) {
                if (!arrived[i]) {
                    arrived[i] = true;
                    ++received;
                }
            }
            if (!SendShortFrame(kFrameSuccess)) {
                length = received;
                return false;
            }
        } else {
            ++badPackets;
            if (!SendShortFrame(kFrameRefusal) || badPackets >= kBadPackets) {
                length = received;
                return false;
            }
        }
    } while (received < announced);
    length = announced;
    return true;
}

} // namespace tallivon
