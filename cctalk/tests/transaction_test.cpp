// The transaction: attempts and what ends them, echo handling, reply time-outs per header,
// the session lock and the write time-out.
#include "serilon_fixture.h"

#include <termios.h>

#include <functional>
#include <future>
#include <iostream>

#include <harness/fault_line.h>

namespace serilon_test {
namespace {

using devsim::cctalk::Echo;
using Transaction = SerilonSession;

struct AttemptRow {
    const char* what;
    std::uint8_t retries;
    std::vector<Reply> replies;
    int result;
    std::size_t attempts;
};

TEST_F(Transaction, AttemptsEndOnTheFirstAcceptedReply) {
    Reply nakWithData = Reply::Ack({9});
    nakWithData.header = 5;
    const AttemptRow rows[] = {
        {"wrong destination every time",
         3,
         {Reply::Ack().To(2), Reply::Ack().To(2), Reply::Ack().To(2)},
         0,
         3},
        {"bad checksum, then good", 3, {Reply::Bytes({1, 0, 2, 0, 254}), Reply::Ack()}, 1, 2},
        {"nak every time", 3, {Reply::Nak(), Reply::Nak(), Reply::Nak()}, 0, 3},
        {"busy every time", 3, {Reply::Busy(), Reply::Busy(), Reply::Busy()}, 0, 3},
        {"busy, then good", 3, {Reply::Busy(), Reply::Ack()}, 1, 2},
        {"header 5 with data is a reply", 3, {nakWithData}, 1, 1},
        {"retries 0 make one attempt (refused)", 0, {Reply::Nak()}, 0, 1},
        {"retries 0 make one attempt (accepted)", 0, {Reply::Ack()}, 1, 1},
        {"retries 1 make one attempt", 1, {Reply::Nak()}, 0, 1},
    };
    for (const auto& row : rows) {
        Slave().ClearRequests();
        ASSERT_EQ(1, CCT_ChangeRetries(session_, row.retries));
        Slave().Script(254, row.replies);
        EXPECT_EQ(row.result, CCT_SimplePoll(session_)) << row.what;
        EXPECT_EQ(row.attempts, Slave().RequestCount(254)) << row.what;
    }
}

// A reply names no command: one that comes after its time-out would be read as the reply to
// the next request. The next transaction lets what remains of the time-out pass first.
TEST_F(Transaction, LateReplyIsNeverTakenForTheNextCommands) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(242, {Reply::Ack({0x21, 0x22, 0x23}).After(1400)}); // waited for 1000 ms
    Slave().Script(248, {Reply::Ack({7})});
    std::uint32_t serial = kUnset32;
    // On time it fails; a host stalled past the slave's delay may still find its own reply
    // waiting, which is no fault. Either way the next command gets its own answer.
    if (CCT_RequestSerialNumber(session_, &serial) != 0) {
        EXPECT_EQ(0x232221u, serial);
    }
    std::uint8_t status = kUnset;
    ASSERT_EQ(1, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(7, status) << "the late reply to the serial number was taken for the status";
}

// A silent slave costs each attempt its echo wait and its reply wait, and no more: the wait for
// a late reply belongs to the next request, not to the failure.
TEST_F(Transaction, SilentSlaveFailsAfterItsAttempts) {
    for (const std::uint8_t retries : {std::uint8_t{1}, std::uint8_t{3}}) {
        ASSERT_EQ(1, CCT_ChangeRetries(session_, retries));
        // An answered request first: the wait for a late reply to the row before is its own.
        ASSERT_EQ(1, CCT_SimplePoll(session_));
        Slave().ClearRequests();
        Slave().Script(254, std::vector<Reply>(retries, Reply::Silence()));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(0, CCT_SimplePoll(session_));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(retries, Slave().RequestCount(254));
        // 100 ms of echo wait and 1000 ms of reply wait per attempt; the margin is most of a
        // reply wait, which a line that waited for late replies after each attempt exceeds.
        const auto perAttempt = std::chrono::milliseconds(1100);
        EXPECT_GE(took, retries * std::chrono::milliseconds(1000)) << int{retries};
        EXPECT_LT(took, retries * perAttempt + std::chrono::milliseconds(800)) << int{retries};
        std::cout << int{retries} << " attempts failed after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    }
}

// A caller that repeats a request itself, each time after looking at which slave is on the
// line, makes one attempt at a time and has the library wait for a late reply: the reply the
// library's own next attempt would still have taken answers the one request sent, a slave
// that stays silent costs that wait and nothing after it, and a reply that comes just after
// the wait is let go before the next command, as after the library's own last attempt.
TEST_F(Transaction, ALateReplyWaitTakesWhatTheNextAttemptWouldHaveTakenWithoutSendingAgain) {
    struct Row {
        const char* what;
        std::vector<Reply> replies;
        int result;
        std::size_t sent;
    };
    // 1900 ms: within the reply time-out of a next attempt sent at the first one's time-out,
    // which the library's own repeat takes as the answer.
    const Row rows[] = {
        {"late", {Reply::Ack({7}).After(1900)}, 1, 1},
        {"silent", {Reply::Silence()}, 0, 1},
        // The wait ends about 2200 ms after the request; a reply time-out later the reply
        // could still be on its way.
        {"past the wait", {Reply::Ack({7}).After(2700)}, 0, 1},
        {"refused", {Reply::Nak()}, 0, 1},
    };
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    ASSERT_EQ(1, CCT_ChangeLateReplyWait(session_, 1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Slave().ClearRequests();
        Slave().Script(248, row.replies);
        std::uint8_t status = kUnset;
        EXPECT_EQ(row.result, CCT_RequestStatus(session_, &status));
        EXPECT_EQ(row.result == 1 ? 7 : kUnset, status);
        EXPECT_EQ(row.sent, Slave().RequestCount(248));
        // The next command gets its own answer, whatever is still on its way.
        Slave().Script(37, {Reply::Ack({4, 5})});
        std::uint8_t first = kUnset, second = kUnset;
        EXPECT_EQ(1, CCT_CustomRequestFishData(session_, &first, &second));
        EXPECT_EQ(4, first);
    }
    EXPECT_EQ(0, CCT_ChangeLateReplyWait(0xFF, 1));
}

TEST_F(Transaction, TruncatedReplyFailsEvenWhenItsChecksumWouldFit) {
    // Announces two data bytes but sends one and no checksum. Had the missing bytes been
    // taken as 0x56 fill, the sum would come out right: 1+2+2+0+79+0x56+0x56 = 256.
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(37, {Reply::Bytes({1, 2, 2, 0, 79})});
    std::uint8_t first = kUnset, second = kUnset;
    EXPECT_EQ(0, CCT_CustomRequestFishData(session_, &first, &second));
    EXPECT_EQ(kUnset, first);
    EXPECT_EQ(kUnset, second);
}

TEST_F(Transaction, NoEchoReplyLaterIsReadFromTheStart) {
    Slave().SetEcho(Echo::Off);
    Slave().SetReplyDelay(200); // well after the 100 ms echo wait
    Slave().Script(37, {Reply::Ack({7, 9})});
    std::uint8_t first = kUnset, second = kUnset;
    EXPECT_EQ(1, CCT_CustomRequestFishData(session_, &first, &second));
    EXPECT_EQ(7, first);
    EXPECT_EQ(9, second);
    EXPECT_EQ(1u, Slave().RequestCount(37));
}

// An echo that comes after its wait (a host that was not scheduled in time) is still the echo:
// each command gets its own reply at the first attempt, and the next one is not read out of step.
TEST_F(Transaction, LateEchoIsNotTakenForTheReply) {
    Slave().SetEchoDelay(300);
    Slave().Script(37, {Reply::Ack({7, 9})});
    Slave().Script(248, {Reply::Ack({4})});
    std::uint8_t first = kUnset, second = kUnset;
    EXPECT_EQ(1, CCT_CustomRequestFishData(session_, &first, &second));
    EXPECT_EQ(7, first);
    EXPECT_EQ(9, second);
    Slave().SetEchoDelay(0);
    std::uint8_t status = kUnset;
    EXPECT_EQ(1, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(4, status);
    EXPECT_EQ(1u, Slave().RequestCount(37));
    EXPECT_EQ(1u, Slave().RequestCount(248));
}

TEST_F(Transaction, PartialEchoReplyIsDecodedWhereItArrived) {
    // Three of five echo bytes, a pause that ends the echo read, then the reply. Reading at
    // the place a whole echo would have left the reply gives other bytes.
    Slave().SetEcho(Echo::Partial, 3);
    Slave().SetReplyDelay(200);
    Slave().Script(37, {Reply::Ack({0x11, 0x22})});
    std::uint8_t first = kUnset, second = kUnset;
    EXPECT_EQ(1, CCT_CustomRequestFishData(session_, &first, &second));
    EXPECT_EQ(0x11, first);
    EXPECT_EQ(0x22, second);

    Slave().Script(244, {Reply::Ack({'A', 'B', 'C', 'D'})});
    std::uint8_t code[4] = {};
    std::uint32_t n = 0;
    ASSERT_EQ(1, CCT_RequestProductCode(session_, code, &n));
    EXPECT_EQ("ABCD", std::string(code, code + n));
}

TEST_F(Transaction, NoiseBeforeTheReplyCostsOneAttempt) {
    {
        std::lock_guard lock(Slave().Device().Mutex());
        Slave().Device().GetFaults().noiseBefore = {0xAA, 0xBB};
    }
    std::uint8_t status = kUnset;
    Slave().Script(248, {Reply::Ack({4}), Reply::Ack({4})});
    EXPECT_EQ(1, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(4, status);
    EXPECT_EQ(2u, Slave().RequestCount(248));
}

// Reply time-outs: 1000 ms for ordinary headers, longer for three of them.
TEST_F(Transaction, OrdinaryHeaderGivesUpAfterOneSecond) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(254, {Reply::Ack().After(1500)});
    EXPECT_EQ(0, CCT_SimplePoll(session_));
}

TEST_F(Transaction, NormalisationWaitsLongOnlyInModeOne) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(96, {Reply::Ack().After(3000)});
    EXPECT_EQ(1, CCT_CustomNormalizzazione(session_, 1));
    Slave().Script(96, {Reply::Ack().After(1500)});
    EXPECT_EQ(0, CCT_CustomNormalizzazione(session_, 0));
    EXPECT_EQ((std::vector<Bytes>{{1}, {0}}), SentData(96));
}

TEST_F(Transaction, SpeedChangeWaitsFiveSeconds) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(97, {Reply::Ack().After(3500)});
    std::uint8_t index = 0;
    EXPECT_EQ(1, CCT_ChangeComSpeed(session_, &index));
}

TEST_F(Transaction, EraseEepromWaitsTenSeconds) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(23, {Reply::Ack().After(6000)});
    EXPECT_EQ(1, CCT_CustomEraseEEPROM(session_));
}

TEST_F(Transaction, CommandGivesUpWhenTheLockStaysTakenFiveSeconds) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(23, {Reply::Ack().After(7000)});
    auto erase = std::async(std::launch::async, [&] { return CCT_CustomEraseEEPROM(session_); });
    ASSERT_TRUE(WaitForRequests(23, 1));
    std::uint8_t status = kUnset;
    EXPECT_EQ(0, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(kUnset, status);
    EXPECT_EQ(0u, Slave().RequestCount(248)); // nothing was sent
    EXPECT_EQ(1, erase.get());
    EXPECT_EQ(1, CCT_RequestStatus(session_, &status));
}

TEST_F(Transaction, BlockedWriteTimesOutAfterEarlierReads) {
    ASSERT_EQ(1, CCT_SimplePoll(session_)); // the session has read from the port before
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    // Suspend output on the line: the host's write cannot go anywhere.
    ASSERT_EQ(0, tcflow(Slave().Device().SlaveFd(), TCOOFF));
    auto poll = std::async(std::launch::async, [&] { return CCT_SimplePoll(session_); });
    const bool ended = poll.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    tcflow(Slave().Device().SlaveFd(), TCOON);
    ASSERT_TRUE(ended) << "the write did not time out";
    EXPECT_EQ(0, poll.get());
    EXPECT_EQ(1, CCT_SimplePoll(session_));
}

} // namespace
} // namespace serilon_test

namespace serilon_test {
namespace {

// A slave behind devsim's fault line, which can put bytes on the line of its own.
class LineFaults : public ::testing::Test {
protected:
    void SetUp() override {
        line_ = std::make_unique<devsim::FaultLine>(ports_, "COM3");
        slave_ = std::make_unique<CcTalkSlave>(line_->Inside(), "COM3", kSlaveAddress);
        slave_->Start();
        ASSERT_TRUE(line_->Connect());
        ASSERT_EQ(1, CCT_StartSession(kPortIndex, 0, kRetries, &session_, kSlaveAddress));
    }
    void TearDown() override {
        CCT_EndSession(session_);
        slave_->Stop();
        slave_.reset();
        line_.reset();
    }

    devsim::PortsDirectory ports_;
    std::unique_ptr<devsim::FaultLine> line_;
    std::unique_ptr<CcTalkSlave> slave_;
    std::uint8_t session_ = 0xFF;
};

struct StrangerRow {
    const char* what;
    std::function<void(devsim::FaultLine&, CcTalkSlave&)> arrange;
    int result;
    std::uint8_t status; // what the status request gives (kUnset: untouched)
};

// Only the echo of this request and a reply from the addressed slave to the host answer it;
// what else is on the line costs an attempt, never a wrong answer reported as success.
TEST_F(LineFaults, OnlyThisRequestsEchoAndItsSlavesReplyAnswerIt) {
    using devsim::cctalk::MakeFrame;
    const std::uint8_t coin[] = {'C', 'o', 'i', 'n'};
    const StrangerRow rows[] = {
        {"an echo and a reply left over from an earlier request",
         [&](devsim::FaultLine& line, CcTalkSlave&) {
             Bytes stale = MakeFrame(kSlaveAddress, 1, 245, {});
             const Bytes reply = MakeFrame(1, kSlaveAddress, 0, coin);
             stale.insert(stale.end(), reply.begin(), reply.end());
             ASSERT_TRUE(line.Inject(stale));
         },
         1, 7},
        // Only the last attempt is answered: a retry repeats the request, so the reply to an
        // earlier attempt that a starved slave sends late, after the next attempt's echo wait
        // has passed with nothing, is an answer to it (as from a line without echo).
        {"an echo that is not the request's on every attempt",
         [](devsim::FaultLine&, CcTalkSlave& slave) {
             slave.SetEcho(Echo::Corrupted);
             std::vector<Reply> replies(kRetries - 1, Reply::Silence());
             replies.push_back(Reply::Ack({7}));
             slave.Script(248, replies);
         },
         0, kUnset},
        {"a reply from another slave first",
         [](devsim::FaultLine&, CcTalkSlave& slave) {
             slave.Script(248, {Reply::Ack({9}).From(3), Reply::Ack({7})});
         },
         1, 7},
        {"replies from another slave only",
         [](devsim::FaultLine&, CcTalkSlave& slave) {
             slave.Script(
                 248, {Reply::Ack({9}).From(3), Reply::Ack({9}).From(3), Reply::Ack({9}).From(3)});
         },
         0, kUnset},
    };
    for (const StrangerRow& row : rows) {
        slave_->SetEcho(Echo::Full);
        slave_->SetHandler(248, [](CcTalkSlave&, const Request&) { return Reply::Ack({7}); });
        row.arrange(*line_, *slave_);
        std::uint8_t status = kUnset;
        EXPECT_EQ(row.result, CCT_RequestStatus(session_, &status)) << row.what;
        EXPECT_EQ(row.status, status) << row.what;
    }
    // The line is clean again: the next command gets its own answer at once.
    slave_->SetEcho(Echo::Full);
    slave_->ClearRequests();
    std::uint8_t status = kUnset;
    EXPECT_EQ(1, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(7, status);
    EXPECT_EQ(1u, slave_->RequestCount(248));
}

// A cable pulled out and put back: the session goes on as it was, without being started again.
TEST_F(LineFaults, SessionGoesOnAfterTheAdapterIsPluggedInAgain) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    ASSERT_EQ(1, CCT_SimplePoll(session_));
    ASSERT_TRUE(line_->Unplug());
    EXPECT_EQ(0, CCT_SimplePoll(session_));
    ASSERT_TRUE(line_->Replug());
    slave_->ClearRequests();
    std::uint8_t status = kUnset;
    EXPECT_EQ(1, CCT_RequestStatus(session_, &status));
    EXPECT_EQ(1u, slave_->RequestCount(248));
}

} // namespace
} // namespace serilon_test
