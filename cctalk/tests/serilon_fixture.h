// A Serilon session on COM3 against a simulated ccTalk slave at address 2, through a real
// pseudo-terminal.
#pragma once

#include <cctalk/cctalk_slave.h>
#include <harness/pty_device.h>
#include <serilon/Serilon.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace serilon_test {

using devsim::cctalk::CcTalkSlave;
using devsim::cctalk::Reply;
using devsim::cctalk::Request;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kPortIndex = 2; // COM3
constexpr std::uint8_t kSlaveAddress = 2;
constexpr std::uint8_t kRetries = 3;
constexpr std::uint8_t kUnset = 0xEE; // outputs that must stay untouched keep this
constexpr std::uint32_t kUnset32 = 0xEEEEEEEE;

class SerilonSession : public ::testing::Test {
protected:
    void SetUp() override {
        slave_ = std::make_unique<CcTalkSlave>(ports_, "COM3", kSlaveAddress);
        slave_->Start();
        ASSERT_EQ(1, CCT_StartSession(kPortIndex, 0, kRetries, &session_, kSlaveAddress));
    }

    void TearDown() override {
        if (session_ != 0xFF) {
            CCT_EndSession(session_);
        }
        slave_->Stop();
    }

    CcTalkSlave& Slave() { return *slave_; }

    // Data of the requests that reached the slave with `header`, oldest first.
    std::vector<Bytes> SentData(std::uint8_t header) const {
        std::vector<Bytes> out;
        for (const Request& r : slave_->Requests()) {
            if (r.header == header) {
                out.push_back(r.data);
            }
        }
        return out;
    }

    // Waits (bounded) until the slave has seen `count` requests with `header`.
    bool WaitForRequests(std::uint8_t header, std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (slave_->RequestCount(header) < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    devsim::PortsDirectory ports_;
    std::unique_ptr<CcTalkSlave> slave_;
    std::uint8_t session_ = 0xFF;
};

} // namespace serilon_test
