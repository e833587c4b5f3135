/*
 * Implements SerialLine over one platform::SerialPort. Every call except Open passes straight to
 * that port with the same arguments and result. MakeSystemSerialLine hands the new line, not yet
 * opened, to its owner.
 */
#include "serial_line.h"

namespace serilon {
namespace {

class SystemSerialLine final : public SerialLine {
public:
    bool Open(const std::string& name, std::uint32_t baud,
              const platform::SerialTimeouts& timeouts) override {
        if (!port_.Open(name)) {
            return false;
        }
        // The || chain stops at the first step that fails, so the steps after it are never tried
        // on that port. Timeouts are set before the line speed and RTS are configured.
        if (!port_.SetTimeouts(timeouts) || !port_.Configure(baud, platform::Parity::None) ||
            !port_.SetRtsControl(platform::RtsControl::Disable)) {
            port_.Close();
            return false;
        }
        return true;
    }
    void Close() override { port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        return port_.SetTimeouts(timeouts);
    }
    bool Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) override {
        return port_.Write(data, count, written);
    }
    bool WaitTransmitted(std::uint32_t timeoutMs) override {
        return port_.WaitTransmitted(timeoutMs);
    }
    bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        return port_.Read(buffer, count, got);
    }
    bool DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs,
                          std::uint32_t& discarded) override {
        return port_.DrainUntilSilent(silenceMs, limitMs, discarded);
    }
    void ExpectLateReply(std::uint32_t ms) override { port_.ExpectLateReply(ms); }
    bool DrainLateReply() override { return port_.DrainLateReply(); }
    bool DropQueued() override { return port_.DropQueued(); }

private:
    // Held by value, so the platform port is created and destroyed together with this line.
    platform::SerialPort port_;
};

} // namespace

std::unique_ptr<SerialLine> MakeSystemSerialLine() {
    return std::make_unique<SystemSerialLine>();
}

} // namespace serilon
