// The serial port beneath one session: a port index, a baud index and the read time-outs
// that every read of a transaction sets first.
#pragma once

#include "serial_line.h"

#include <platform/baud_table.h>
#include <platform/serial_port.h>

#include <cstdint>
#include <memory>

namespace serilon {

using platform::kBaudTable;
constexpr std::uint32_t kBaudIndexCount = kBaudTable.size();

class CCTSerialPort {
public:
    CCTSerialPort(std::uint32_t portIndex, std::uint32_t baudIndex)
        : portIndex(portIndex), baudIndex(baudIndex), line_(MakeSystemSerialLine()) {}

    // Puts `line` in place of the machine's serial port; the port must be closed.
    void UseLine(std::unique_ptr<SerialLine> line) { line_ = std::move(line); }

    // Opens "\\.\COM<portIndex + 1>" exclusively at the speed of `baudIndex`, 8N1, RTS off.
    // A port that opens but cannot be configured is closed again.
    bool Open();
    void Close();
    bool IsOpen() const { return line_->IsOpen(); }

    // Writes all bytes within 10 ms per byte plus 1000 ms and waits until they have left.
    bool Write(const std::uint8_t* data, std::uint32_t count);
    // Reads up to `count` bytes with the current read time-outs; `count` receives the
    // number that arrived. False only when the read itself failed.
    bool TimedRead(std::uint32_t& count, std::uint8_t* buffer);
    // Reads and drops input until the line has been quiet for `silenceMs`, or for at most
    // `limitMs` in all (a line that never goes quiet).
    bool DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs);
    // A reply that fell short may still come within `ms`; the next DrainLateReply waits out
    // what remains of that, dropping what arrives.
    void ExpectLateReply(std::uint32_t ms) { line_->ExpectLateReply(ms); }
    bool DrainLateReply() { return line_->DrainLateReply(); }
    // Drops what has arrived, without waiting.
    bool DropQueued() { return line_->DropQueued(); }

    std::uint32_t portIndex;
    std::uint32_t baudIndex;
    std::uint32_t readIntervalTimeout = 50;
    std::uint32_t readTotalTimeoutMultiplier = 0;
    std::uint32_t readTotalTimeoutConstant = 1000;

private:
    platform::SerialTimeouts Timeouts() const;

    std::unique_ptr<SerialLine> line_;
};

} // namespace serilon
