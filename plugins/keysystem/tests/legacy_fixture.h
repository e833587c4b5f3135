// A legacy key-system reader (the simulator) on COM1 of a private ports folder, and the
// plug-in's port handler, transport and protocol manager bound to it as the window binds
// them: 9600 baud 8N1 with the legacy readers' read time-outs.
#pragma once

#include "keysystem_legacy/legacy_reader_sim.h"
#include "protocol/VGLegacy.h"
#include "protocol/VGLegacyManagerTL.h"

#include <pluginsupport/RS232Handler.h>
#include <pluginsupport/TransponderBanks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace tolvane;

namespace devsim {

inline void PrintTo(const LegacyExchange& e, std::ostream* os) {
    *os << "{" << int(e.command) << ":";
    for (std::uint8_t b : e.params) {
        *os << " " << int(b);
    }
    *os << "}";
}

} // namespace devsim

namespace legacy_test {

using Bytes = std::vector<std::uint8_t>;
using Wire = std::vector<devsim::LegacyExchange>;
using devsim::LegacyFault;
using devsim::LegacyReaderSim;

// The read time-outs of a freshly opened legacy port, and those left after a long wait. The
// plug-in waits 100 ms for a reply; the tests wait longer, so a simulator starved for a moment
// on a loaded machine does not fail an exchange (the protocol has no retries). Only an answer
// that fails is ever waited out.
constexpr std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> kOpenTimeouts{100, 10, 500};
constexpr std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> kRestTimeouts{1, 0, 50};

class LegacyReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Reserve());
        port.portIndex = 0; // COM1
        port.baudIndex = 0; // 9600
        std::tie(port.readIntervalTimeout, port.readTotalTimeoutMultiplier,
                 port.readTotalTimeoutConstant) = kOpenTimeouts;
        ASSERT_TRUE(port.Open());
        ASSERT_EQ(manager.Init(&legacy, &port), 1);
    }
    void TearDown() override { port.Release(); }

    // The handler's read time-outs, and a check that the open port uses the same.
    std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> Timeouts() {
        std::uint32_t interval = 0;
        std::uint32_t multiplier = 0;
        std::uint32_t constant = 0;
        port.GetReadTimeouts(interval, multiplier, constant);
        const platform::SerialTimeouts applied = port.Port().GetTimeouts();
        EXPECT_EQ(applied.readInterval, interval);
        EXPECT_EQ(applied.readTotalMultiplier, multiplier);
        EXPECT_EQ(applied.readTotalConstant, constant);
        return {interval, multiplier, constant};
    }

    devsim::PortsDirectory ports;
    LegacyReaderSim sim{ports, "COM1"};
    CRS232Handler port;
    CVGLegacy legacy;
    CVGLegacyManagerTL manager;
};

// One operation in a table: the reader's state before, the call (which checks its outputs),
// the exchanges it must send, and the reader's state after.
struct OpCase {
    std::string name;
    std::function<void(LegacyReaderSim&)> seed{};
    std::function<int(CVGLegacyManagerTL&)> call{};
    Wire wire{};
    std::function<void(const LegacyReaderSim&)> after{};
    int result = 1;
};

inline void PrintTo(const OpCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string CaseName(const ::testing::TestParamInfo<OpCase>& info) {
    return info.param.name;
}

class LegacyOperation : public LegacyReaderTest, public ::testing::WithParamInterface<OpCase> {
protected:
    void Run() {
        const OpCase& c = GetParam();
        if (c.seed) {
            c.seed(sim);
        }
        EXPECT_EQ(c.call(manager), c.result);
        EXPECT_EQ(sim.Exchanges(), c.wire);
        if (c.after) {
            c.after(sim);
        }
    }
};

// Reads of `command` for indexes first .. first + count - 1.
inline Wire IndexedReads(std::uint8_t command, int first, int count) {
    Wire wire;
    for (int i = first; i < first + count; ++i) {
        wire.push_back({command, {std::uint8_t(i)}});
    }
    return wire;
}

// Indexed writes of `values` from index `first`, each followed by its read-back.
inline Wire IndexedWrites(std::uint8_t write, std::uint8_t read,
                          const std::vector<std::uint16_t>& values, int first = 0) {
    Wire wire;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto index = std::uint8_t(first + int(i));
        wire.push_back({write, {index, std::uint8_t(values[i] >> 8), std::uint8_t(values[i])}});
        wire.push_back({read, {index}});
    }
    return wire;
}

inline std::function<void(LegacyReaderSim&)> SeedWord(std::uint8_t readCommand,
                                                      std::uint16_t value) {
    return [=](LegacyReaderSim& s) { s.SetWord(readCommand, value); };
}

} // namespace legacy_test

// Runs every case of the array `cases` as its own test of suite `Suite`.
#define LEGACY_OPERATION_TABLE(Suite, cases)                                                       \
    using Suite = legacy_test::LegacyOperation;                                                    \
    TEST_P(Suite, ExchangesAndValues) {                                                            \
        Run();                                                                                     \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Op, Suite, ::testing::ValuesIn(cases), legacy_test::CaseName)
