// A data-key simulator on a pseudo-terminal and the plug-in's frame layer on the real serial
// layer opposite it.
#pragma once

#include "datakey/audit_block_builder.h"
#include "datakey/datakey_sim.h"
#include "harness/pty_device.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/HJProtocol.h"
#include "protocol/HJProtocolManager.h"
#include "protocol/KeyPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tallivon::test {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh data-key simulator registered as "COM7" in its own ports directory, and
// the real serial port configured as port 6, reserved and opened; TearDown releases the port
// before destroying the simulator.
class KeyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        key = std::make_unique<devsim::DataKeySim>(ports, "COM7");
        ConfigureKeyPort(port, 6);
        ASSERT_TRUE(port.Reserve());
        ASSERT_TRUE(port.Open());
    }
    void TearDown() override {
        port.Release();
        key.reset();
    }

    // Frames the host sent, in order, once the simulator has taken at least `atLeast`.
    std::vector<Bytes> HostFrames(std::size_t atLeast = 0) const {
        // The wait is bounded by 5000 and its result is ignored, so a short list comes back rather
        // than a failure; Frames() holds both directions and only host frames are kept.
        key->WaitHostFrames(atLeast, 5000);
        std::vector<Bytes> out;
        for (const auto& f : key->Frames()) {
            if (f.fromHost) {
                out.push_back(f.bytes);
            }
        }
        return out;
    }
    // How often the host sent `frame`, once the simulator has taken at least `atLeast`.
    std::size_t CountHost(const Bytes& frame, std::size_t atLeast = 0) const {
        // Waits until `frame` has been seen `atLeast` times, then counts with HostFrames() at
        // zero, which adds no second wait; CountHost(kRefusal, 6) thus waits for six refusals.
        key->WaitHostFrame(frame, atLeast, 5000);
        std::size_t n = 0;
        for (const auto& f : HostFrames()) {
            n += f == frame ? 1 : 0;
        }
        return n;
    }

    bool Write(std::uint8_t command, const Bytes& data, std::uint8_t parameter) {
        // Each exchange holds the port's lock for its whole length.
        std::lock_guard<platform::CCriticalSection> hold(port.lock);
        // Only a Confirmed write gives true; Unconfirmed, Refused and NotSent all give false.
        return protocol.WriteCommand(command, data.empty() ? nullptr : data.data(),
                                     static_cast<std::uint8_t>(data.size()),
                                     parameter) == tallivon::WriteOutcome::Confirmed;
    }
    bool Read(std::uint8_t command, Bytes& buffer, std::uint32_t& length) {
        std::lock_guard<platform::CCriticalSection> hold(port.lock);
        // An empty buffer sends nullptr with size 0, a read of the announced length alone.
        return protocol.ReadCommand(command, buffer.empty() ? nullptr : buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()), length);
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::DataKeySim> key;
    CRS232Handler port;
    // Members are built in declaration order, so the port exists before the protocol and manager
    // take it.
    CHJProtocol protocol{port};
    CHJProtocolManager manager{port, protocol};
};

// Whole frames as they travel: the last two bytes of each are ComputeCheckBytes of the bytes
// before them.
inline const Bytes kAck{0x80, 0x31, 0xB1, 0x31};
inline const Bytes kRefusal{0x80, 0x30, 0xB0, 0x30};
inline const Bytes kReadAuditFrame{0x80, 0x32, 0x01, 0xB3, 0xE5};
inline const Bytes kReadKeyInfoFrame{0x80, 0x32, 0x02, 0xB4, 0xE6};
inline const Bytes kEraseFrame{0x80, 0x33, 0x03, 0x00, 0x00, 0xB6, 0x55};

} // namespace tallivon::test
