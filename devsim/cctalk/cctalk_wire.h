// ccTalk frames as a slave sees them: destination, length, source, header, data, checksum
// (simple 8-bit sum), and the replies a simulated slave can give.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace devsim::cctalk {

constexpr std::uint8_t kMasterAddress = 1;
constexpr std::uint8_t kBroadcastAddress = 0;
constexpr std::uint8_t kHeaderAck = 0;
constexpr std::uint8_t kHeaderNak = 5;
constexpr std::uint8_t kHeaderBusy = 6;

// A whole frame with its checksum.
std::vector<std::uint8_t> MakeFrame(std::uint8_t destination, std::uint8_t source,
                                    std::uint8_t header, std::span<const std::uint8_t> data);
// True when the bytes of a whole frame sum to 0 modulo 256.
bool ChecksumOk(std::span<const std::uint8_t> frame);

// A request as the slave received it.
struct Request {
    std::uint8_t destination = 0;
    std::uint8_t source = 0;
    std::uint8_t header = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> frame; // the bytes on the wire
};

// What the slave does about one request.
struct Reply {
    enum class Kind { Frame, Silence, Raw };
    Kind kind = Kind::Frame;
    std::uint8_t header = kHeaderAck;
    std::vector<std::uint8_t> data;
    std::optional<std::uint8_t> destination; // default: the requester
    std::optional<std::uint8_t> source;      // default: the slave's own address
    std::vector<std::uint8_t> raw;           // Kind::Raw: sent exactly as given
    std::uint32_t delayMs = 0;               // on top of the slave's reply delays

    static Reply Ack(std::vector<std::uint8_t> data = {});
    static Reply Nak();
    static Reply Busy();
    static Reply Silence();
    static Reply Bytes(std::vector<std::uint8_t> raw);
    Reply& To(std::uint8_t dest) {
        destination = dest;
        return *this;
    }
    Reply& From(std::uint8_t src) {
        source = src;
        return *this;
    }
    Reply& After(std::uint32_t ms) {
        delayMs = ms;
        return *this;
    }
};

} // namespace devsim::cctalk
