// The key's link and the window's poll cycle against the data-key simulator through the real
// serial layer, without a display: what a download brings (an absent key is not an empty
// one), the erase and settings frames, the poll's reopening of the port, and downloads after a
// key that fell silent or was pulled out in the middle of one.
#include "model/KeyLink.h"
#include "model/PollCycle.h"

#include "datakey/audit_block_builder.h"
#include "datakey/datakey_sim.h"
#include "harness/fault_line.h"
#include "harness/pty_device.h"
#include "model/AuditImage.h"
#include "pluginsupport/BusToken.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

namespace tallivon::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using devsim::DataKeyFault;
using Status = AuditDownload::Status;

const Bytes kEraseFrame{0x80, 0x33, 0x03, 0x00, 0x00, 0xB6, 0x55};
const Bytes kReadAuditFrame{0x80, 0x32, 0x01, 0xB3, 0xE5};
const Bytes kAck{0x80, 0x31, 0xB1, 0x31};

Bytes ThreeAudits() {
    return devsim::BuildAuditMemory(
        {devsim::SampleAudit(21, 10), devsim::SampleAudit(22, 120), devsim::SampleAudit(23, 0)});
}

// The key behind a line that can fall silent or be unplugged, as devsim's commands do it.
class KeyLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = std::make_unique<devsim::FaultLine>(ports, "COM7");
        key = std::make_unique<devsim::DataKeySim>(line->Inside(), "COM7");
        ASSERT_TRUE(line->Connect());
        link = CKeyLink::Open(6);
        ASSERT_TRUE(link);
    }
    void TearDown() override {
        link.reset();
        key.reset();
        line.reset();
    }

    std::size_t HostFrames(const Bytes& frame) const {
        std::size_t n = 0;
        for (const auto& f : key->Frames()) {
            n += f.fromHost && f.bytes == frame ? 1 : 0;
        }
        return n;
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::FaultLine> line;
    std::unique_ptr<devsim::DataKeySim> key;
    std::unique_ptr<CKeyLink> link;
};

// The whole road of an audit: the memory built by the key, downloaded as the window does
// (length, then data), decoded into records.
TEST_F(KeyLinkTest, AuditMemoryDownloadsAndDecodes) {
    key->SetAuditMemory(ThreeAudits());
    key->SetPacketOrder(devsim::DataKeySim::Order::Interleaved);
    const AuditDownload got = link->DownloadAuditImage();
    ASSERT_EQ(got.status, Status::Read);
    EXPECT_EQ(got.image, key->AuditMemory());
    const AuditParseResult result = ParseAuditImage(got.image.data(), got.image.size());
    EXPECT_FALSE(result.corrupt);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[1].serialNumber, 22u);
    EXPECT_EQ(result.records[1].ProductLines(), 120u);
    EXPECT_EQ(result.records[2].ProductLines(), 0u);
    EXPECT_EQ(HostFrames(kReadAuditFrame), 2u);
}

// A key that does not answer is absent, one that answers "no data" is empty, one that breaks
// off after announcing its data failed: three different things to tell the user.
TEST_F(KeyLinkTest, DownloadTellsAbsentFromEmptyFromBrokenOff) {
    const struct {
        const char* name;
        bool present;
        bool empty;
        DataKeyFault fault;
        int times;
        Status status;
    } cases[] = {
        {"silent key", false, false, DataKeyFault::Refuse, 0, Status::NoAnswer},
        {"refusing key", true, false, DataKeyFault::Refuse, devsim::DataKeySim::kAlways,
         Status::NoAnswer},
        {"empty key", true, true, DataKeyFault::Refuse, 0, Status::Empty},
        {"broken transfer", true, false, DataKeyFault::BadPacket, 6, Status::Failed},
        {"good key", true, false, DataKeyFault::Refuse, 0, Status::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->ClearFaults();
        key->SetPresent(c.present);
        key->SetAuditMemory(c.empty ? Bytes{} : ThreeAudits());
        key->InjectFault(c.fault, c.times);
        const AuditDownload got = link->DownloadAuditImage();
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.image.empty(), c.status != Status::Read);
    }
}

TEST_F(KeyLinkTest, EraseAndSettingsTravelAsTheKeyExpects) {
    key->SetAuditMemory(ThreeAudits());
    ASSERT_EQ(link->EraseAuditData(), WriteOutcome::Confirmed);
    EXPECT_EQ(HostFrames(kEraseFrame), 1u);
    EXPECT_TRUE(key->AuditMemory().empty());

    const std::optional<HJKeyInfo> before = link->ReadKeyInfo();
    ASSERT_TRUE(before);
    HJKeyInfo settings = *before;
    settings.operatorCode = 4242;
    settings.serialNumber = 12345678;
    ASSERT_EQ(link->WriteKeySettings(settings), WriteOutcome::Confirmed);
    const std::optional<HJKeyInfo> after = link->ReadKeyInfo();
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, settings); // the key date stays as it was read
    EXPECT_EQ(key->SettingsWrites(), 1);

    key->SetPresent(false);
    EXPECT_NE(link->EraseAuditData(), WriteOutcome::Confirmed);
    EXPECT_FALSE(link->ReadKeyInfo());
}

// An erase the key did not confirm tells whether it could have happened: a command that went
// out may have been carried out with its answer lost; one never sent, or refused, was not.
TEST_F(KeyLinkTest, EraseOutcomeTellsSentFromNotSent) {
    const struct {
        const char* name;
        bool present;
        DataKeyFault fault;
        int times;
        bool unplugged;
        WriteOutcome outcome;
        bool erased;
    } cases[] = {
        {"answered", true, DataKeyFault::Refuse, 0, false, WriteOutcome::Confirmed, true},
        {"answer lost", true, DataKeyFault::AnswerLost, devsim::DataKeySim::kAlways, false,
         WriteOutcome::Unconfirmed, true},
        {"answer lost once", true, DataKeyFault::AnswerLost, 1, false, WriteOutcome::Confirmed,
         true},
        {"silent key", false, DataKeyFault::Refuse, 0, false, WriteOutcome::Unconfirmed, false},
        {"refused", true, DataKeyFault::Refuse, devsim::DataKeySim::kAlways, false,
         WriteOutcome::Refused, false},
        {"adapter pulled out", true, DataKeyFault::Refuse, 0, true, WriteOutcome::NotSent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->ClearFaults();
        key->SetPresent(c.present);
        key->SetAuditMemory(ThreeAudits());
        key->InjectFault(c.fault, c.times);
        if (c.unplugged) {
            ASSERT_TRUE(line->Unplug());
        }
        EXPECT_EQ(link->EraseAuditData(), c.outcome);
        EXPECT_EQ(key->AuditMemory().empty(), c.erased);
    }
}

// Records what the poll cycle reported.
class Sink : public IKeyStatusSink {
public:
    void KeyAnswered(const HJKeyInfo& info) override {
        std::lock_guard<std::mutex> hold(mutex);
        answered.push_back(info);
    }
    void KeyLost() override {
        std::lock_guard<std::mutex> hold(mutex);
        ++lost;
    }
    std::mutex mutex;
    std::vector<HJKeyInfo> answered;
    int lost = 0;
};

TEST_F(KeyLinkTest, PollCycleReportsTheKeyAndReopensThePortOfAPulledOutOne) {
    pluginsupport::CBusToken token;
    Sink sink;
    CPollCycle cycle(*link, token, sink);

    ASSERT_TRUE(token.TryTake()); // a command holds the key: the cycle leaves it alone
    EXPECT_EQ(cycle.RunOnce(), CPollCycle::kRest);
    EXPECT_TRUE(sink.answered.empty());
    EXPECT_TRUE(key->Frames().empty());
    token.Release();

    EXPECT_EQ(cycle.RunOnce(), CPollCycle::kRest);
    ASSERT_EQ(sink.answered.size(), 1u);
    EXPECT_EQ(sink.answered[0].serialNumber, 1001u);
    EXPECT_TRUE(token.IsFree());

    // Pulled out: the port hangs up; the cycle says the key is lost and opens the port again,
    // so the key is found once it is back.
    ASSERT_TRUE(line->Unplug());
    EXPECT_EQ(cycle.RunOnce(), CPollCycle::kRest);
    EXPECT_EQ(sink.lost, 1);
    ASSERT_TRUE(line->Replug());
    cycle.RunOnce(); // the first cycle after the key is back finds it
    EXPECT_EQ(sink.answered.size(), 2u);
    EXPECT_TRUE(token.IsFree());
}

// A key that falls silent or is pulled out in the middle of a download, then comes back: the
// next download succeeds at the first try, whether or not a poll has run in between. (A port
// that hung up with the pulled-out adapter is opened again before the next exchange.)
TEST_F(KeyLinkTest, DownloadAfterAnInterruptedOneSucceedsAtTheFirstTry) {
    pluginsupport::CBusToken token;
    Sink sink;
    CPollCycle cycle(*link, token, sink);
    key->SetPacketSize(64);
    const struct {
        const char* name;
        bool unplug;
        bool pollBetween;
    } cases[] = {{"fell silent", false, false},
                 {"pulled out", true, false},
                 {"fell silent, polled", false, true},
                 {"pulled out, polled", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->ClearFrames();
        key->SetAuditMemory(ThreeAudits());
        // The line breaks while the key sends its packets: after the third acknowledge.
        std::thread breaker([&] {
            key->WaitHostFrame(kAck, 3, 10000);
            if (c.unplug) {
                line->Unplug();
            } else {
                line->SetSilent(true);
            }
        });
        const AuditDownload interrupted = link->DownloadAuditImage();
        breaker.join();
        EXPECT_NE(interrupted.status, Status::Read);
        if (c.pollBetween) {
            cycle.RunOnce(); // sees the key gone
        }
        if (c.unplug) {
            line->Replug();
        } else {
            line->SetSilent(false);
        }
        if (c.pollBetween) {
            const std::size_t before = sink.answered.size();
            cycle.RunOnce();
            EXPECT_EQ(sink.answered.size(), before + 1);
        }

        const AuditDownload next = link->DownloadAuditImage();
        EXPECT_EQ(next.status, Status::Read);
        EXPECT_EQ(next.image, key->AuditMemory());
    }
}

} // namespace
} // namespace tallivon::test
