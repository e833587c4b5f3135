// The ModBus master against a libmodbus slave through the real serial layer.
#include "modbus_fixture.h"

#include <chrono>
#include <future>
#include <iostream>
#include <mutex>

using namespace tolvane;

namespace {

using devsim::ModbusFault;
using modbus_test::ModbusReaderTest;
using modbus_test::Wire;
using Bytes = std::vector<std::uint8_t>;

using ModbusMaster = ModbusReaderTest;

TEST_F(ModbusMaster, PingRequestOnTheWireAndCoilValue) {
    sim.SetCoil(0x0010, true);
    ASSERT_TRUE(modbus.ReadRegister(0x0010));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frame, (Bytes{0x05, 0x01, 0x00, 0x10, 0x00, 0x01, 0xFD, 0x8B}));
    EXPECT_EQ(modbus.Value(0x0010), 1);
    EXPECT_EQ(modbus.successCount, 0u); // the coil read is not counted

    sim.SetCoil(0x0010, false);
    ASSERT_TRUE(modbus.ReadCoils(0x0010, 1));
    EXPECT_EQ(modbus.Value(0x0010), 0);
}

TEST_F(ModbusMaster, EveryKindIsReadWithItsFunction) {
    sim.SetRegister(0x8101, 0x1234);
    sim.SetRegister(0xC001, 0xABCD);
    ASSERT_TRUE(modbus.ReadRegister(0x8101));
    ASSERT_TRUE(modbus.ReadRegister(0xC001));
    ASSERT_TRUE(modbus.WriteRegister(0x0104, 1));
    ASSERT_TRUE(modbus.WriteRegister(0x8102, 0x0F0F));
    EXPECT_EQ(Requests(),
              (std::vector<Wire>{
                  {3, 0x8101, 1}, {4, 0xC001, 1}, {5, 0x0104, 0xFF00}, {6, 0x8102, 0x0F0F}}));
    EXPECT_EQ(modbus.Value(0x8101), 0x1234);
    EXPECT_EQ(modbus.Value(0xC001), 0xABCD);
    EXPECT_TRUE(sim.Coil(0x0104));
    EXPECT_EQ(sim.Register(0x8102), 0x0F0F);
    EXPECT_EQ(modbus.successCount, 4u);
}

TEST_F(ModbusMaster, BlockPastTheTableEndSendsTheWholeQuantity) {
    sim.SetRegisters(0x81B0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(modbus.ReadHoldingRegisters(0x81B0, 10));
    EXPECT_EQ(Requests(), (std::vector<Wire>{{3, 0x81B0, 10}}));
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(modbus.Value(std::uint16_t(0x81B0 + k)), k + 1);
    }
    EXPECT_EQ(modbus.Value(0x81FF), 5); // the next entry of the table is untouched
}

TEST_F(ModbusMaster, CoilBlockStoresEachBitInPlace) {
    const std::uint8_t levels = 0b10100101;
    for (int i = 0; i < 8; ++i) {
        sim.SetCoil(std::uint16_t(0x01FF + i), (levels >> i) & 1);
    }
    ASSERT_TRUE(modbus.ReadCoils(0x01FF, 8));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(modbus.Value(std::uint16_t(0x01FF + i)), (levels >> i) & 1 ? 1 << i : 0) << i;
    }
}

TEST_F(ModbusMaster, MultipleWritesSendTheImage) {
    for (int i = 0; i < 8; ++i) {
        modbus.SetValue(std::uint16_t(0x01FF + i), i % 3 == 0 ? 1 << i : 0);
    }
    ASSERT_TRUE(modbus.WriteMultipleCoils());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sim.Coil(std::uint16_t(0x01FF + i)), i % 3 == 0) << i;
    }
    for (int k = 0; k < 10; ++k) {
        modbus.SetValue(std::uint16_t(0x8153 + k), std::uint16_t(1000 + k));
    }
    ASSERT_TRUE(modbus.WriteMultipleRegisters(0x8153, 10));
    EXPECT_EQ(Requests(), (std::vector<Wire>{{15, 0x01FF, 8}, {16, 0x8153, 10}}));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(sim.Register(std::uint16_t(0x8153 + k)), 1000 + k);
    }
}

// Each fault spoils one reply; the request is sent again and then succeeds.
TEST_F(ModbusMaster, SpoiledRepliesAreRefusedAndRetried) {
    struct Case {
        ModbusFault fault;
        std::uint32_t mismatches;
        std::uint32_t silences;
    };
    const Case cases[] = {
        {ModbusFault::BadCrc, 0, 0},         {ModbusFault::WrongFunction, 1, 0},
        {ModbusFault::ExceptionReply, 1, 0}, {ModbusFault::WrongSlave, 0, 0},
        {ModbusFault::ShortByteCount, 0, 0}, {ModbusFault::LongByteCount, 0, 0},
        {ModbusFault::DropReply, 0, 1},
    };
    std::uint16_t value = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        CModBus fresh;
        manager.Init(&fresh, &port);
        sim.ClearRequests();
        sim.SetRegisters(0x8112, {value, std::uint16_t(value + 1)});
        sim.InjectFault(c.fault);
        ASSERT_TRUE(fresh.ReadHoldingRegisters(0x8112, 2));
        EXPECT_EQ(fresh.Value(0x8112), value);
        EXPECT_EQ(fresh.Value(0x8113), value + 1);
        EXPECT_EQ(sim.Requests().size(), 2u);
        EXPECT_EQ(fresh.failedAttemptCount, 1u);
        EXPECT_EQ(fresh.functionMismatchCount, c.mismatches);
        EXPECT_EQ(fresh.noReplyCount, c.silences);
        EXPECT_EQ(fresh.successCount, 1u);
        value += 10;
    }
}

TEST_F(ModbusMaster, WrongByteCountNeverReachesTheImage) {
    for (ModbusFault fault : {ModbusFault::ShortByteCount, ModbusFault::LongByteCount}) {
        CModBus fresh;
        manager.Init(&fresh, &port);
        sim.SetRegisters(0x8119, {11, 22, 33});
        sim.InjectFault(fault, 5);
        EXPECT_FALSE(fresh.ReadHoldingRegisters(0x8119, 3));
        EXPECT_EQ(fresh.Value(0x8119), 5);
        EXPECT_EQ(fresh.Value(0x811A), 10);
        EXPECT_EQ(fresh.Value(0x811B), 20);
        EXPECT_EQ(fresh.failedAttemptCount, 5u);
    }
}

TEST_F(ModbusMaster, ExceptionRepliesFailEveryAttempt) {
    sim.InjectFault(ModbusFault::ExceptionReply, 5);
    EXPECT_FALSE(modbus.WriteRegister(0x8101, 2));
    EXPECT_EQ(sim.Requests().size(), 5u);
    EXPECT_EQ(modbus.functionMismatchCount, 5u);
    EXPECT_EQ(sim.Register(0x8101), 1); // the reader refused it
    EXPECT_EQ(modbus.Value(0x8101), 2); // the image keeps what was written
}

TEST_F(ModbusMaster, SingleWriteEchoWithAnotherCrcByteFails) {
    sim.InjectFault(ModbusFault::BadCrc, 5);
    EXPECT_FALSE(modbus.WriteRegister(0x0104, 1));
    EXPECT_EQ(sim.Requests().size(), 5u);
    EXPECT_EQ(modbus.failedAttemptCount, 5u);
}

TEST_F(ModbusMaster, BroadcastWriteReadsNoReply) {
    modbus.slaveAddress = 0;
    ASSERT_TRUE(modbus.WriteRegister(0x8101, 3));
    ASSERT_TRUE(modbus.WriteRegister(0x0104, 1));
    ASSERT_EQ(AwaitRequests(2), 2u);
    EXPECT_EQ(sim.Requests()[0].slave, 0);
    EXPECT_EQ(sim.Register(0x8101), 3); // a broadcast write is carried out, unanswered
    EXPECT_TRUE(sim.Coil(0x0104));
    EXPECT_EQ(modbus.failedAttemptCount, 0u);
    EXPECT_EQ(modbus.noReplyCount, 0u);
}

TEST_F(ModbusMaster, NoAttemptsOrWrongKindSendNothing) {
    modbus.attempts = 0;
    EXPECT_FALSE(modbus.ReadRegister(0x8101));
    EXPECT_FALSE(modbus.WriteRegister(0x8101, 9));
    modbus.attempts = 5;
    EXPECT_FALSE(modbus.ReadCoils(0x8101, 1));
    EXPECT_FALSE(modbus.ReadHoldingRegisters(0x0010, 1));
    EXPECT_FALSE(modbus.ReadInputRegisters(0x8101, 1));
    EXPECT_FALSE(modbus.ReadDiscreteInputs(0x0010));
    EXPECT_FALSE(modbus.WriteSingleCoil(0xC000));
    EXPECT_FALSE(modbus.WriteSingleRegister(0x0010));
    EXPECT_FALSE(modbus.WriteMultipleRegisters(0xC200, 2));
    EXPECT_FALSE(modbus.ReadRegister(0x0004)); // not in the table
    EXPECT_FALSE(modbus.WriteRegister(0xC000, 1));
    EXPECT_EQ(modbus.Value(0xC000), 0x1000); // a refused write stores nothing
    EXPECT_TRUE(sim.Requests().empty());
}

// A reader that answers after the reply time-out: a read reply names no address, so a late
// answer to one request must never be taken for the next one. Each read gives the right value
// or fails and leaves the image as it was.
TEST_F(ModbusMaster, LateRepliesNeverAnswerALaterRequest) {
    // Replies 50 ms later than the time-out: a drain (100 ms of quiet) catches them with
    // 50 ms to spare either way for a simulator that is slow at times on a loaded machine.
    ASSERT_TRUE(port.SetReadTimeouts(1, 0, 100));
    const std::uint16_t addresses[] = {0xC000, 0xC001, 0xC002};
    sim.SetRegisters(0xC000, {0x1111, 0x2222, 0x3333});
    {
        std::lock_guard<std::mutex> hold(sim.Device().Mutex());
        sim.Device().GetFaults().delayMs = 150;
    }
    for (std::uint16_t address : addresses) {
        SCOPED_TRACE(testing::Message() << std::hex << address);
        modbus.SetValue(address, 0);
        if (modbus.ReadInputRegisters(address, 1)) {
            EXPECT_EQ(modbus.Value(address), sim.Register(address));
        } else {
            EXPECT_EQ(modbus.Value(address), 0);
        }
    }
    // Once the reader is quick again, the next read gets its own reply.
    {
        std::lock_guard<std::mutex> hold(sim.Device().Mutex());
        sim.Device().GetFaults().delayMs = 0;
    }
    modbus.SetValue(0xC002, 0);
    ASSERT_TRUE(modbus.ReadInputRegisters(0xC002, 1));
    EXPECT_EQ(modbus.Value(0xC002), 0x3333);
}

// A reader that never answers costs each attempt its reply time-out and no more: the wait for
// a late reply belongs to the next request, not to the failure.
TEST_F(ModbusMaster, SilentReaderFailsAfterItsAttempts) {
    constexpr std::uint32_t kReplyMs = 250; // the fixture's reply time-out
    for (const std::uint8_t attempts : {std::uint8_t{1}, std::uint8_t{3}}) {
        modbus.attempts = attempts;
        ASSERT_TRUE(modbus.ReadHoldingRegisters(0x8101, 1)); // any earlier wait is paid here
        sim.InjectFault(ModbusFault::DropReply, attempts);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(modbus.ReadHoldingRegisters(0x8101, 1));
        const auto took = std::chrono::steady_clock::now() - start;
        // The margin is most of a reply time-out, which a wait after each attempt exceeds.
        EXPECT_GE(took, attempts * std::chrono::milliseconds(kReplyMs)) << int{attempts};
        EXPECT_LT(took,
                  attempts * std::chrono::milliseconds(kReplyMs) + std::chrono::milliseconds(200))
            << int{attempts};
        std::cout << int{attempts} << " attempts failed after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    }
    modbus.attempts = 3;
}

// ModBus RTU tells frames apart by silence: a request never follows the reply before it within
// 3.5 characters (1.75 ms at 115200 baud). The simulator notes a reply before sending it and a
// request after reading it, so the gap it sees is never shorter than the one on the line.
TEST_F(ModbusMaster, RequestsKeepTheFrameGapAfterAReply) {
    sim.Device().ClearTranscript();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(modbus.ReadHoldingRegisters(0x8101, 1));
    }
    const std::vector<devsim::TranscriptEntry> replies = sim.Device().Transcript();
    const std::vector<devsim::ModbusRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 5u);
    ASSERT_EQ(replies.size(), 5u);
    for (std::size_t k = 1; k < requests.size(); ++k) {
        EXPECT_GE(requests[k].received - replies[k - 1].when, std::chrono::microseconds(1750)) << k;
    }
}

// The silence belongs to the line, not to a session: every session makes its own master, and
// its first request keeps the gap after the last reply of the session before, on a port kept
// open (two sessions on one handler, as the ping tries both protocols) and on a port closed
// and opened again by another handler (the ping, then the window).
TEST_F(ModbusMaster, ANewSessionsFirstRequestKeepsTheFrameGap) {
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "port opened again" : "port kept open");
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            sim.Device().ClearTranscript();
            sim.ClearRequests();
            ASSERT_TRUE(modbus.ReadHoldingRegisters(0x8101, 1));
            CRS232Handler other;
            CRS232Handler* next = &port;
            if (reopen) {
                port.Release();
                other.portIndex = port.portIndex;
                other.baudIndex = port.baudIndex;
                other.readIntervalTimeout = port.readIntervalTimeout;
                other.readTotalTimeoutMultiplier = port.readTotalTimeoutMultiplier;
                other.readTotalTimeoutConstant = port.readTotalTimeoutConstant;
                ASSERT_TRUE(other.Reserve());
                ASSERT_TRUE(other.Open());
                next = &other;
            }
            {
                CModBus session;
                CModBusManager sessionManager;
                ASSERT_EQ(sessionManager.Init(&session, next), 1);
                ASSERT_TRUE(session.ReadHoldingRegisters(0x8101, 1));
            }
            if (reopen) {
                other.Release();
                ASSERT_TRUE(port.Reserve());
                ASSERT_TRUE(port.Open());
            }
            std::vector<devsim::TranscriptEntry> replies;
            for (const devsim::TranscriptEntry& e : sim.Device().Transcript()) {
                if (!e.fromHost) {
                    replies.push_back(e);
                }
            }
            const std::vector<devsim::ModbusRequest> requests = sim.Requests();
            ASSERT_EQ(requests.size(), 2u);
            ASSERT_EQ(replies.size(), 2u);
            EXPECT_GE(requests[1].received - replies[0].when, std::chrono::microseconds(1750));
        }
    }
}

// USB-serial adapters hand a reply over in packets a few milliseconds apart; the plug-in's
// 1 ms interval time-out must not cut it apart (Device_Ping would then find no reader).
TEST_F(ModbusMaster, RepliesInUsbPacketsComplete) {
    struct Case {
        std::int32_t baudIndex;
        std::uint32_t gapMs;
    };
    std::uint16_t value = 0x0100;
    for (const Case c : {Case{4, 2}, Case{4, 5}, Case{0, 2}, Case{0, 5}}) {
        SCOPED_TRACE(testing::Message()
                     << "baud index " << c.baudIndex << ", " << c.gapMs << " ms");
        port.Release();
        ASSERT_TRUE(port.Reserve());
        port.baudIndex = c.baudIndex;
        ASSERT_TRUE(port.Open());
        {
            std::lock_guard<std::mutex> hold(sim.Device().Mutex());
            sim.Device().GetFaults().splitEvery = 3;
            sim.Device().GetFaults().splitGapMs = c.gapMs;
        }
        sim.SetRegisters(0x8112, {value, std::uint16_t(value + 1)});
        ASSERT_TRUE(modbus.ReadHoldingRegisters(0x8112, 2));
        EXPECT_EQ(modbus.Value(0x8112), value);
        EXPECT_EQ(modbus.Value(0x8113), value + 1);
        sim.SetCoil(0x0010, true);
        EXPECT_TRUE(modbus.ReadRegister(0x0010));
        EXPECT_TRUE(modbus.WriteRegister(0x8101, value));
        EXPECT_EQ(sim.Register(0x8101), value);
        ++value;
    }
}

// With read time-outs that wait for every requested byte, only a master that asks for exactly
// the frame its header announces gets its replies.
TEST_F(ModbusMaster, ReceiveEndsWithTheAnnouncedFrame) {
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, 0));
    auto reads = std::async(std::launch::async, [&] {
        int good = 0;
        for (int i = 0; i < 5; ++i) {
            good += modbus.ReadHoldingRegisters(0x8153, 10);
            good += modbus.ReadCoils(0x01FF, 8);
            good += modbus.WriteRegister(0x8101, 2);
        }
        return good;
    });
    if (reads.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "a read waited for bytes beyond the announced frame";
        const Bytes filler(300, 0);
        while (reads.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            sim.Device().SendRaw(filler.data(), filler.size());
        }
    }
    EXPECT_EQ(reads.get(), 15);
}

} // namespace
