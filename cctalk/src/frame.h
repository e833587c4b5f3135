// The ccTalk frame with the simple 8-bit checksum:
// destination, data length, source, header, data..., checksum (all bytes sum to 0 mod 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace serilon {

constexpr std::uint8_t kMasterAddress = 1;
constexpr std::size_t kFrameOverhead = 5;  // 4 header bytes and the checksum
constexpr std::size_t kMaxFrameData = 255; // the length field is one byte
constexpr std::size_t kMaxFrame = kMaxFrameData + kFrameOverhead;
constexpr std::size_t kMaxRequestData = 200; // what one command may send

constexpr std::uint8_t kReplyNak = 5;
constexpr std::uint8_t kReplyBusy = 6;

// Builds a request from the master into `out` and returns its length, or 0 when the data
// do not fit a frame or `out`.
std::size_t BuildRequestFrame(std::uint8_t destination, std::uint8_t header,
                              std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

enum class ReplyCheck { Accepted, Malformed, WrongDestination, BadChecksum, NakOrBusy };

// Checks a whole reply frame addressed to the master; its size must be data length + 5. A reply
// with data counts whatever its header says; only a bare NAK or BUSY is a refusal.
ReplyCheck CheckReplyFrame(std::span<const std::uint8_t> frame);

} // namespace serilon
