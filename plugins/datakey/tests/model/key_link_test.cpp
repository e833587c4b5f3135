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
#include "protocol/CheckBytes.h"
#include "protocol/FrameBytes.h"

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
// The simulator's own key: every command of the link is asked for it.
constexpr std::uint32_t kKeyA = 1001;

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
    const AuditDownload got = link->DownloadAuditImage(kKeyA);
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
// off after announcing its data failed: three different things to tell the user. (The key's
// information is read first: a fault meant for the audit memory skips that read's packet.)
TEST_F(KeyLinkTest, DownloadTellsAbsentFromEmptyFromBrokenOff) {
    const struct {
        const char* name;
        bool present;
        bool empty;
        DataKeyFault fault;
        int times;
        int skip;
        Status status;
    } cases[] = {
        {"silent key", false, false, DataKeyFault::Refuse, 0, 0, Status::NoAnswer},
        {"refusing key", true, false, DataKeyFault::Refuse, devsim::DataKeySim::kAlways, 0,
         Status::NoAnswer},
        {"empty key", true, true, DataKeyFault::Refuse, 0, 0, Status::Empty},
        {"broken transfer", true, false, DataKeyFault::BadPacket, 6, 1, Status::Failed},
        {"good key", true, false, DataKeyFault::Refuse, 0, 0, Status::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->ClearFaults();
        key->SetPresent(c.present);
        key->SetAuditMemory(c.empty ? Bytes{} : ThreeAudits());
        key->InjectFault(c.fault, c.times, c.skip);
        const AuditDownload got = link->DownloadAuditImage(kKeyA);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.image.empty(), c.status != Status::Read);
    }
}

TEST_F(KeyLinkTest, EraseAndSettingsTravelAsTheKeyExpects) {
    key->SetAuditMemory(ThreeAudits());
    ASSERT_EQ(link->EraseAuditData(kKeyA).outcome, WriteOutcome::Confirmed);
    EXPECT_EQ(HostFrames(kEraseFrame), 1u);
    EXPECT_TRUE(key->AuditMemory().empty());

    const std::optional<HJKeyInfo> before = link->ReadKeyInfo();
    ASSERT_TRUE(before);
    HJKeyInfo settings = *before;
    settings.operatorCode = 4242;
    settings.serialNumber = 12345678;
    ASSERT_EQ(link->WriteKeySettings(kKeyA, settings).outcome, WriteOutcome::Confirmed);
    const std::optional<HJKeyInfo> after = link->ReadKeyInfo();
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, settings); // the key date stays as it was read
    EXPECT_EQ(key->SettingsWrites(), 1);

    key->SetPresent(false);
    EXPECT_NE(link->EraseAuditData(settings.serialNumber).outcome, WriteOutcome::Confirmed);
    EXPECT_FALSE(link->ReadKeyInfo());
}

// An erase the key did not confirm tells whether it could have happened: a command that went
// out may have been carried out with its answer lost; one never sent, or refused, was not. A
// silent key is found silent by the read of its information that comes first: nothing is sent.
TEST_F(KeyLinkTest, EraseOutcomeTellsSentFromNotSent) {
    using KeyStatus = KeyCheck::Status;
    const struct {
        const char* name;
        bool present;
        DataKeyFault fault;
        int times;
        int skip; // the read of the key's information goes first
        bool unplugged;
        WriteOutcome outcome;
        KeyStatus key;
        bool erased;
    } cases[] = {
        {"answered", true, DataKeyFault::Refuse, 0, 0, false, WriteOutcome::Confirmed,
         KeyStatus::Asked, true},
        {"answer lost", true, DataKeyFault::AnswerLost, devsim::DataKeySim::kAlways, 0, false,
         WriteOutcome::Unconfirmed, KeyStatus::Asked, true},
        {"answer lost once", true, DataKeyFault::AnswerLost, 1, 0, false, WriteOutcome::Confirmed,
         KeyStatus::Asked, true},
        {"silent key", false, DataKeyFault::Refuse, 0, 0, false, WriteOutcome::NotSent,
         KeyStatus::NoAnswer, false},
        // Refused, and then refusing the read before the frame would go again.
        {"refused", true, DataKeyFault::Refuse, devsim::DataKeySim::kAlways, 1, false,
         WriteOutcome::Refused, KeyStatus::NoAnswer, false},
        {"adapter pulled out", true, DataKeyFault::Refuse, 0, 0, true, WriteOutcome::NotSent,
         KeyStatus::NoAnswer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->ClearFaults();
        key->SetPresent(c.present);
        key->SetAuditMemory(ThreeAudits());
        key->InjectFault(c.fault, c.times, c.skip);
        if (c.unplugged) {
            ASSERT_TRUE(line->Unplug());
        }
        const KeyWrite erase = link->EraseAuditData(kKeyA);
        EXPECT_EQ(erase.outcome, c.outcome);
        EXPECT_EQ(erase.key.status, c.key);
        EXPECT_EQ(key->AuditMemory().empty(), c.erased);
    }
}

// The write frame of key settings, as the host sends it.
Bytes SettingsFrame(const HJKeyInfo& settings) {
    Bytes frame{kKeyAddress, kFrameWrite, kWriteKeySettings, HJKeyInfo::kWireBytes,
                kKeySettingsParameter};
    const auto data = settings.Encode();
    frame.insert(frame.end(), data.begin(), data.end());
    const CheckBytes sums = ComputeCheckBytes(frame.data(), frame.size());
    frame.push_back(sums.c1);
    frame.push_back(sums.c2);
    return frame;
}

// A write asked for key A reaches no other key: neither one put in before the command, nor one
// put in while the command's frame goes unanswered (A taken out as it arrived), when the frame
// would go out again.
TEST_F(KeyLinkTest, AWriteReachesOnlyTheKeyItWasAskedFor) {
    const devsim::DataKeyContents keyA = key->Contents();
    const devsim::DataKeyContents keyB{devsim::DataKeyInfoBytes(7000777, 1111, 0x1E22, 5),
                                       ThreeAudits()};
    const std::optional<HJKeyInfo> a = link->ReadKeyInfo();
    ASSERT_TRUE(a);
    HJKeyInfo settings = *a;
    settings.operatorCode = 4242;
    const struct {
        const char* name;
        bool erase;
        bool atResend;
    } cases[] = {
        {"erase, B in before", true, false},
        {"erase, B in before the frame goes again", true, true},
        {"settings, B in before", false, false},
        {"settings, B in before the frame goes again", false, true},
    };
    int swaps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->SwapKey(keyA);
        if (c.atResend) {
            key->SwapKeyAt(c.erase ? kEraseFrame : SettingsFrame(settings), 1, keyB, true);
        } else {
            key->SwapKey(keyB);
        }
        const int writesBefore = key->Erasures() + key->SettingsWrites();
        const KeyWrite write =
            c.erase ? link->EraseAuditData(kKeyA) : link->WriteKeySettings(kKeyA, settings);
        EXPECT_EQ(key->KeysSwapped(), c.atResend ? ++swaps : swaps);
        EXPECT_TRUE(key->Contents() == keyB) << "key B was changed";
        EXPECT_EQ(key->Erasures() + key->SettingsWrites(), writesBefore);
        // Said as another key, found before the first frame or before the frame went again.
        EXPECT_EQ(write.key.status, KeyCheck::Status::Other);
        EXPECT_EQ(write.key.found.serialNumber, 7000777u);
        EXPECT_EQ(write.outcome, c.atResend ? WriteOutcome::Unconfirmed : WriteOutcome::NotSent);
    }
}

// A download asked for key A brings A's audit memory only: another key in the reader before
// it is named and nothing is read; one put in once A was checked (its memory then read in A's
// place) is found by the check after the transfer, and nothing read is kept.
TEST_F(KeyLinkTest, ADownloadBringsOnlyTheAskedKeysAudits) {
    const devsim::DataKeyContents keyA{key->Contents().info, ThreeAudits()};
    const devsim::DataKeyContents keyB{devsim::DataKeyInfoBytes(7000777, 1111, 0x1E22, 5),
                                       devsim::BuildAuditMemory({devsim::SampleAudit(8, 2)})};
    const struct {
        const char* name;
        bool swapBefore;
        bool swapAfterCheck; // after the second acknowledge: the check's read has ended
        Status status;
        std::uint32_t named;
    } cases[] = {
        {"A throughout", false, false, Status::Read, kKeyA},
        {"B in before", true, false, Status::OtherKey, 7000777},
        {"B in once A was checked", false, true, Status::KeyLeft, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key->SwapKey(keyA);
        if (c.swapBefore) {
            key->SwapKey(keyB);
        }
        if (c.swapAfterCheck) {
            key->SwapKeyAt(kAck, 2, keyB, false);
        }
        const AuditDownload got = link->DownloadAuditImage(kKeyA);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.image, c.status == Status::Read ? keyA.audit : Bytes{});
        if (c.named != 0) {
            EXPECT_EQ(got.key.serialNumber, c.named);
        }
    }
    EXPECT_EQ(key->KeysSwapped(), 1);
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
        // The line breaks while the key sends its packets: after the third acknowledge of the
        // transfer (the read of the key's information before it has two).
        std::thread breaker([&] {
            key->WaitHostFrame(kAck, 5, 10000);
            if (c.unplug) {
                line->Unplug();
            } else {
                line->SetSilent(true);
            }
        });
        const AuditDownload interrupted = link->DownloadAuditImage(kKeyA);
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

        const AuditDownload next = link->DownloadAuditImage(kKeyA);
        EXPECT_EQ(next.status, Status::Read);
        EXPECT_EQ(next.image, key->AuditMemory());
    }
}

} // namespace
} // namespace tallivon::test
