/*
 * Builds ccTalk frames and checks their checksums, and makes the prepared Reply values a simulated
 * slave gives. MakeFrame chooses the last byte so that the whole frame sums to 0 modulo 256, which
 * is exactly what ChecksumOk tests.
 */
#include "cctalk_wire.h"

namespace devsim::cctalk {

std::vector<std::uint8_t> MakeFrame(std::uint8_t destination, std::uint8_t source,
                                    std::uint8_t header, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame;
    frame.reserve(data.size() + 5);
    frame.push_back(destination);
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.push_back(source);
    frame.push_back(header);
    // The length byte is counted in the sum as it is written, which is data.size().
    unsigned sum = destination + data.size() + source + header;
    for (std::uint8_t b : data) {
        frame.push_back(b);
        sum += b;
    }
    // Example: destination 1, length 0, source 2, header 0 sum to 3, giving 253; with a sum
    // divisible by 256 the value 256 casts to 0.
    frame.push_back(static_cast<std::uint8_t>(256 - sum % 256));
    return frame;
}

bool ChecksumOk(std::span<const std::uint8_t> frame) {
    unsigned sum = 0;
    for (std::uint8_t b : frame) {
        sum += b;
    }
    return sum % 256 == 0;
}

// Kind stays Frame and header stays kHeaderAck, so only the data differs.
Reply Reply::Ack(std::vector<std::uint8_t> data) {
    Reply r;
    r.data = std::move(data);
    return r;
}

Reply Reply::Nak() {
    Reply r;
    r.header = kHeaderNak;
    return r;
}

Reply Reply::Busy() {
    Reply r;
    r.header = kHeaderBusy;
    return r;
}

Reply Reply::Silence() {
    Reply r;
    r.kind = Kind::Silence;
    return r;
}

Reply Reply::Bytes(std::vector<std::uint8_t> raw) {
    Reply r;
    r.kind = Kind::Raw;
    r.raw = std::move(raw);
    return r;
}

} // namespace devsim::cctalk
