#include "pluginsupport/RS232Handler.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t WriteBudgetMs(std::uint32_t count) {
    return CRS232Handler::kWriteTimeoutPerByte * count + CRS232Handler::kWriteTimeoutConstant;
}

} // namespace

CRS232Handler::~CRS232Handler() {
    handle_.Close();
}

bool CRS232Handler::Reserve() {
    std::lock_guard<platform::CCriticalSection> hold(lock);
    if (useCount > 0) {
        return false;
    }
    rs485Mode = 0;
    // One holder at a time: an unbalanced Release earlier must not leave the count below 1,
    // or this holder's own Release would never close the port.
    useCount = 1;
    return true;
}

void CRS232Handler::Release() {
    std::lock_guard<platform::CCriticalSection> hold(lock);
    --useCount;
    if (useCount == 0) {
        rs485Mode = 0;
        handle_.Close();
        closed = 1;
    }
}

bool CRS232Handler::FailOpen() {
    // Close what was opened, so the exclusive port is free for the caller's next attempt.
    handle_.Close();
    closed = 1;
    return false;
}

bool CRS232Handler::Open() {
    if (closed == 0 && handle_.IsOpen()) {
        return false;
    }
    handle_.Close();
    // Four digits at most, as the port name allows; the baud index must name a table entry.
    if (portIndex < 0 || portIndex > 9998 || baudIndex < 0 ||
        baudIndex >= static_cast<std::int32_t>(kBaudTable.size())) {
        return FailOpen();
    }
    if (!handle_.Open(platform::SerialPort::NameForIndex(portIndex))) {
        return FailOpen();
    }
    platform::SerialTimeouts timeouts;
    timeouts.readInterval = readIntervalTimeout;
    timeouts.readTotalMultiplier = readTotalTimeoutMultiplier;
    timeouts.readTotalConstant = readTotalTimeoutConstant;
    timeouts.writeTotalMultiplier = kWriteTimeoutPerByte;
    timeouts.writeTotalConstant = kWriteTimeoutConstant;
    if (!handle_.SetTimeouts(timeouts)) {
        return FailOpen();
    }
    if (rs485Mode != 0) {
        // The turn-around is timed on the steady clock; it must resolve microseconds.
        using Period = Clock::period;
        ticksPerMicrosecond = static_cast<std::uint32_t>(Period::den / Period::num / 1000000);
        if (ticksPerMicrosecond == 0) {
            Warn("Cannot catch it", "Hi performance counter");
        }
    }
    const auto lineParity = static_cast<platform::Parity>(static_cast<std::uint8_t>(parity & 0xFF));
    if (!handle_.Configure(kBaudTable[static_cast<std::size_t>(baudIndex)], lineParity)) {
        return FailOpen();
    }
    if (!handle_.SetRtsControl(rs485Mode != 0 ? platform::RtsControl::Enable
                                              : platform::RtsControl::Disable)) {
        return FailOpen();
    }
    closed = 0;
    return true;
}

bool CRS232Handler::Write(const std::uint8_t* data, std::uint32_t count) {
    if (!handle_.IsOpen() || refused_) {
        return false;
    }
    if (rs485Mode != 0) {
        return WriteRs485(data, count);
    }
    // Input from before this request is stale. It is dropped now, before writing: a device
    // may answer before the write call returns, and that reply must stay.
    if (purgeAfterWrite != 0 && !handle_.PurgeInput()) {
        return false;
    }
    std::uint32_t written = 0;
    if (!handle_.Write(data, count, written) || written != count) {
        return false;
    }
    // Reply time-outs count from the end of the transmission.
    return handle_.WaitTransmitted(WriteBudgetMs(count));
}

bool CRS232Handler::WriteRs485(const std::uint8_t* data, std::uint32_t count) {
    if (purgeAfterWrite != 0 && !handle_.PurgeInput()) {
        return false;
    }
    handle_.SetRts(true);
    std::uint32_t written = 0;
    if (!handle_.Write(data, count, written) || written != count ||
        !handle_.WaitTransmitted(WriteBudgetMs(count))) {
        handle_.SetRts(false);
        return false;
    }
    // Hold the line a little after the last stop bit; sleeping would overshoot.
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(kTurnaroundMicroseconds);
    while (Clock::now() < end) {
    }
    // What came in while this side drove the line is its own echo: no reply can start before
    // the line is released, so dropping the input here loses nothing.
    handle_.PurgeInput();
    handle_.SetRts(false);
    return true;
}

bool CRS232Handler::Read(std::uint8_t* buffer, std::uint32_t& count) {
    const std::uint32_t wanted = count;
    std::uint32_t got = 0;
    if (!handle_.IsOpen() || !handle_.Read(buffer, wanted, got)) {
        return false; // the count stays as asked
    }
    if (got == wanted) {
        return true;
    }
    count = got;
    return false;
}

bool CRS232Handler::DrainLateReplies(std::uint32_t replyBytes, std::uint32_t windows) {
    if (!handle_.IsOpen()) {
        return false;
    }
    // Quiet for one whole reply time-out: what a device still sends for an earlier request
    // has arrived and been dropped by then, or it comes later than any reply is waited for.
    const std::uint64_t total =
        (std::uint64_t(readTotalTimeoutMultiplier) * replyBytes + readTotalTimeoutConstant) *
        std::max<std::uint32_t>(windows, 1);
    const auto silenceMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>({total, readIntervalTimeout, 1}), kLongestDrainMs));
    std::uint32_t discarded = 0;
    return handle_.DrainUntilSilent(silenceMs, std::max(silenceMs, kLongestDrainMs), discarded);
}

bool CRS232Handler::SetReadTimeouts(std::uint32_t interval, std::uint32_t multiplier,
                                    std::uint32_t constant) {
    readIntervalTimeout = interval;
    readTotalTimeoutMultiplier = multiplier;
    readTotalTimeoutConstant = constant;
    if (!handle_.IsOpen()) {
        return true;
    }
    platform::SerialTimeouts timeouts = handle_.GetTimeouts();
    timeouts.readInterval = interval;
    timeouts.readTotalMultiplier = multiplier;
    timeouts.readTotalConstant = constant;
    return handle_.SetTimeouts(timeouts);
}

void CRS232Handler::GetReadTimeouts(std::uint32_t& interval, std::uint32_t& multiplier,
                                    std::uint32_t& constant) const {
    interval = readIntervalTimeout;
    multiplier = readTotalTimeoutMultiplier;
    constant = readTotalTimeoutConstant;
}

void CRS232Handler::Warn(const char* text, const char* title) const {
    if (warning_) {
        warning_(text, title);
    }
}
