/*
 * Wraps the SerialLine the port owns. Open resolves a port name and speed from the two indices.
 * Every write and read first reapplies the whole time-out set from Timeouts, so a change to the
 * public read time-out fields takes effect on the next transfer.
 */
#include "cct_serial_port.h"

namespace serilon {
namespace {

// The write budget is 10 ms per byte plus 1000 ms. An 8-byte frame gets 1080 ms, used as the write
// time-out and again for WaitTransmitted.
constexpr std::uint32_t kWriteMsPerByte = 10;
constexpr std::uint32_t kWriteConstantMs = 1000;

} // namespace

platform::SerialTimeouts CCTSerialPort::Timeouts() const {
    // The write time-out stays in force for every write, not only for the first one.
    return {readIntervalTimeout, readTotalTimeoutMultiplier, readTotalTimeoutConstant,
            kWriteMsPerByte, kWriteConstantMs};
}

bool CCTSerialPort::Open() {
    // An index at or past kBaudIndexCount would read beyond kBaudTable, so it fails before the
    // line is touched.
    if (baudIndex >= kBaudIndexCount) {
        return false;
    }
    return line_->Open(platform::SerialPort::NameForIndex(static_cast<int>(portIndex)),
                       kBaudTable[baudIndex], Timeouts());
}

void CCTSerialPort::Close() {
    line_->Close();
}

bool CCTSerialPort::Write(const std::uint8_t* data, std::uint32_t count) {
    std::uint32_t written = 0;
    if (!line_->SetTimeouts(Timeouts()) || !line_->Write(data, count, written) ||
        written != count) {
        return false;
    }
    return line_->WaitTransmitted(kWriteMsPerByte * count + kWriteConstantMs);
}

bool CCTSerialPort::TimedRead(std::uint32_t& count, std::uint8_t* buffer) {
    if (!line_->SetTimeouts(Timeouts())) {
        return false;
    }
    std::uint32_t got = 0;
    if (!line_->Read(buffer, count, got)) {
        return false;
    }
    count = got;
    return true;
}

bool CCTSerialPort::DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs) {
    std::uint32_t discarded = 0;
    return line_->DrainUntilSilent(silenceMs, limitMs, discarded);
}

} // namespace serilon
