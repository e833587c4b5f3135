#include "transaction.h"

#include "frame.h"
#include "session.h"

#include <algorithm>
#include <chrono>

namespace serilon {
namespace {

constexpr std::uint32_t kEchoTimeoutMs = 100;
constexpr std::size_t kReplyHead = 2; // destination and data length
constexpr std::uint8_t kBroadcastAddress = 0;

// How a read of one frame ended.
enum class FrameRead {
    Whole,
    None,      // not one byte came within the reply time-out
    Short,     // the frame stopped short: the rest of it may still come
    Oversized, // it announces more than the receive area takes
};

// Reads one frame (its length comes from its second byte) to `at`, within the reply time-out.
FrameRead ReadFrame(CCTSerialPort& port, std::uint8_t* at, std::size_t room, std::size_t& length) {
    std::uint32_t got = kReplyHead;
    if (room < kReplyHead || !port.TimedRead(got, at)) {
        return FrameRead::Short;
    }
    if (got < kReplyHead) {
        return got == 0 ? FrameRead::None : FrameRead::Short;
    }
    const std::size_t rest = std::size_t{at[1]} + kFrameOverhead - kReplyHead;
    if (kReplyHead + rest > room) {
        return FrameRead::Oversized;
    }
    got = static_cast<std::uint32_t>(rest);
    if (!port.TimedRead(got, at + kReplyHead) || got < rest) {
        return FrameRead::Short;
    }
    length = kReplyHead + rest;
    return FrameRead::Whole;
}

// What an attempt that failed leaves on the line.
enum class Outcome {
    Accepted,
    Failed,    // nothing of another frame can follow (a write or read error, a refusal)
    OutOfStep, // bytes of another frame were read: let the rest of it pass before retrying
    TimedOut,  // the reply fell short: it may still come, up to a reply time-out from now
    Silent,    // not one byte of a reply came: it may still come, as above
};

// The echo bytes that arrived are the start of the request: a line echoes only what was
// written, so anything else is another frame (stale bytes, another master's request).
bool EchoMatches(const CCTSession& s, std::size_t echo) {
    return std::equal(s.rxArea.data(), s.rxArea.data() + echo, s.txFrame.data());
}

using Clock = std::chrono::steady_clock;

// What is left of an attempt's time, in whole milliseconds.
std::uint32_t MillisecondsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

// The reply, read to `echo` in the receive area (behind the echo bytes that arrived) within
// the port's read time-out, and checked.
Outcome ReadReply(CCTSession& s, std::uint32_t echo, std::size_t frameLength, Reply& reply) {
    CCTSerialPort& port = s.port;
    std::uint8_t* rx = s.rxArea.data();
    const std::size_t capacity = s.rxArea.size();
    std::size_t length = 0;
    if (echo >= capacity) {
        return Outcome::OutOfStep;
    }
    FrameRead read = ReadFrame(port, rx + echo, capacity - echo, length);
    // No echo within its wait, then the request itself: the echo of a single-wire line came
    // late (a slow interface, or a host that was not scheduled). A reply never repeats the
    // request (its source is the slave), so the reply still follows. Taken as the reply, the
    // echo would fail this attempt and put every later read out of step by one frame.
    if (read == FrameRead::Whole && echo == 0 && length == frameLength &&
        std::equal(rx, rx + length, s.txFrame.data())) {
        echo = static_cast<std::uint32_t>(frameLength);
        read = ReadFrame(port, rx + echo, capacity - echo, length);
    }
    switch (read) {
    case FrameRead::Whole:
        break;
    case FrameRead::None:
        return Outcome::Silent;
    case FrameRead::Short:
        return Outcome::TimedOut;
    case FrameRead::Oversized:
        return Outcome::OutOfStep;
    }
    const std::span<const std::uint8_t> frame(rx + echo, length);
    if (const ReplyCheck check = CheckReplyFrame(frame); check != ReplyCheck::Accepted) {
        // Anything but a refusal may be a frame read out of step (noise, an echo that came
        // late and not whole): what else is on its way is let go before the next attempt.
        return check == ReplyCheck::NakOrBusy ? Outcome::Failed : Outcome::OutOfStep;
    }
    // A reply names no request: one from another slave is no answer to this one. (A
    // broadcast request is answered by whichever slave is on the line.)
    if (s.txFrame[0] != kBroadcastAddress && frame[2] != s.txFrame[0]) {
        return Outcome::OutOfStep;
    }
    reply.header = frame[3];
    reply.data = frame.subspan(4, frame[1]);
    return Outcome::Accepted;
}

// One attempt. The echo is read to the start of the receive area and the reply right
// behind the bytes of it that arrived; a reply that does not fit or arrives short fails.
// `ends` receives when the attempt's echo and reply time-outs run out, counted from the
// moment the request has left.
Outcome Attempt(CCTSession& s, std::size_t frameLength, std::uint32_t replyTimeoutMs, Reply& reply,
                Clock::time_point& ends) {
    CCTSerialPort& port = s.port;
    std::uint8_t* rx = s.rxArea.data();

    if (!port.Write(s.txFrame.data(), static_cast<std::uint32_t>(frameLength))) {
        return Outcome::Failed;
    }
    ends = Clock::now() + std::chrono::milliseconds(kEchoTimeoutMs + replyTimeoutMs);
    port.readTotalTimeoutConstant = kEchoTimeoutMs;
    std::uint32_t echo = static_cast<std::uint32_t>(frameLength);
    if (!port.TimedRead(echo, rx)) {
        return Outcome::Failed;
    }
    if (!EchoMatches(s, echo)) {
        return Outcome::OutOfStep;
    }
    port.readTotalTimeoutConstant = replyTimeoutMs;
    return ReadReply(s, echo, frameLength, reply);
}

// How long one more attempt would have waited for its reply: the request's time on the line
// (the echo comes back meanwhile), the echo's wait and the reply time-out.
std::uint32_t NextAttemptsWaitMs(const CCTSession& s, std::size_t frameLength,
                                 std::uint32_t replyTimeoutMs) {
    constexpr std::uint32_t kBitsPerByte = 10; // start bit, 8 data bits, stop bit
    const std::uint32_t baud = kBaudTable[std::min(s.port.baudIndex, kBaudIndexCount - 1)];
    const auto lineMs = static_cast<std::uint32_t>(
        (std::uint64_t{frameLength} * kBitsPerByte * 1000 + baud - 1) / baud);
    return lineMs + kEchoTimeoutMs + replyTimeoutMs;
}

// After the last attempt's reply time-out, for a session that waits for late replies: the
// reply may still come as late as `waits` more attempts would have taken it, and then it
// answers the request that was sent, from the slave that received it. Nothing is sent again.
// `ends` receives when that wait runs out.
Outcome ListenForLateReply(CCTSession& s, std::size_t frameLength, std::uint32_t replyTimeoutMs,
                           std::uint8_t waits, Reply& reply, Clock::time_point& ends) {
    const std::uint32_t waitMs = waits * NextAttemptsWaitMs(s, frameLength, replyTimeoutMs);
    ends = Clock::now() + std::chrono::milliseconds(waitMs);
    s.port.readTotalTimeoutConstant = waitMs;
    return ReadReply(s, 0, frameLength, reply);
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
    CCTSerialPort& port = s.port;
    if (!port.IsOpen()) {
        return false;
    }
    const std::size_t n = BuildRequestFrame(s.destAddress, header, request, s.txFrame);
    if (n == 0) {
        return false;
    }
    // A reply that came after an earlier transaction gave up on it must not answer this one:
    // what remains of that reply's time-out passes first, and what arrives meanwhile goes.
    port.DrainLateReply();
    const int attempts = std::max(1, int{s.retries.load()});
    const std::uint8_t lateWaits = s.lateReplyWaits.load();
    bool timedOut = false;
    for (int i = 0; i < attempts; ++i) {
        if (abandon != nullptr && abandon->load()) {
            return false;
        }
        if (i > 0) {
            // A retry repeats the same request, so a late answer to the one before it would
            // still be an answer; only what already lies in the queue is let go.
            port.DropQueued();
        }
        Clock::time_point ends;
        Outcome outcome = Attempt(s, n, replyTimeoutMs, reply, ends);
        const bool late = outcome == Outcome::TimedOut || outcome == Outcome::Silent;
        if (late && lateWaits != 0 && i + 1 == attempts &&
            (abandon == nullptr || !abandon->load())) {
            outcome = ListenForLateReply(s, n, replyTimeoutMs, lateWaits, reply, ends);
            if (outcome == Outcome::Silent) {
                // The whole wait passed without a byte, but the reply may still come, as after
                // the last attempt of a session that does not wait: the next transaction lets
                // it go before its own request, else it would take it for its answer.
                port.ExpectLateReply(replyTimeoutMs);
                return false;
            }
        }
        switch (outcome) {
        case Outcome::Accepted:
            // The reply may have answered an earlier attempt, late; this one's would come as
            // late after this one's start, about a reply time-out from now.
            if (timedOut) {
                port.ExpectLateReply(2 * replyTimeoutMs);
            }
            return true;
        case Outcome::OutOfStep:
            // Until the attempt's own time-outs run out, or for one quiet interval when less
            // is left: a line that never goes quiet (another protocol's device, a noisy
            // cable) costs each attempt about what a silent one does.
            port.DrainUntilSilent(port.readIntervalTimeout,
                                  std::max(MillisecondsLeft(ends), port.readIntervalTimeout));
            break;
        case Outcome::TimedOut:
        case Outcome::Silent:
            port.ExpectLateReply(replyTimeoutMs);
            timedOut = true;
            break;
        case Outcome::Failed:
            break;
        }
    }
    return false;
}

} // namespace serilon
