// A session: one serial port, one slave address, the frame and receive areas of its
// transactions, its lock, and what its polling thread acquired.
#pragma once

#include "cct_serial_port.h"
#include "frame.h"
#include "session_poller.h"

#include <platform/sync.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace serilon {

constexpr std::uint32_t kLockWaitMs = 5000;
constexpr std::size_t kCreditBufferSize = 11;

// Values taken by the poll cycles, zero until a read of their own succeeds; read and written
// under the session lock.
struct AcquiredValues {
    std::array<std::uint8_t, kCreditBufferSize> creditBuffer{};
    std::uint32_t rejectCounter = 0;
    std::uint32_t fraudCounter = 0;
    std::uint32_t acceptCounter = 0;
    std::uint32_t insertionCounter = 0;
};

struct CCTSession {
    CCTSession(std::uint8_t address, std::uint32_t portIndex, std::uint32_t baudIndex);
    ~CCTSession(); // joins the polling thread before anything else goes
    CCTSession(const CCTSession&) = delete;
    CCTSession& operator=(const CCTSession&) = delete;

    std::array<std::uint8_t, kMaxFrame> txFrame{};
    // Takes the echo of the longest request and the longest reply behind it.
    std::array<std::uint8_t, 2 * kMaxFrame> rxArea{};
    std::uint8_t destAddress;
    std::atomic<std::uint8_t> retries{1};
    // After the last attempt's reply time-out, wait as long as this many more attempts would
    // have for the reply, without sending again (CCT_ChangeLateReplyWait).
    std::atomic<std::uint8_t> lateReplyWaits{0};
    AcquiredValues acquired;
    platform::CSemaphore lock{1, 1};
    CCTSerialPort port;
    SessionPoller poller;
};

// Holds the session lock for one scope, if it could be had within 5000 ms.
class SessionLock {
public:
    explicit SessionLock(CCTSession& session)
        : session_(session), owns_(session.lock.Wait(kLockWaitMs)) {}
    ~SessionLock() {
        if (owns_) {
            session_.lock.Post();
        }
    }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    bool Owns() const { return owns_; }

private:
    CCTSession& session_;
    bool owns_;
};

} // namespace serilon
