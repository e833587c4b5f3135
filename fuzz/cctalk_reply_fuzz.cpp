// A ccTalk slave's replies, through Serilon's exports and the real serial layer: the echo of
// each request comes back, then the input as the reply, filled out to the length its own
// header announces so every read ends at once.
#include "scripted_device.h"

#include <serilon/Serilon.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The frame the reads ask for: a head of two bytes (destination, data length), then data
// length + 3 bytes (source, header, data, checksum). Missing bytes are filled with 0.
std::vector<std::uint8_t> WholeReply(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> reply(data, data + std::min<std::size_t>(size, 2));
    reply.resize(2, 0);
    const std::size_t rest = std::size_t{reply[1]} + 3;
    const std::size_t have = size > 2 ? std::min(size - 2, rest) : 0;
    reply.insert(reply.end(), data + 2, data + 2 + have);
    reply.resize(2 + rest, 0);
    return reply;
}

struct Line {
    fuzzing::ScriptedDevice device{"COM1"};
    std::uint8_t session = 0xFF;
    Line() {
        if (CCT_StartSession(0, 0, 1, &session, 2) != 1) {
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Line* line = new Line;
    if (size < 1) {
        return 0;
    }
    const std::vector<std::uint8_t> reply = WholeReply(data + 1, size - 1);
    std::size_t answered = 0;
    line->device.Begin([&](const std::vector<std::uint8_t>& written) {
        // Each complete request is echoed (the bus is one wire) and answered.
        std::vector<std::uint8_t> out;
        while (written.size() - answered >= 2 &&
               written.size() - answered >= std::size_t{written[answered + 1]} + 5) {
            const std::size_t n = std::size_t{written[answered + 1]} + 5;
            out.insert(out.end(), written.begin() + answered, written.begin() + answered + n);
            out.insert(out.end(), reply.begin(), reply.end());
            answered += n;
        }
        return out;
    });
    const std::uint8_t s = line->session;
    switch (data[0] % 6) {
    case 0: {
        std::uint32_t serial = 0;
        (void)CCT_RequestSerialNumber(s, &serial);
        break;
    }
    case 1:
        (void)CCT_SimplePoll(s);
        break;
    case 2: {
        std::uint8_t buffer[255];
        std::uint32_t length = 0;
        if (CCT_ReadBufferedCredit(s, buffer, &length) == 1 && length > 255) {
            std::abort();
        }
        break;
    }
    case 3: {
        std::uint32_t length = 0;
        (void)CCT_ReadInputLines(s, nullptr, &length); // asks for the length only
        break;
    }
    default: {
        std::uint8_t code = 0;
        (void)CCT_RequestStatus(s, &code);
        break;
    }
    }
    line->device.End();
    return 0;
}
