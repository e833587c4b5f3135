// The session table: eight slots shared by the process, starts that fail, ends, retries.
#include "serilon_fixture.h"

#include <array>

namespace serilon_test {
namespace {

class SessionTable : public ::testing::Test {
protected:
    void TearDown() override {
        for (std::uint8_t id = 0; id < 8; ++id) {
            CCT_EndSession(id);
        }
    }
    devsim::PortsDirectory ports_;
};

TEST_F(SessionTable, NinthStartFindsNoSlotAndAnEndedSlotIsTakenAgain) {
    // Starts on ports that do not exist fail but keep their slot.
    std::array<std::uint8_t, 8> ids{};
    for (std::uint8_t i = 0; i < 8; ++i) {
        ids[i] = 0x77;
        EXPECT_EQ(0, CCT_StartSession(40 + i, 0, 3, &ids[i], 2));
        EXPECT_EQ(i, ids[i]);
    }
    std::uint8_t ninth = 0x77;
    EXPECT_EQ(0, CCT_StartSession(60, 0, 3, &ninth, 2));
    EXPECT_EQ(0xFF, ninth);
    EXPECT_EQ(0, CCT_EndSession(ninth)); // nothing to end

    EXPECT_EQ(1, CCT_EndSession(5));
    EXPECT_EQ(1, CCT_EndSession(2));
    std::uint8_t next = 0x77;
    CCT_StartSession(61, 0, 3, &next, 2);
    EXPECT_EQ(2, next); // the lowest free slot
}

TEST_F(SessionTable, StartOnMissingPortKeepsSlotUntilEnded) {
    std::uint8_t id = 0x77;
    EXPECT_EQ(0, CCT_StartSession(9, 0, 3, &id, 2)); // COM10 is not in the ports directory
    EXPECT_EQ(0, id);
    // The failed session has no usable port: commands fail at once, settings still work.
    EXPECT_EQ(0, CCT_SimplePoll(id));
    EXPECT_EQ(1, CCT_ChangeRetries(id, 1));
    EXPECT_EQ(1, CCT_EndSession(id));
    EXPECT_EQ(0, CCT_EndSession(id));
}

TEST_F(SessionTable, PortIndexNamesTheComPort) {
    // Index 9 opens COM10, by the same name form as every other index.
    devsim::cctalk::CcTalkSlave slave(ports_, "COM10");
    slave.Start();
    std::uint8_t id = 0x77;
    ASSERT_EQ(1, CCT_StartSession(9, 0, 3, &id, 2));
    EXPECT_EQ(1, CCT_SimplePoll(id));
    EXPECT_EQ(1u, slave.RequestCount(254));
    EXPECT_EQ(1, CCT_EndSession(id));
}

TEST_F(SessionTable, PortInUseCannotBeOpenedTwice) {
    devsim::cctalk::CcTalkSlave slave(ports_, "COM3");
    slave.Start();
    std::uint8_t first = 0x77, second = 0x77;
    ASSERT_EQ(1, CCT_StartSession(2, 0, 3, &first, 2));
    EXPECT_EQ(0, CCT_StartSession(2, 0, 3, &second, 2));
    EXPECT_EQ(1, second);
    EXPECT_EQ(1, CCT_EndSession(second));
    // Ending the first releases the port for a new session.
    EXPECT_EQ(1, CCT_EndSession(first));
    ASSERT_EQ(1, CCT_StartSession(2, 0, 3, &first, 2));
    EXPECT_EQ(1, CCT_SimplePoll(first));
}

TEST_F(SessionTable, IdsOfFreeSlotsAndOutOfRangeIdsDoNothing) {
    std::uint8_t out = kUnset;
    std::uint32_t n = 0;
    for (std::uint8_t id : {std::uint8_t{0}, std::uint8_t{7}, std::uint8_t{8}, std::uint8_t{255}}) {
        EXPECT_EQ(0, CCT_EndSession(id));
        EXPECT_EQ(0, CCT_ChangeRetries(id, 3));
        EXPECT_EQ(0, CCT_SimplePoll(id));
        EXPECT_EQ(0, CCT_RequestStatus(id, &out));
        EXPECT_EQ(0, CCT_RequestProductCode(id, nullptr, &n));
        EXPECT_EQ(0, CCT_StartPolling(id, 100));
        EXPECT_EQ(0, CCT_StopPolling(id));
    }
    EXPECT_EQ(kUnset, out);
    EXPECT_EQ(0, CCT_StartSession(2, 0, 3, nullptr, 2));
}

TEST_F(SessionTable, BadBaudIndexFailsTheStart) {
    devsim::cctalk::CcTalkSlave slave(ports_, "COM3");
    slave.Start();
    std::uint8_t id = 0x77;
    EXPECT_EQ(0, CCT_StartSession(2, 5, 3, &id, 2));
    EXPECT_EQ(0, id);
    EXPECT_EQ(0, CCT_SimplePoll(id));
    EXPECT_TRUE(slave.Requests().empty());
}

TEST_F(SessionTable, SessionsOnTwoPortsRunSideBySide) {
    devsim::cctalk::CcTalkSlave a(ports_, "COM3");
    devsim::cctalk::CcTalkSlave b(ports_, "COM4", 7);
    a.Start();
    b.Start();
    std::uint8_t ia = 0x77, ib = 0x77;
    ASSERT_EQ(1, CCT_StartSession(2, 0, 3, &ia, 2));
    ASSERT_EQ(1, CCT_StartSession(3, 0, 3, &ib, 7));
    std::thread other([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(1, CCT_SimplePoll(ib));
        }
    });
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(1, CCT_SimplePoll(ia));
    }
    other.join();
    EXPECT_EQ(50u, a.RequestCount(254));
    EXPECT_EQ(50u, b.RequestCount(254));
}

} // namespace
} // namespace serilon_test
