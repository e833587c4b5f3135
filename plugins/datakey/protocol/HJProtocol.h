// The data key's frame layer: one write transaction and one read transaction on a serial
// handler. Neither takes the handler's lock; the caller holds it for the whole transaction.
//
// Every transaction ends: a frame or request is sent at most kSends times (plus at most
// kOtherStatusResends times for well-formed replies with an unknown status), a reply is
// gathered in at most kReadsPerReply reads, a packet is given up after kIncompleteReads short
// reads in a row and a transfer after kBadPackets refused packets. Replies and packets whose
// length is known from their first bytes complete as soon as those bytes are in.
#pragma once

#include "protocol/FrameDecode.h"

#include <cstdint>
#include <functional>

class CRS232Handler;

namespace tallivon {

// How a write frame ended. Only a confirmed write is known to be done; one that went out
// without a confirmation may have been carried out all the same (its answer lost on the line).
enum class WriteOutcome {
    NotSent,     // the frame could not be put on the line whole: the key got nothing to do
    Refused,     // every frame sent was answered with a refusal
    Unconfirmed, // a frame went out and no answer said either way
    Confirmed,   // the key answered success
};

class CHJProtocol {
public:
    static constexpr int kSends = 6;
    static constexpr int kOtherStatusResends = 6;
    static constexpr int kReadsPerReply = 6;
    static constexpr int kIncompleteReads = 6;
    static constexpr int kBadPackets = 6;
    // Pause after acknowledging a length reply, before the first packet is read.
    static constexpr std::uint32_t kFirstPacketPauseMs = 100;

    explicit CHJProtocol(CRS232Handler& port);
    virtual ~CHJProtocol();
    CHJProtocol(const CHJProtocol&) = delete;
    CHJProtocol& operator=(const CHJProtocol&) = delete;

    // Sends write frame `command` with `length` data bytes (none when `data` is null) and
    // `parameter`; Confirmed only when the key answered success. Before the frame goes out
    // again (its answer missing or unclear), `mayResend` is asked, with the lock held: false
    // ends the write there, with what the frames already sent came to (the key may have been
    // taken out and another put in: the frame is not for that one).
    WriteOutcome WriteCommand(std::uint8_t command, const std::uint8_t* data, std::uint8_t length,
                              std::uint8_t parameter,
                              const std::function<bool()>& mayResend = nullptr);

    // Read frame `command`. Without a buffer it only asks for the length and returns it in
    // `length`. With a buffer of `bufferSize` bytes it receives the announced number of bytes
    // into it and returns true when every one of them has arrived; an announced length above
    // `bufferSize` fails before the transfer starts. On failure `length` holds the number of
    // distinct bytes received.
    bool ReadCommand(std::uint8_t command, std::uint8_t* buffer, std::uint32_t bufferSize,
                     std::uint32_t& length);

    std::uint8_t Address() const { return address_; }

private:
    bool WritePieces(const std::uint8_t* data, std::uint32_t count);
    // Gathers a 4-byte status reply, or the 7-byte length reply when its status says so.
    DecodedReply CollectReply();
    // Reads one packet into `packet` (room for 263 bytes); false when it never completed.
    bool ReadPacket(std::uint8_t* packet, std::uint32_t& packetLength);
    bool SendShortFrame(std::uint8_t type);

    std::uint8_t address_;
    CRS232Handler& port_;
};

} // namespace tallivon
