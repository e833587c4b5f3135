/*
 * Runs the key's two transactions over a serial handler the caller has already locked. A write
 * sends the framed command, then gathers a status reply and resends on a missing, refused or
 * unclear answer until the try limits run out. A read sends a request until a length reply
 * arrives, acknowledges it, then reads packets one at a time, answering each with success or
 * refusal, until CTransferAssembly holds every announced byte. CollectReply, ReadPacket and
 * SendShortFrame are the steps both transactions share.
 */
#include "protocol/HJProtocol.h"

#include "protocol/CheckBytes.h"
#include "protocol/FrameBytes.h"
#include "protocol/FrameDecode.h"

#include "pluginsupport/RS232Handler.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace tallivon {
namespace {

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

} // namespace

CHJProtocol::CHJProtocol(CRS232Handler& port) : address_(kKeyAddress), port_(port) {}

CHJProtocol::~CHJProtocol() = default;

bool CHJProtocol::WritePieces(const std::uint8_t* data, std::uint32_t count) {
    // Gives the port a valid pointer when data is null; the count is then zero.
    static const std::uint8_t kNothing = 0;
    return port_.Write(data != nullptr ? data : &kNothing, count);
}

DecodedReply CHJProtocol::CollectReply() {
    std::array<std::uint8_t, kLengthReplyBytes> bytes{};
    std::size_t have = 0;
    // Each pass asks only for the bytes still missing: four at first, and three more once byte 1
    // turns out to be '/'.
    for (int read = 0; read < kReadsPerReply && have < ReplyBytes(bytes.data(), have); ++read) {
        const std::uint32_t wanted =
            static_cast<std::uint32_t>(ReplyBytes(bytes.data(), have) - have);
        const std::uint32_t got = ReadSome(port_, bytes.data() + have, wanted);
        if (got == 0) {
            PauseOneMillisecond();
        }
        have += got;
    }
    return DecodeReply(bytes.data(), have, address_);
}

WriteOutcome CHJProtocol::WriteCommand(std::uint8_t command, const std::uint8_t* data,
                                       std::uint8_t length, std::uint8_t parameter,
                                       const std::function<bool()>& mayResend) {
    // Null data forces a zero length, so the checked frame and the bytes sent agree.
    if (data == nullptr) {
        length = 0;
    }
    // The frame is address, '3', command, length, parameter, data, then c1 and c2.
    const std::array<std::uint8_t, 5> header{address_, kFrameWrite, command, length, parameter};
    std::vector<std::uint8_t> framed(header.begin(), header.end());
    framed.insert(framed.end(), data, data + length);
    const CheckBytes sums = ComputeCheckBytes(framed.data(), framed.size());

    int failedTries = 0;
    int otherStatus = 0;
    bool sent = false;        // a whole frame went out
    bool onlyRefusals = true; // and every answer was a refusal
    // Sent twice, refused twice, then a failed write gives Refused; a Bad reply among them would
    // give Unconfirmed.
    const auto unconfirmed = [&] {
        return !sent          ? WriteOutcome::NotSent
               : onlyRefusals ? WriteOutcome::Refused
                              : WriteOutcome::Unconfirmed;
    };
    for (;;) {
        // Asked only before a resend, never before the first frame: the caller checks the key
        // before calling.
        if (sent && mayResend && !mayResend()) {
            return unconfirmed();
        }
        // A frame cut short has no check bytes the key could accept: it is not carried out.
        if (!WritePieces(header.data(), header.size()) || !WritePieces(data, length) ||
            !WritePieces(&sums.c1, 1) || !WritePieces(&sums.c2, 1)) {
            return unconfirmed();
        }
        sent = true;
        PauseOneMillisecond();
        const DecodedReply reply = CollectReply();
        if (reply.kind == ReplyKind::Success) {
            return WriteOutcome::Confirmed;
        }
        // A Bad reply or a well-formed unknown status clears onlyRefusals.
        if (reply.kind != ReplyKind::Refused) {
            onlyRefusals = false;
        }
        if (reply.kind == ReplyKind::Other || reply.kind == ReplyKind::Length) {
            // A well-formed answer that is neither yes nor no: ask again, but not forever.
            if (++otherStatus > kOtherStatusResends) {
                return unconfirmed();
            }
            continue;
        }
        // Bad and refused replies count here, so at most kSends such answers are taken before
        // giving up.
        if (++failedTries >= kSends) {
            return unconfirmed();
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
    // Zeroing the whole room leaves no bytes from the previous packet.
    std::memset(packet, 0, kPacketRoom);
    std::uint32_t have = 0;
    std::uint32_t wanted = static_cast<std::uint32_t>(kPacketHeaderBytes);
    int incomplete = 0;
    while (have < wanted) {
        const std::uint32_t asked = wanted - have;
        const std::uint32_t got = ReadSome(port_, packet + have, asked);
        have += got;
        // Only short reads in a row count: a full read resets the tally.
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
        // Once the six header bytes are in, the target grows to the packet's whole size, taken
        // from its count byte.
        if (wanted == kPacketHeaderBytes && have >= kPacketHeaderBytes) {
            wanted = static_cast<std::uint32_t>(PacketBytes(packet));
        }
    }
    packetLength = wanted;
    return true;
}

bool CHJProtocol::ReadCommand(std::uint8_t command, std::uint8_t* buffer, std::uint32_t bufferSize,
                              std::uint32_t& length) {
    const std::array<std::uint8_t, 3> request{address_, kFrameRead, command};
    const CheckBytes requestSums = ComputeCheckBytes(request.data(), request.size());

    DecodedReply reply;
    int failedTries = 0;
    int otherStatus = 0;
    for (;;) {
        // The request is address, '2', command, then its two check bytes.
        if (!port_.Write(request.data(), request.size()) || !port_.Write(&requestSums.c1, 1) ||
            !port_.Write(&requestSums.c2, 1)) {
            length = 0;
            return false;
        }
        PauseOneMillisecond();
        reply = CollectReply();
        if (reply.kind == ReplyKind::Length) {
            break;
        }
        // Success is no length: it counts with unknown statuses, not with failed tries.
        if (reply.kind == ReplyKind::Other || reply.kind == ReplyKind::Success) {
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
    // Without a buffer the length reply is not acknowledged, so no transfer starts.
    if (buffer == nullptr) {
        return true;
    }
    if (announced > bufferSize) {
        length = 0;
        return false;
    }
    // Acknowledging the length reply is what starts the packets.
    if (!SendShortFrame(kFrameSuccess)) {
        length = 0;
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kFirstPacketPauseMs));

    // A packet sent twice fills its bytes once: the transfer succeeds only when every byte of
    // the announced length has arrived.
    CTransferAssembly assembly(buffer, announced);
    int badPackets = 0;
    std::array<std::uint8_t, kPacketRoom> packet{};
    do {
        std::uint32_t packetLength = 0;
        std::optional<DecodedPacket> decoded;
        if (ReadPacket(packet.data(), packetLength)) {
            decoded = DecodePacket(packet.data(), packetLength, address_);
        }
        if (decoded && assembly.Accept(*decoded)) {
            if (!SendShortFrame(kFrameSuccess)) {
                length = assembly.Received();
                return false;
            }
        } else {
            // Bad packets count over the whole transfer, not in a row: the sixth ends it.
            ++badPackets;
            if (!SendShortFrame(kFrameRefusal) || badPackets >= kBadPackets) {
                length = assembly.Received();
                return false;
            }
        }
    } while (!assembly.Complete());
    // A packet repeating bytes already in still completes the transfer, since only distinct bytes
    // count.
    length = announced;
    return true;
}

} // namespace tallivon
