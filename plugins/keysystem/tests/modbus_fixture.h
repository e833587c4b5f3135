// A ModBus key-system reader (the libmodbus simulator) on COM1 of a private ports folder, and
// the plug-in's port handler, master and protocol manager bound to it as the window binds them.
#pragma once

#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"

#include <pluginsupport/RS232Handler.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <tuple>
#include <vector>

using namespace tolvane;

namespace modbus_test {

// A request as the reader saw it: function, start address, quantity or value.
using Wire = std::tuple<int, int, int>;

class ModbusReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Reserve());
        port.portIndex = 0; // COM1
        port.baudIndex = 4; // 115200
        port.readIntervalTimeout = 1;
        port.readTotalTimeoutMultiplier = 0;
        // The plug-in waits 50 ms for a reply; the tests wait longer, so a simulator starved
        // for a moment on a loaded machine is not a failed attempt. Only a reply that fails
        // is ever waited out.
        port.readTotalTimeoutConstant = 250;
        ASSERT_TRUE(port.Open());
        ASSERT_EQ(manager.Init(&modbus, &port), 1);
    }
    void TearDown() override { port.Release(); }

    std::vector<Wire> Requests() const {
        std::vector<Wire> out;
        for (const devsim::ModbusRequest& r : sim.Requests()) {
            out.emplace_back(r.function, r.address, r.word);
        }
        return out;
    }

    // The requests as the master meant them: a request sent again straight after itself is a
    // retry (on a loaded machine a reply can miss its time-out), and counts once. For tests of
    // what an operation sends; tests of retries look at Requests().
    std::vector<Wire> RequestsWithoutRetries() const {
        std::vector<Wire> out;
        for (const Wire& w : Requests()) {
            if (out.empty() || out.back() != w) {
                out.push_back(w);
            }
        }
        return out;
    }

    // Waits (at most 2 s) until the reader has seen `count` requests; for requests that get no
    // reply, such as broadcasts.
    std::size_t AwaitRequests(std::size_t count) const {
        for (int i = 0; i < 2000 && sim.Requests().size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return sim.Requests().size();
    }

    // The reader's value at an address: coils as 0 or 1, registers as they are.
    std::uint16_t ReaderValue(std::uint16_t address) const {
        return address < 0x8000 ? std::uint16_t(sim.Coil(address)) : sim.Register(address);
    }

    void Seed(std::uint16_t address, std::uint16_t value) {
        if (address < 0x8000) {
            sim.SetCoil(address, value != 0);
        } else {
            sim.SetRegister(address, value);
        }
    }

    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim{ports, "COM1"};
    CRS232Handler port;
    CModBus modbus;
    CModBusManager manager;
};

} // namespace modbus_test
