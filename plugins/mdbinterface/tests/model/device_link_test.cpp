// The interface's ccTalk exchanges through Serilon on a pseudo-terminal, against the
// interface simulator: the ping, the product code, and the block's read and write.
#include <gtest/gtest.h>

#include <serilon/Serilon.h>

#include "mdbinterface/mdb_interface_sim.h"
#include "model/DeviceLink.h"
#include "platform/serial_port.h"

using namespace tq3mdb;
using devsim::MdbInterfaceSim;
using devsim::cctalk::Reply;

namespace {

constexpr std::uint8_t kCom3 = 2;

bool PortIsFree() {
    platform::SerialPort other;
    const bool opened = other.Open("\\\\.\\COM3");
    other.Close();
    return opened;
}

class LinkTest : public ::testing::Test {
protected:
    devsim::PortsDirectory ports;
    MdbInterfaceSim sim{ports, "COM3"};
};

// A window's session on the simulator, ended at the end of the test.
class SessionTest : public LinkTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartSession(kCom3, session)); }
    void TearDown() override { EndSession(session); }
    std::uint8_t session = kNoSession;
};

} // namespace

TEST_F(LinkTest, PingKnowsTheInterfaceByItsProductCode) {
    struct Case {
        const char* code;
        int answer;
    };
    const Case cases[] = {{"MDB INT REV 100", 1},  {"MDB INT REV XYZ", 1}, {"MDB INT REV 10", 0},
                          {"MDB INT REV 1000", 0}, {"MDB INT XEV 100", 0}, {"QV4HD", 0}};
    for (const Case& c : cases) {
        sim.SetProductCode(c.code);
        EXPECT_EQ(PingInterface(kCom3), c.answer) << c.code;
        EXPECT_TRUE(PortIsFree()) << c.code; // the session is ended on every path
    }
}

TEST_F(LinkTest, PingOfASilentOrMissingDeviceAnswersNo) {
    sim.Unplug();
    EXPECT_EQ(PingInterface(kCom3), 0);
    EXPECT_TRUE(PortIsFree());
    EXPECT_EQ(PingInterface(9), 0); // COM10 does not exist; its slot is given back
    sim.Replug();
    EXPECT_EQ(PingInterface(kCom3), 1);
}

TEST_F(LinkTest, PingWithoutAFreeSessionSlotAnswersNoAndFreesNothing) {
    std::uint8_t held[8];
    for (auto& id : held) {
        CCT_StartSession(40, 0, 3, &id, 2); // no such port: each start keeps its slot
    }
    EXPECT_EQ(PingInterface(kCom3), 0);
    EXPECT_EQ(sim.Slave().Requests().size(), 0u);
    for (const std::uint8_t id : held) {
        EXPECT_EQ(CCT_EndSession(id), 1) << int{id}; // the ping's end of 255 freed none
    }
    EXPECT_EQ(PingInterface(kCom3), 1);
}

TEST_F(SessionTest, ProductCodeIsAskedForItsLengthThenRead) {
    EXPECT_EQ(ReadProductCode(session), std::optional<std::string>("MDB INT REV 100"));
    EXPECT_EQ(sim.Slave().RequestCount(MdbInterfaceSim::kProductCode), 2u);
    // Each command is tried three times.
    sim.Slave().Script(MdbInterfaceSim::kProductCode,
                       {Reply::Ack({'A'}), Reply::Nak(), Reply::Nak(), Reply::Nak()});
    EXPECT_FALSE(ReadProductCode(session));
}

TEST_F(SessionTest, ReadTakesOnlyRepliesOfExactly42Bytes) {
    const auto image = ReadConfiguration(session);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, MdbInterfaceSim::FactoryRecord());
    for (const std::size_t size : {41u, 43u, 0u}) {
        sim.Slave().Script(MdbInterfaceSim::kReadBlock,
                           {Reply::Ack(std::vector<std::uint8_t>(size, 7))});
        EXPECT_FALSE(ReadConfiguration(session)) << size;
    }
    sim.Slave().Script(MdbInterfaceSim::kReadBlock,
                       {Reply::Ack(std::vector<std::uint8_t>(255, 7))});
    EXPECT_FALSE(ReadConfiguration(session));
    EXPECT_TRUE(ReadConfiguration(session));
}

TEST_F(SessionTest, WriteSendsTheWholeRecordAndReadsBackTheSame) {
    TQ3ConfigBlock block = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    block.mode = kModeParallel;
    block.currencyCode = 0x1756;
    block.coinValues[15] = 0x0102;
    sim.Slave().Device().ClearTranscript();
    ASSERT_TRUE(WriteConfiguration(session, block));

    // On the wire: destination 2, 43 data bytes, source 1, header 214, block 0, the data.
    const std::vector<std::uint8_t> host = sim.Slave().Device().HostBytes();
    ASSERT_EQ(host.size(), 5u + 43u);
    EXPECT_EQ(host[0], 2);
    EXPECT_EQ(host[1], 43);
    EXPECT_EQ(host[3], 214);
    EXPECT_EQ(host[4], 0);
    const DeviceImage image = ToDeviceOrder(block);
    const std::vector<std::uint8_t> data(host.begin() + 5, host.end() - 1);
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 41),
              std::vector<std::uint8_t>(image.begin() + 1, image.end()));
    EXPECT_EQ(data[41], 0xA5); // the record's first byte as read

    const auto back = ReadConfiguration(session);
    ASSERT_TRUE(back);
    EXPECT_EQ(FromDeviceOrder(*back), block);
}

TEST_F(SessionTest, RefusedWriteIsAFailure) {
    sim.Slave().Script(MdbInterfaceSim::kWriteBlock, {Reply::Nak(), Reply::Nak(), Reply::Nak()});
    EXPECT_FALSE(WriteConfiguration(session, DefaultConfiguration(1)));
    EXPECT_EQ(sim.GetRecord(), MdbInterfaceSim::FactoryRecord());
}

// A write meant for one interface reads which one is on the line first: the block goes only to
// the interface it was for (or to any when none was named), with that interface's own serial;
// another interface, or one whose read fails, is sent nothing.
TEST_F(SessionTest, AWriteForOneInterfaceReachesOnlyThatOne) {
    constexpr std::uint32_t kOnLine = 0x12345; // the simulator's own serial
    struct Case {
        const char* name;
        std::optional<std::uint32_t> forSerial;
        bool readRefused;
        std::optional<std::uint32_t> onLine;
        bool written;
    };
    const Case cases[] = {
        {"the interface it was for", kOnLine, false, kOnLine, true},
        {"no interface named", std::nullopt, false, kOnLine, true},
        {"another interface", 0x54321, false, kOnLine, false},
        {"a read refused", kOnLine, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        sim.Slave().ClearRequests();
        if (c.readRefused) {
            sim.Slave().Script(MdbInterfaceSim::kReadBlock,
                               {Reply::Nak(), Reply::Nak(), Reply::Nak()});
        }
        TQ3ConfigBlock block = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
        block.serialNumber = 7; // the values' own serial is never sent
        block.currencyCode = 0x1756;
        const UnitWrite end = WriteConfigurationTo(session, block, c.forSerial);
        EXPECT_EQ(end.onLine, c.onLine) << c.name;
        EXPECT_EQ(end.written, c.written) << c.name;
        const TQ3ConfigBlock stored = FromDeviceOrder(sim.GetRecord());
        EXPECT_EQ(stored.serialNumber, kOnLine) << c.name;
        EXPECT_EQ(stored.currencyCode, c.written ? 0x1756 : 0x1978) << c.name;
        std::size_t writes = 0;
        for (const auto& r : sim.Slave().Requests()) {
            writes += r.header == MdbInterfaceSim::kWriteBlock ? 1 : 0;
        }
        EXPECT_EQ(writes, c.written ? 1u : 0u) << c.name;
    }
}

// The same interface on a faulty line: the look before the write, or the write itself, lost on
// its way, or answered later than the reply time-out (the interface taking long over it, every
// time it is sent). The write ends as on a sound line: written, the interface holding the same
// record.
TEST_F(SessionTest, AWriteOnAFaultyLineEndsAsOnASoundLine) {
    constexpr std::uint32_t kOnLine = 0x12345; // the simulator's own serial
    constexpr std::uint32_t kLateMs = 1150;    // past the reply time-out of 1000 ms
    struct Case {
        const char* name;
        bool lost; // else late
        std::uint8_t header;
    };
    const Case cases[] = {
        {"the look lost", true, MdbInterfaceSim::kReadBlock},
        {"the look answered late", false, MdbInterfaceSim::kReadBlock},
        {"the write lost", true, MdbInterfaceSim::kWriteBlock},
        {"the write answered late", false, MdbInterfaceSim::kWriteBlock},
    };
    TQ3ConfigBlock block = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    block.currencyCode = 0x1756;
    sim.SetRecord(MdbInterfaceSim::FactoryRecord());
    ASSERT_TRUE(WriteConfigurationTo(session, block, kOnLine).written) << "on a sound line";
    const MdbInterfaceSim::Record sound = sim.GetRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        if (c.lost) {
            sim.Slave().LoseRequestAt(1, c.header);
        } else {
            sim.Slave().DelayReplyAt(1, kLateMs, c.header);
        }
        const UnitWrite end = WriteConfigurationTo(session, block, kOnLine);
        EXPECT_TRUE(end.written);
        EXPECT_EQ(end.onLine, std::optional<std::uint32_t>(kOnLine));
        EXPECT_EQ(sim.GetRecord(), sound);
        sim.Slave().ClearLineFault();
    }
}

// The write's first send answered after the whole wait for a late reply (the library's own
// last attempt would have given up on it too): the reply is let go before the look that
// follows, which finds the same interface, the write is sent again and answered, and the
// command after it gets its own answer.
TEST_F(SessionTest, AWriteAnsweredJustAfterTheLateWaitIsSentAgainToTheSameInterface) {
    constexpr std::uint32_t kOnLine = 0x12345; // the simulator's own serial
    // The first send's wait ends about 3400 ms after it (its own attempt and two more); a
    // reply time-out later the reply could still be on its way.
    constexpr std::uint32_t kPastTheWaitMs = 3900;
    TQ3ConfigBlock block = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    block.currencyCode = 0x1756;
    sim.SetRecord(MdbInterfaceSim::FactoryRecord());
    ASSERT_TRUE(WriteConfigurationTo(session, block, kOnLine).written) << "on a sound line";
    const MdbInterfaceSim::Record sound = sim.GetRecord();
    sim.SetRecord(MdbInterfaceSim::FactoryRecord());
    sim.Slave().ClearRequests();
    sim.Slave().DelayOneReplyAt(1, kPastTheWaitMs, MdbInterfaceSim::kWriteBlock);
    const UnitWrite end = WriteConfigurationTo(session, block, kOnLine);
    EXPECT_EQ(end.onLine, std::optional<std::uint32_t>(kOnLine)) << "the look took the reply";
    EXPECT_TRUE(end.written);
    EXPECT_EQ(sim.GetRecord(), sound);
    EXPECT_EQ(sim.Slave().RequestCount(MdbInterfaceSim::kWriteBlock), 2u);
    sim.Slave().ClearRequests();
    const auto next = ReadConfiguration(session);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, sound);
    EXPECT_EQ(sim.Slave().RequestCount(MdbInterfaceSim::kReadBlock), 1u)
        << "the command after the write was sent again";
}

// The interface is taken out while one exchange of the write is on the line (that exchange
// goes unanswered; it may have stored the block first) and another one, or none, takes its
// place: whatever follows never reaches the other interface, and the result names the
// interface the block was for, the one on the line, and whether a send went unconfirmed.
TEST_F(SessionTest, AnInterfaceSwappedDuringAWriteIsSentNothing) {
    constexpr std::uint32_t kA = 0x12345; // the simulator's own serial
    constexpr std::uint32_t kB = 0x54321;
    TQ3ConfigBlock other = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    other.serialNumber = kB;
    const MdbInterfaceSim::Record recordB = ToDeviceOrder(other);
    const MdbInterfaceSim::Record recordA = MdbInterfaceSim::FactoryRecord();
    struct Case {
        const char* name;
        std::size_t refusedSends; // the first sends the interface refuses: the write goes on
        std::size_t pulledAt;     // the exchange of the write, counted from 1
        std::optional<MdbInterfaceSim::Record> next;
        bool tookIt;
        std::optional<std::uint32_t> onLine;
        bool unconfirmed;
        bool written;
    };
    const Case cases[] = {
        {"the first look lost, another in", 0, 1, recordB, false, kB, false, false},
        {"the first look lost, none in", 0, 1, std::nullopt, false, std::nullopt, false, false},
        {"the send lost, another in", 0, 2, recordB, false, kB, true, false},
        {"the send taken, its reply lost, another in", 0, 2, recordB, true, kB, true, false},
        {"the send lost, none in", 0, 2, std::nullopt, false, std::nullopt, true, false},
        {"the send taken, its reply lost, none in", 0, 2, std::nullopt, true, std::nullopt, true,
         false},
        {"the reply lost, the same one still in", 0, 2, recordA, true, kA, true, true},
        {"the look after a refused send lost, another in", 1, 3, recordB, false, kB, true, false},
        {"the second send lost, another in", 1, 4, recordB, false, kB, true, false},
        {"the second send taken, its reply lost, none in", 1, 4, std::nullopt, true, std::nullopt,
         true, false},
        // The last send: nothing follows it, so nothing reaches the interface put in after it.
        {"the last send lost, another in", 2, 6, recordB, false, kA, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Replug();
        sim.PlugIn(recordA); // a fresh interface A, no writes yet
        sim.Slave().Script(MdbInterfaceSim::kWriteBlock,
                           std::vector<Reply>(c.refusedSends, Reply::Nak()));
        const std::size_t pulledBefore = sim.Pulled().size();
        sim.PullAt(c.pulledAt, c.next, c.tookIt);
        TQ3ConfigBlock block = FromDeviceOrder(recordA);
        block.currencyCode = 0x1756;
        const UnitWrite end = WriteConfigurationTo(session, block, kA);
        EXPECT_EQ(end.forUnit, std::optional<std::uint32_t>(kA));
        EXPECT_EQ(end.onLine, c.onLine);
        EXPECT_EQ(end.unconfirmed, c.unconfirmed);
        EXPECT_EQ(end.written, c.written);
        // The interface taken out holds at most what it took before it went.
        const std::vector<MdbInterfaceSim::Unit> pulled = sim.Pulled();
        EXPECT_EQ(pulled.size(), pulledBefore + 1) << "the write ended before the exchange";
        if (pulled.size() == pulledBefore + 1) {
            EXPECT_EQ(pulled.back().writes.size(), c.tookIt ? 1u : 0u);
        }
        // The one in its place got nothing unless it is the same interface.
        if (c.next && c.next != recordA) {
            EXPECT_TRUE(sim.Writes().empty())
                << "the other interface took " << sim.Writes().size() << " writes";
            EXPECT_EQ(sim.GetRecord(), recordB);
        }
    }
}
