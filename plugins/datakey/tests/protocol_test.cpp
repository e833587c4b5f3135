// The data key's frame layer and device operations through a pseudo-terminal against the
// data-key simulator: frames byte for byte, retries and their bounds, packets in any order and
// size, and the mended transfer rule (a transfer succeeds only when every byte has arrived).
#include "key_fixture.h"

#include "model/AuditImage.h"
#include "protocol/CheckBytes.h"
#include "protocol/FrameBytes.h"

#include <numeric>

namespace tallivon::test {
namespace {

using devsim::DataKeyFault;

Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return b;
}

TEST(CheckBytes, Vectors) {
    const struct {
        Bytes in;
        CheckBytes out;
    } cases[] = {
        {{0x61, 0x62, 0x63}, {0x26, 0x4A}},
        {{0x80, 0x32, 0x01}, {0xB3, 0xE5}},
        {{0x80, 0x32, 0x02}, {0xB4, 0xE6}},
        {{0x80, 0x31}, {0xB1, 0x31}},
        {{0x80, 0x30}, {0xB0, 0x30}},
        {{0x80, 0x33, 0x03, 0x00, 0x00}, {0xB6, 0x55}},
        {{}, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeCheckBytes(c.in.data(), c.in.size()), c.out);
    }
}

using DataKeyProtocol = KeyFixture;

TEST_F(DataKeyProtocol, EraseFrameIsSevenBytesAndEmptiesTheKey) {
    ASSERT_TRUE(Write(kEraseAuditData, {}, kEraseParameter));
    EXPECT_EQ(HostFrames(1), std::vector<Bytes>{kEraseFrame});
    EXPECT_EQ(key->Erasures(), 1);
    EXPECT_TRUE(key->AuditMemory().empty());
    EXPECT_EQ(key->Device().HostBytes(), kEraseFrame);
}

TEST_F(DataKeyProtocol, KeyInfoAndSettingsRoundTrip) {
    const std::uint16_t date = PackKeyDate(5, 3, 2011);
    key->SetKeyInfo(4000000001u, 65535, date, 200);
    HJKeyInfo info;
    ASSERT_TRUE(manager.ReadKeyInfo(info));
    EXPECT_EQ(info.serialNumber, 4000000001u);
    EXPECT_EQ(info.operatorCode, 65535);
    EXPECT_EQ(info.Day(), 5);
    EXPECT_EQ(info.Month(), 3);
    EXPECT_EQ(info.Year(), 2011);
    EXPECT_EQ(info.keyCode, 200);
    EXPECT_EQ(HostFrames(3), (std::vector<Bytes>{kReadKeyInfoFrame, kAck, kAck}));

    key->ClearFrames();
    ASSERT_EQ(manager.WriteKeySettings(12345678, 4242, info.keyDate, 9), WriteOutcome::Confirmed);
    const Bytes expected{0x80,
                         0x33,
                         0x02,
                         0x09,
                         0x01,
                         0x00,
                         0xBC,
                         0x61,
                         0x4E,
                         0x10,
                         0x92,
                         info.Encode()[6],
                         info.Encode()[7],
                         0x09};
    ASSERT_EQ(HostFrames(1).size(), 1u);
    const Bytes frame = HostFrames()[0];
    EXPECT_EQ(Bytes(frame.begin(), frame.end() - 2), expected);
    const CheckBytes sums = ComputeCheckBytes(expected.data(), expected.size());
    EXPECT_EQ(frame[frame.size() - 2], sums.c1);
    EXPECT_EQ(frame.back(), sums.c2);

    HJKeyInfo again;
    ASSERT_TRUE(manager.ReadKeyInfo(again));
    EXPECT_EQ(again.serialNumber, 12345678u);
    EXPECT_EQ(again.operatorCode, 4242);
    EXPECT_EQ(again.keyDate, date); // written back unchanged
    EXPECT_EQ(again.keyCode, 9);
}

TEST_F(DataKeyProtocol, KeyInfoNeedsNineToTwelveBytes) {
    const struct {
        std::uint32_t announced;
        bool ok;
    } cases[] = {{8, false}, {9, true}, {12, true}, {13, false}};
    key->SetKeyInfo(77, 1, 0, 2, 3); // 12 bytes on the key
    for (const auto& c : cases) {
        key->SetAnnouncedLength(c.announced);
        key->ClearFrames();
        HJKeyInfo info;
        EXPECT_EQ(manager.ReadKeyInfo(info), c.ok) << c.announced;
        if (c.announced > CHJProtocolManager::kKeyInfoBuffer) {
            // Refused before the transfer: no acknowledge went out.
            EXPECT_EQ(HostFrames(1), std::vector<Bytes>{kReadKeyInfoFrame});
        } else {
            HostFrames(3); // the last acknowledge has reached the key
        }
        if (c.ok) {
            EXPECT_EQ(info.serialNumber, 77u);
        }
    }
}

TEST_F(DataKeyProtocol, LengthOnlySendsNoAcknowledge) {
    key->SetAuditMemory(Pattern(1000));
    std::uint32_t length = 0;
    ASSERT_TRUE(manager.ReadAuditImageLength(length));
    EXPECT_EQ(length, 1000u);
    EXPECT_EQ(HostFrames(1), std::vector<Bytes>{kReadAuditFrame});
}

TEST_F(DataKeyProtocol, LengthZeroWithBufferTakesOneEmptyPacket) {
    key->SetAuditMemory({});
    Bytes buffer(16, 0xEE);
    std::uint32_t length = 99;
    ASSERT_TRUE(Read(kReadAuditImage, buffer, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(HostFrames(3), (std::vector<Bytes>{kReadAuditFrame, kAck, kAck}));
    EXPECT_EQ(buffer, Bytes(16, 0xEE));
}

TEST_F(DataKeyProtocol, PacketsOfAnySizeAndOrderLandAtTheirOffsets) {
    const Bytes image = Pattern(3001);
    key->SetAuditMemory(image);
    using Order = devsim::DataKeySim::Order;
    for (std::size_t size : {1u, 16u, 200u, 246u, 247u}) {
        for (Order order : {Order::Forward, Order::Reverse, Order::Interleaved}) {
            if (size == 1 && order != Order::Interleaved) {
                continue; // one-byte packets: one order is enough
            }
            key->SetPacketSize(size);
            key->SetPacketOrder(order);
            Bytes buffer(image.size() + 1, 0);
            std::uint32_t length = 0;
            ASSERT_TRUE(manager.ReadAuditImage(buffer.data(), buffer.size(), length))
                << size << " " << static_cast<int>(order);
            EXPECT_EQ(length, image.size());
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), image) << size;
        }
    }
}

// A count byte above 247 makes a packet longer than a packet can be: refused every time.
TEST_F(DataKeyProtocol, PacketsAbove247BytesAreRefused) {
    key->SetAuditMemory(Pattern(600));
    key->SetPacketSize(248);
    Bytes buffer(601);
    std::uint32_t length = 0;
    EXPECT_FALSE(manager.ReadAuditImage(buffer.data(), buffer.size(), length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(CountHost(kRefusal, 6), 6u);
}

TEST_F(DataKeyProtocol, AnnouncedLengthBeyondTheBufferFailsBeforeTheAcknowledge) {
    key->SetAuditMemory(Pattern(300));
    Bytes buffer(299);
    std::uint32_t length = 0;
    EXPECT_FALSE(Read(kReadAuditImage, buffer, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(HostFrames(1), std::vector<Bytes>{kReadAuditFrame});
}

// Write and read frames: how many spoiled answers the exchange survives.
TEST_F(DataKeyProtocol, RetriesOfWritesAndReadsAreBounded) {
    const struct {
        DataKeyFault fault;
        int times;
        bool ok;
        std::size_t sends; // frames the host sent before it ended
    } cases[] = {
        {DataKeyFault::Refuse, 5, true, 6},         {DataKeyFault::Refuse, 6, false, 6},
        {DataKeyFault::WrongAddress, 5, true, 6},   {DataKeyFault::WrongAddress, 6, false, 6},
        {DataKeyFault::BadCheckBytes, 6, false, 6}, {DataKeyFault::Silence, 2, true, 3},
        {DataKeyFault::OtherStatus, 6, true, 7},  // not counted among the six tries
        {DataKeyFault::OtherStatus, 7, false, 7}, // but bounded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.fault) << " x" << c.times);
        // Write frame.
        key->ClearFaults();
        key->InjectFault(c.fault, c.times);
        key->ClearFrames();
        EXPECT_EQ(Write(kEraseAuditData, {}, kEraseParameter), c.ok);
        EXPECT_EQ(CountHost(kEraseFrame, c.sends), c.sends);
        // Read request.
        key->ClearFaults();
        key->InjectFault(c.fault, c.times);
        key->ClearFrames();
        Bytes none;
        std::uint32_t length = 0;
        EXPECT_EQ(Read(kReadKeyInfo, none, length), c.ok);
        EXPECT_EQ(CountHost(kReadKeyInfoFrame, c.sends), c.sends);
        EXPECT_EQ(length, c.ok ? 9u : 0u);
    }
}

TEST_F(DataKeyProtocol, KeyPulledOutAndPutBack) {
    key->SetPresent(false);
    HJKeyInfo info;
    EXPECT_FALSE(manager.ReadKeyInfo(info));
    EXPECT_EQ(CountHost(kReadKeyInfoFrame, 6), 6u);
    key->SetPresent(true);
    EXPECT_TRUE(manager.ReadKeyInfo(info));
}

// Packets: how many bad ones a transfer survives, and what counts.
TEST_F(DataKeyProtocol, BadPacketsAreRefusedAndBounded) {
    const Bytes image = Pattern(1000);
    const struct {
        DataKeyFault fault;
        int times;
        int skip;
        bool ok;
    } cases[] = {
        {DataKeyFault::BadPacket, 5, 0, true},         {DataKeyFault::BadPacket, 6, 0, false},
        {DataKeyFault::BadPacket, 6, 1, false}, // good packets between do not reset the count
        {DataKeyFault::WrongAddress, 5, 1, true},      {DataKeyFault::OffsetPastLength, 5, 0, true},
        {DataKeyFault::OffsetPastLength, 6, 0, false}, {DataKeyFault::TruncatedPacket, 2, 1, true},
    };
    key->SetAuditMemory(image);
    key->SetPacketSize(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.fault) << " x" << c.times);
        key->ClearFaults();
        // The length reply is the key's first answer: let it pass.
        const bool hitsReplies = c.fault == DataKeyFault::WrongAddress;
        key->InjectFault(c.fault, c.times, c.skip + (hitsReplies ? 1 : 0));
        key->ClearFrames();
        Bytes buffer(image.size() + 1);
        std::uint32_t length = 0;
        EXPECT_EQ(manager.ReadAuditImage(buffer.data(), buffer.size(), length), c.ok);
        const std::size_t refusals = static_cast<std::size_t>(c.ok ? c.times : 6);
        EXPECT_EQ(CountHost(kRefusal, refusals), refusals);
        if (c.ok) {
            EXPECT_EQ(length, image.size());
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), image);
        } else {
            EXPECT_LT(length, image.size());
        }
    }
}

TEST_F(DataKeyProtocol, RepeatedPacketIsNotCountedTwice) {
    // The key sends its first packet twice and announces one byte more than it holds: were the
    // repeat counted, the transfer would end "complete" with its last byte missing.
    const Bytes image = Pattern(500);
    key->SetAuditMemory(image);
    key->SetPacketSize(100);
    key->SetAnnouncedLength(501);
    key->InjectFault(DataKeyFault::RepeatedPacket, 1);
    Bytes buffer(502);
    std::uint32_t length = 0;
    EXPECT_FALSE(manager.ReadAuditImage(buffer.data(), buffer.size(), length));
    EXPECT_EQ(length, 500u);
    // Repeats alone do no harm.
    key->SetAnnouncedLength(std::nullopt);
    key->InjectFault(DataKeyFault::RepeatedPacket, 3);
    ASSERT_TRUE(manager.ReadAuditImage(buffer.data(), buffer.size(), length));
    EXPECT_EQ(length, 500u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 500), image);
}

// Bytes that trickle in, each further apart than a USB adapter's packet gap: each read ends
// at the first gap, so a reply needs one read per byte. A 4-byte status reply fits in the six
// reads, a 7-byte length reply does not (the request is sent six times and the read fails); a
// reply late as a whole is waited for.
TEST_F(DataKeyProtocol, SlowBytesAndLateReplies) {
    key->SetByteGap(3 * platform::SerialPort::kMinimumIntervalMs);
    EXPECT_TRUE(Write(kEraseAuditData, {}, kEraseParameter));
    Bytes none;
    std::uint32_t length = 0;
    EXPECT_FALSE(Read(kReadKeyInfo, none, length));
    EXPECT_EQ(CountHost(kReadKeyInfoFrame, 6), 6u);

    key->SetByteGap(0);
    {
        std::lock_guard<std::mutex> hold(key->Device().Mutex());
        key->Device().GetFaults().delayMs = 30;
    }
    const Bytes image = Pattern(600);
    key->SetAuditMemory(image);
    Bytes buffer(image.size() + 1);
    ASSERT_TRUE(manager.ReadAuditImage(buffer.data(), buffer.size(), length));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), image);
    EXPECT_EQ(CountHost(kRefusal), 0u);
}

// The whole road of an audit: the memory built by the key, downloaded twice as the window does
// (length, then data), decoded into records.
TEST_F(DataKeyProtocol, AuditMemoryDownloadsAndDecodes) {
    key->SetAuditMemory(devsim::BuildAuditMemory(
        {devsim::SampleAudit(21, 10), devsim::SampleAudit(22, 120), devsim::SampleAudit(23, 0)}));
    key->SetPacketOrder(devsim::DataKeySim::Order::Interleaved);
    std::uint32_t length = 0;
    ASSERT_TRUE(manager.ReadAuditImageLength(length));
    Bytes image(length + 1);
    ASSERT_TRUE(manager.ReadAuditImage(image.data(), image.size(), length));
    const AuditParseResult result = ParseAuditImage(image.data(), length);
    EXPECT_FALSE(result.corrupt);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[1].serialNumber, 22u);
    EXPECT_EQ(result.records[1].ProductLines(), 120u);
    EXPECT_EQ(result.records[2].ProductLines(), 0u);
}

} // namespace
} // namespace tallivon::test
