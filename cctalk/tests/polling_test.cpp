// Background polling: what it acquires, the getters, and the thread's life beside other
// callers and the session's end.
#include "serilon_fixture.h"

#include <atomic>
#include <filesystem>
#include <future>

namespace serilon_test {
namespace {

using Polling = SerilonSession;

struct Counters {
    std::uint32_t reject = kUnset32, fraud = kUnset32, accept = kUnset32, insertion = kUnset32;
};

int GetCounters(std::uint8_t session, Counters& c) {
    return CCT_GetAcquiredCounters(session, &c.reject, &c.fraud, &c.accept, &c.insertion);
}

// The getters hand over what is stored, zeros before any cycle, and never touch the line.
TEST_F(Polling, GettersWorkWithoutPollingAndSendNothing) {
    std::uint8_t credit[11];
    std::fill(std::begin(credit), std::end(credit), kUnset);
    Counters c;
    EXPECT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
    EXPECT_EQ(1, GetCounters(session_, c));
    EXPECT_EQ(Bytes(11, 0), Bytes(credit, credit + 11));
    EXPECT_EQ(0u, c.reject);
    EXPECT_EQ(0u, c.fraud);
    EXPECT_EQ(0u, c.accept);
    EXPECT_EQ(0u, c.insertion);
    EXPECT_EQ(0, CCT_GetAcquiredCreditBuffer(session_, nullptr));
    EXPECT_EQ(0, CCT_GetAcquiredCounters(session_, &c.reject, nullptr, &c.accept, &c.insertion));
    EXPECT_EQ(0, CCT_GetAcquiredCreditBuffer(7, credit)); // a free slot
    EXPECT_TRUE(Slave().Requests().empty());
}

TEST_F(Polling, GettersKeepTheValuesAfterPollingStopped) {
    {
        std::lock_guard lock(Slave().Mutex());
        Slave().Model().AcceptCoin(2, 1);
        Slave().Model().acceptCounter = 12;
    }
    ASSERT_EQ(1, CCT_StartPolling(session_, 20));
    ASSERT_TRUE(WaitForRequests(229, 2)); // one whole cycle lies before the second
    ASSERT_EQ(1, CCT_StopPolling(session_));
    Counters c;
    std::uint8_t credit[11] = {};
    ASSERT_EQ(1, GetCounters(session_, c));
    ASSERT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
    EXPECT_EQ(12u, c.accept);
    EXPECT_EQ(2, credit[1]);
}

// While another caller holds the session lock past 5000 ms, the getters give up untouched.
TEST_F(Polling, GettersGiveUpWhenTheLockStaysTaken) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(23, {Reply::Ack().After(7000)});
    auto erase = std::async(std::launch::async, [&] { return CCT_CustomEraseEEPROM(session_); });
    ASSERT_TRUE(WaitForRequests(23, 1));
    Counters c;
    std::uint8_t credit[11];
    std::fill(std::begin(credit), std::end(credit), kUnset);
    EXPECT_EQ(0, GetCounters(session_, c));
    EXPECT_EQ(kUnset32, c.reject);
    EXPECT_EQ(1, erase.get());
    EXPECT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
}

TEST_F(Polling, CycleReadsCreditAndCountersInOrder) {
    {
        std::lock_guard lock(Slave().Mutex());
        auto& m = Slave().Model();
        m.AcceptCoin(3, 1);
        m.rejectCounter = 1;
        m.fraudCounter = 2;
        m.acceptCounter = 10000; // 16, 39, 0 on the wire
        m.insertionCounter = 0x030201;
    }
    ASSERT_EQ(1, CCT_StartPolling(session_, 200));
    ASSERT_TRUE(WaitForRequests(229, 2)); // one whole cycle lies before the second
    ASSERT_EQ(1, CCT_StopPolling(session_));

    // A loaded host may retry a request; a retry repeats its header and is no new step.
    std::vector<std::uint8_t> headers;
    for (const auto& r : Slave().Requests()) {
        if (headers.empty() || headers.back() != r.header) {
            headers.push_back(r.header);
        }
    }
    ASSERT_GE(headers.size(), 5u);
    EXPECT_EQ((std::vector<std::uint8_t>{229, 194, 193, 225, 226}),
              std::vector<std::uint8_t>(headers.begin(), headers.begin() + 5));

    Counters c;
    ASSERT_EQ(1, GetCounters(session_, c));
    EXPECT_EQ(1u, c.reject);
    EXPECT_EQ(2u, c.fraud);
    EXPECT_EQ(10000u, c.accept);
    EXPECT_EQ(0x030201u, c.insertion);
    std::uint8_t credit[11] = {};
    ASSERT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
    EXPECT_EQ((Bytes{1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes(credit, credit + 11));
}

TEST_F(Polling, ValuesFollowTheSlaveAndSurviveFailedReads) {
    ASSERT_EQ(1, CCT_StartPolling(session_, 20));
    ASSERT_TRUE(WaitForRequests(226, 1));
    {
        std::lock_guard lock(Slave().Mutex());
        Slave().Model().acceptCounter = 77;
        Slave().Model().AcceptCoin(5, 2);
        // From now on only the buffered credit is answered; the counters are refused.
        for (std::uint8_t h : {194, 193, 225, 226}) {
            Slave().SetHandler(h, [](CcTalkSlave&, const Request&) { return Reply::Nak(); });
        }
    }
    Slave().ClearRequests();
    ASSERT_TRUE(WaitForRequests(229, 2));
    ASSERT_EQ(1, CCT_StopPolling(session_));
    Counters c;
    ASSERT_EQ(1, GetCounters(session_, c));
    EXPECT_EQ(0u, c.accept); // the value of the last successful read
    std::uint8_t credit[11] = {};
    ASSERT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
    EXPECT_EQ(1, credit[0]);
    EXPECT_EQ(5, credit[1]);
}

// A slave without a fraud counter refuses header 193; the other three are still reported,
// the refused one as 0.
TEST_F(Polling, RefusedCounterLeavesTheOtherThreeReadable) {
    {
        std::lock_guard lock(Slave().Mutex());
        auto& m = Slave().Model();
        m.rejectCounter = 4;
        m.fraudCounter = 99;
        m.acceptCounter = 300;
        m.insertionCounter = 304;
        Slave().SetHandler(193, [](CcTalkSlave&, const Request&) { return Reply::Nak(); });
    }
    ASSERT_EQ(1, CCT_StartPolling(session_, 20));
    ASSERT_TRUE(WaitForRequests(229, 2)); // one whole cycle lies before the second
    ASSERT_EQ(1, CCT_StopPolling(session_));
    Counters c;
    ASSERT_EQ(1, GetCounters(session_, c));
    EXPECT_EQ(4u, c.reject);
    EXPECT_EQ(0u, c.fraud);
    EXPECT_EQ(300u, c.accept);
    EXPECT_EQ(304u, c.insertion);
}

TEST_F(Polling, CreditReplyTooShortLeavesTheCreditAsItWas) {
    Slave().SetHandler(229, [](CcTalkSlave&, const Request&) { return Reply::Ack({1, 2}); });
    ASSERT_EQ(1, CCT_StartPolling(session_, 20));
    ASSERT_TRUE(WaitForRequests(226, 2));
    ASSERT_EQ(1, CCT_StopPolling(session_));
    std::uint8_t credit[11];
    std::fill(std::begin(credit), std::end(credit), kUnset);
    EXPECT_EQ(1, CCT_GetAcquiredCreditBuffer(session_, credit));
    EXPECT_EQ(Bytes(11, 0), Bytes(credit, credit + 11));
}

TEST_F(Polling, SecondStartOnlyChangesTheInterval) {
    ASSERT_EQ(1, CCT_StartPolling(session_, 60000));
    ASSERT_TRUE(WaitForRequests(226, 1));
    EXPECT_EQ(0, CCT_StartPolling(session_, 60000));
    EXPECT_EQ(1u, Slave().RequestCount(229));
}

std::size_t ThreadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

// Waits (bounded) until the process has `count` threads.
bool WaitForThreads(std::size_t count) {
    for (int i = 0; i < 2000 && ThreadCount() != count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ThreadCount() == count;
}

TEST_F(Polling, StopThenStartLeavesOnePoller) {
    const std::size_t before = ThreadCount();
    ASSERT_EQ(1, CCT_StartPolling(session_, 60000));
    ASSERT_TRUE(WaitForRequests(226, 1));
    EXPECT_EQ(before + 1, ThreadCount());
    // Toggle while the thread sits in its long pause and while it polls.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(1, CCT_StopPolling(session_));
        if (i % 4 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(1, CCT_StartPolling(session_, i % 2 == 0 ? 60000 : 1));
        EXPECT_EQ(0, CCT_StartPolling(session_, 60000));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(before + 1, ThreadCount());
    // Stopped, the one poller leaves.
    ASSERT_EQ(1, CCT_StopPolling(session_));
    EXPECT_TRUE(WaitForThreads(before));
}

TEST_F(Polling, CommandsAndPollingShareTheSession) {
    ASSERT_EQ(1, CCT_StartPolling(session_, 0));
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                std::uint8_t status = 0;
                if (CCT_RequestStatus(session_, &status) != 1) {
                    ++failures;
                }
            }
        });
    }
    for (auto& c : callers) {
        c.join();
    }
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(90u, Slave().RequestCount(248));
}

TEST_F(Polling, EndingTheSessionStopsThePollerUnderLoad) {
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(1, CCT_StartPolling(session_, round % 3));
        std::thread caller([&] {
            std::uint8_t b[16];
            std::uint32_t n = 0;
            for (int i = 0; i < 5; ++i) {
                CCT_RequestProductCode(session_, b, &n);
            }
        });
        if (round % 2 == 0) {
            CCT_StopPolling(session_);
            CCT_StartPolling(session_, 1);
        }
        caller.join();
        ASSERT_EQ(1, CCT_EndSession(session_));
        ASSERT_EQ(1, CCT_StartSession(kPortIndex, 0, kRetries, &session_, kSlaveAddress));
    }
}

TEST_F(Polling, EndingTheSessionDoesNotWaitForAWholeSilentCycle) {
    // Against a silent slave one cycle holds the lock for five transactions of three
    // attempts; ending the session stops it after the attempt in progress.
    for (std::uint8_t h : {229, 194, 193, 225, 226}) {
        Slave().SetHandler(h, {});
    }
    ASSERT_EQ(1, CCT_StartPolling(session_, 500));
    ASSERT_TRUE(WaitForRequests(229, 1));
    EXPECT_EQ(1, CCT_EndSession(session_));
    session_ = 0xFF;
    // A whole cycle would have sent fifteen requests.
    EXPECT_LE(Slave().Requests().size(), 2u);
}

} // namespace
} // namespace serilon_test
