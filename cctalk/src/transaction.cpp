#include "transaction.h"

#include "frame.h"
#include "session.h"

#include <algorithm>

namespace serilon {
namespace {

constexpr std::uint32_t kEchoTimeoutMs = 100;
constexpr std::size_t kReplyHead = 2; // destination and data length

// One attempt. The echo is read to the start of the receive area and the reply right
// behind the bytes of it that arrived; a reply that does not fit or arrives short fails.
bool Attempt(CCTSession& s, std::size_t frameLength, std::uint32_t replyTimeoutMs, Reply& reply) {
    CCTSerialPort& port = s.port;
    std::uint8_t* rx = s.rxArea.data();
    const std::size_t capacity = s.rxArea.size();

    if (s.lateReplyTimeoutMs != 0) {
        port.DrainUntilSilent(s.lateReplyTimeoutMs);
        s.lateReplyTimeoutMs = 0;
    }
    if (!port.Write(s.txFrame.data(), static_cast<std::uint32_t>(frameLength))) {
        return false;
    }
    port.readTotalTimeoutConstant = kEchoTimeoutMs;
    std::uint32_t echo = static_cast<std::uint32_t>(frameLength);
    if (!port.TimedRead(echo, rx)) {
        return false;
    }
    port.readTotalTimeoutConstant = replyTimeoutMs;
    if (echo + kReplyHead > capacity) {
        return false;
    }
    std::uint32_t got = kReplyHead;
    if (!port.TimedRead(got, rx + echo) || got < kReplyHead) {
        s.lateReplyTimeoutMs = replyTimeoutMs;
        return false;
    }
    const std::size_t rest = std::size_t{rx[echo + 1]} + kFrameOverhead - kReplyHead;
    if (echo + kReplyHead + rest > capacity) {
        return false;
    }
    got = static_cast<std::uint32_t>(rest);
    if (!port.TimedRead(got, rx + echo + kReplyHead) || got < rest) {
        s.lateReplyTimeoutMs = replyTimeoutMs;
        return false;
    }
    const std::span<const std::uint8_t> frame(rx + echo, kReplyHead + rest);
    if (CheckReplyFrame(frame) != ReplyCheck::Accepted) {
        return false;
    }
    reply.header = frame[3];
    reply.data = frame.subspan(4, frame[1]);
    return true;
}

} // namespace

std::uint32_t ReplyTimeoutFor(std::uint8_t header) {
    switch (header) {
    case 97: // change of line speed
        return 5000;
    case 23: // erasing the EEPROM
        return 10000;
    default:
        return kDefaultReplyTimeoutMs;
    }
}

bool CctTransact(CCTSession& s, std::span<const std::uint8_t> request, std::uint8_t header,
                 std::uint32_t replyTimeoutMs, Reply& reply, const std::atomic<bool>* abandon) {
    if (!s.port.IsOpen()) {
        return false;
    }
    const std::size_t n = BuildRequestFrame(s.destAddress, header, request, s.txFrame);
    if (n == 0) {
        return false;
    }
    const int attempts = std::max(1, int{s.retries.load()});
    for (int i = 0; i < attempts; ++i) {
        if (abandon != nullptr && abandon->load()) {
            return false;
        }
        if (Attempt(s, n, replyTimeoutMs, reply)) {
            return true;
        }
    }
    return false;
}

} // namespace serilon
