#include "transaction.h"

#include "frame.h"
#include "session.h"

#include <algorithm>

namespace serilon {
namespace {

constexpr std::uint32_t kEchoTimeoutMs = 100;
constexpr std::size_t kReplyHead = 2; // destination and data length

// Reads one frame (its length comes from its second byte) to `at`, within the reply time-out.
// A frame that stops short leaves `late` set: the rest of it may still come.
bool ReadFrame(CCTSerialPort& port, std::uint8_t* at, std::size_t room, std::size_t& length,
               bool& late) {
    std::uint32_t got = kReplyHead;
    if (room < kReplyHead || !port.TimedRead(got, at) || got < kReplyHead) {
        late = true;
        return false;
    }
    const std::size_t rest = std::size_t{at[1]} + kFrameOverhead - kReplyHead;
    if (kReplyHead + rest > room) {
        return false;
    }
    got = static_cast<std::uint32_t>(rest);
    if (!port.TimedRead(got, at + kReplyHead) || got < rest) {
        late = true;
        return false;
    }
    length = kReplyHead + rest;
    return true;
}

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
    bool late = false;
    std::size_t length = 0;
    if (echo >= capacity || !ReadFrame(port, rx + echo, capacity - echo, length, late)) {
        s.lateReplyTimeoutMs = late ? replyTimeoutMs : 0;
        return false;
    }
    // No echo within its wait, then the request itself: the echo of a single-wire line came
    // late (a slow interface, or a host that was not scheduled). A reply never repeats the
    // request (its source is the slave), so the reply still follows. Taken as the reply, the
    // echo would fail this attempt and put every later read out of step by one frame.
    if (echo == 0 && length == frameLength &&
        std::equal(rx, rx + length, s.txFrame.data())) {
        echo = static_cast<std::uint32_t>(frameLength);
        if (!ReadFrame(port, rx + echo, capacity - echo, length, late)) {
            s.lateReplyTimeoutMs = late ? replyTimeoutMs : 0;
            return false;
        }
    }
    const std::span<const std::uint8_t> frame(rx + echo, length);
    if (const ReplyCheck check = CheckReplyFrame(frame); check != ReplyCheck::Accepted) {
        // Anything but a refusal may be a frame read out of step (noise, an echo that came
        // late and not whole): what else is on its way is let go before the next attempt.
        if (check != ReplyCheck::NakOrBusy) {
            s.lateReplyTimeoutMs = port.readIntervalTimeout;
        }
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
