// The byte line beneath a session's port: the machine's serial port, or a stand-in that plays
// a slave with no device behind it (the reply fuzz target runs the whole library over one).
#pragma once

#include <platform/serial_port.h>

#include <cstdint>
#include <memory>
#include <string>

namespace serilon {

// The calls of platform::SerialPort that a session's port makes, with their meaning there.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens `name` at `baud`, 8N1, RTS off, with `timeouts`. A line that opens but cannot be
    // configured is closed again.
    virtual bool Open(const std::string& name, std::uint32_t baud,
                      const platform::SerialTimeouts& timeouts) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool SetTimeouts(const platform::SerialTimeouts& timeouts) = 0;
    virtual bool Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) = 0;
    virtual bool WaitTransmitted(std::uint32_t timeoutMs) = 0;
    virtual bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) = 0;
    virtual bool DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs,
                                  std::uint32_t& discarded) = 0;
    virtual void ExpectLateReply(std::uint32_t ms) = 0;
    virtual bool DrainLateReply() = 0;
    virtual bool DropQueued() = 0;
};

// The machine's serial port.
std::unique_ptr<SerialLine> MakeSystemSerialLine();

} // namespace serilon
