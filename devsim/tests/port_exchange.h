// Writes a request to an open serial port and returns what comes back, for the simulator tests.
#pragma once

#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace devsim_test {

// Reads at most `expect` bytes; the port's read time-outs end a shorter reply.
inline std::vector<std::uint8_t> Exchange(platform::SerialPort& port,
                                          const std::vector<std::uint8_t>& request,
                                          std::uint32_t expect) {
    std::uint32_t n = 0;
    EXPECT_TRUE(port.Write(request.data(), std::uint32_t(request.size()), n));
    std::vector<std::uint8_t> reply(expect);
    EXPECT_TRUE(port.Read(reply.data(), expect, n));
    reply.resize(n);
    return reply;
}

} // namespace devsim_test
