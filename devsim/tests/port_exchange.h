// Writes a request to an open serial port and returns what comes back, for the simulator tests.
// Each read waits for what the test checks, however slow the machine: a count of bytes, or (for
// simulators in this process) everything they say until they wait again with nothing to read.
// No reply window decides a test.
#pragma once

#include "harness/quiet_watch.h"
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

namespace devsim_test {

using Bytes = std::vector<std::uint8_t>;

// Ends a wait only when what it waits for never comes (a hang, a lost byte); no machine is
// that slow.
inline constexpr std::uint32_t kHangBoundMs = 30000;

inline void Write(platform::SerialPort& port, const Bytes& request) {
    std::uint32_t n = 0;
    EXPECT_TRUE(port.Write(request.data(), std::uint32_t(request.size()), n));
    EXPECT_EQ(n, request.size());
}

// Reads until `count` bytes have come; fewer only when the rest never comes.
inline Bytes Read(platform::SerialPort& port, std::uint32_t count) {
    EXPECT_TRUE(port.SetTimeouts({0, 0, kHangBoundMs, 0, 0}));
    Bytes reply(count);
    std::uint32_t n = 0;
    EXPECT_TRUE(port.Read(reply.data(), count, n)) << port.LastError();
    reply.resize(n);
    return reply;
}

// Sends `request` and reads until `count` bytes have come back.
inline Bytes Exchange(platform::SerialPort& port, const Bytes& request, std::uint32_t count) {
    Write(port, request);
    return Read(port, count);
}

// What has reached `port` by now, read without waiting. A read that finds nothing first takes
// in what the other end has already written, so nothing sent before this call is missed.
inline Bytes Arrived(platform::SerialPort& port) {
    Bytes bytes;
    std::uint8_t chunk[256];
    for (ssize_t n; (n = ::read(port.NativeHandle(), chunk, sizeof chunk)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// Waits until every simulator thread of this process in `folder` (a ports folder) has taken
// all it was sent and waits with nothing to read: all it will say about it has then been said.
inline void AwaitSimulatorsQuiet(const std::string& folder) {
    EXPECT_TRUE(devsim::AwaitQuietBehind(folder, int(kHangBoundMs)))
        << "the simulators in " << folder << " never settled";
}

// Sends `request` to a simulator of this process in `folder` and returns all it sends back
// for it, the whole reply and nothing of a later one: empty when it says nothing.
inline Bytes WholeReply(platform::SerialPort& port, const Bytes& request,
                        const std::string& folder) {
    Write(port, request);
    AwaitSimulatorsQuiet(folder);
    return Arrived(port);
}

} // namespace devsim_test
