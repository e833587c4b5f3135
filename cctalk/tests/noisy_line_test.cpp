// A port whose far end never goes quiet (a device of another protocol, a noisy cable): a
// request there gets no answer, and each attempt ends on its own echo and reply time-outs,
// however long the bytes go on. The library's sources are built into this program, so its
// session runs over a line that notes what the transaction asks of the machine's serial port.
#include "serial_line.h"
#include "session.h"
#include "session_table.h"
#include "transaction.h"

#include <harness/noisy_line.h>
#include <harness/pty_device.h>
#include <serilon/Serilon.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr std::uint8_t kPortIndex = 4; // COM5
constexpr std::uint8_t kAddress = 2;
constexpr std::uint8_t kRetries = 3;
// The echo is awaited 100 ms, an ordinary reply 1000 ms.
constexpr std::uint32_t kAttemptTimeOutsMs = 100 + serilon::kDefaultReplyTimeoutMs;

// The machine's serial port, noting each write and each drain the transaction asks for.
class NotingLine final : public serilon::SerialLine {
public:
    bool Open(const std::string& name, std::uint32_t baud,
              const platform::SerialTimeouts& timeouts) override {
        return port_->Open(name, baud, timeouts);
    }
    void Close() override { port_->Close(); }
    bool IsOpen() const override { return port_->IsOpen(); }
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        return port_->SetTimeouts(timeouts);
    }
    bool Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) override {
        ++writes;
        return port_->Write(data, count, written);
    }
    bool WaitTransmitted(std::uint32_t timeoutMs) override {
        return port_->WaitTransmitted(timeoutMs);
    }
    bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        return port_->Read(buffer, count, got);
    }
    bool DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs,
                          std::uint32_t& discarded) override {
        drainLimitsMs.push_back(limitMs);
        return port_->DrainUntilSilent(silenceMs, limitMs, discarded);
    }
    void ExpectLateReply(std::uint32_t ms) override { port_->ExpectLateReply(ms); }
    bool DrainLateReply() override { return port_->DrainLateReply(); }
    bool DropQueued() override { return port_->DropQueued(); }

    // Written and read by the thread that runs the session's commands only.
    int writes = 0;
    std::vector<std::uint32_t> drainLimitsMs;

private:
    std::unique_ptr<serilon::SerialLine> port_ = serilon::MakeSystemSerialLine();
};

struct PingRow {
    const char* what;
    std::function<int(std::uint8_t session)> ask;
};

TEST(NoisyLine, EachAttemptEndsOnItsOwnTimeOuts) {
    devsim::PortsDirectory ports;
    devsim::NoisyLine line(ports, "COM5");
    const PingRow rows[] = {
        {"build code (the validator's ping)",
         [](std::uint8_t s) {
             std::uint8_t code[255] = {};
             std::uint32_t n = 0;
             return CCT_RequestBuildCode(s, code, &n);
         }},
        {"product code (the MDB interface's ping)",
         [](std::uint8_t s) {
             std::uint8_t code[255] = {};
             std::uint32_t n = 0;
             return CCT_RequestProductCode(s, code, &n);
         }},
    };
    for (const PingRow& row : rows) {
        auto session = std::make_shared<serilon::CCTSession>(kAddress, kPortIndex, 0);
        auto noting = std::make_unique<NotingLine>();
        NotingLine& noted = *noting;
        session->port.UseLine(std::move(noting));
        const auto id = serilon::SessionTable::Instance().Take(session);
        ASSERT_TRUE(id.has_value());
        ASSERT_TRUE(session->port.Open()) << row.what;
        ASSERT_EQ(1, CCT_ChangeRetries(*id, kRetries));

        EXPECT_EQ(0, row.ask(*id)) << row.what;
        EXPECT_EQ(1, CCT_EndSession(*id));

        EXPECT_EQ(kRetries, noted.writes) << row.what;
        // An attempt that read bytes of no frame of its own lets what follows go, but only
        // for what its own time-outs leave: the line never goes quiet to end that sooner.
        EXPECT_FALSE(noted.drainLimitsMs.empty()) << row.what;
        for (const std::uint32_t limitMs : noted.drainLimitsMs) {
            EXPECT_LE(limitMs, kAttemptTimeOutsMs) << row.what;
        }
    }
    EXPECT_GT(line.BytesSent(), 0u);
}

} // namespace
