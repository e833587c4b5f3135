// Semaphores, events and clocks. Only lower bounds of waits are asserted: a loaded machine
// may wake a waiter late, never early.
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::CEvent;
using platform::CSemaphore;
using platform::MicroCount;
using platform::TickCount;

namespace {

// Every timed wait and sleep below uses this limit, and each asserts only that at least this much
// time passed.
constexpr std::uint32_t kWaitMs = 60;

// Integer division rounds down, so a wait of 59.9 ms reads as 59 and fails a 60 ms bound instead
// of passing it.
std::uint64_t ElapsedMs(std::uint64_t startUs) {
    return (MicroCount() - startUs) / 1000;
}

TEST(SemaphoreTest, TimedWaitEndsNoEarlierThanItsLimit) {
    CSemaphore sem(0, 1);
    // With a count of zero, a zero wait returns false at once instead of blocking.
    EXPECT_FALSE(sem.Wait(0));
    const std::uint64_t start = MicroCount();
    EXPECT_FALSE(sem.Wait(kWaitMs));
    EXPECT_GE(ElapsedMs(start), kWaitMs);
}

TEST(SemaphoreTest, CountsUpToItsMaximumOnly) {
    CSemaphore binary(1, 1);
    binary.Post(); // already at its maximum: ignored
    EXPECT_TRUE(binary.Wait(0));
    EXPECT_FALSE(binary.Wait(0));

    CSemaphore counting(0, 3);
    for (int i = 0; i < 5; ++i) {
        counting.Post();
    }
    int taken = 0;
    while (counting.Wait(0)) {
        ++taken;
    }
    EXPECT_EQ(taken, 3);

    CSemaphore clamped(7, 2); // an initial count above the maximum is cut to it
    EXPECT_TRUE(clamped.Wait(0));
    EXPECT_TRUE(clamped.Wait(0));
    EXPECT_FALSE(clamped.Wait(0));
}

TEST(SemaphoreTest, PostWakesAWaiterOnAnotherThread) {
    CSemaphore sem(0, 1);
    std::atomic<bool> got{false};
    // The waiter may block before or after Post runs; either way the one count reaches it, and the
    // final zero wait shows that it was consumed.
    std::thread waiter([&] { got = sem.Wait(platform::kInfinite); });
    sem.Post();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_FALSE(sem.Wait(0));
}

TEST(EventTest, TimedWaitEndsNoEarlierThanItsLimit) {
    for (const bool manual : {false, true}) {
        CEvent ev(manual, false);
        const std::uint64_t start = MicroCount();
        EXPECT_FALSE(ev.Wait(kWaitMs));
        EXPECT_GE(ElapsedMs(start), kWaitMs);
    }
}

// Three threads block on an unset event, and a single Set must release all of them.
TEST(EventTest, ManualResetReleasesEveryWaiterAndStaysSet) {
    CEvent ev(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] { released += ev.Wait(platform::kInfinite) ? 1 : 0; });
    }
    ev.Set();
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(ev.IsSet());
    EXPECT_TRUE(ev.Wait(0));
    ev.Reset();
    EXPECT_FALSE(ev.Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWaitPerSet) {
    CEvent ev(false, true);
    EXPECT_TRUE(ev.IsSet());
    EXPECT_TRUE(ev.Wait(0));
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.Wait(0));

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        // Two waiters with 2000 ms limits share three Sets.
        waiters.emplace_back([&] { released += ev.Wait(2000) ? 1 : 0; });
    }
    ev.Set();
    ev.Set(); // may coalesce with the first if no waiter has taken it yet
    // Once one waiter is through, the third Set is left for the other, even if the first two Sets
    // merged into one.
    while (released < 1) {
        std::this_thread::yield();
    }
    ev.Set();
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released, 2);
}

TEST(ClockTest, TicksFollowSleeps) {
    const std::uint32_t t0 = TickCount();
    const std::uint64_t u0 = MicroCount();
    platform::Sleep(kWaitMs);
    // Unsigned subtraction is how callers measure across the 32-bit wrap.
    EXPECT_GE(static_cast<std::uint32_t>(TickCount() - t0), kWaitMs);
    EXPECT_GE(MicroCount() - u0, kWaitMs * 1000u);
}

TEST(CriticalSectionTest, IsReentrant) {
    platform::CCriticalSection cs;
    cs.Lock();
    // The owning thread takes the lock a second time, so it needs a second Unlock to release it
    // fully.
    EXPECT_TRUE(cs.TryLock());
    cs.Unlock();
    // Starting at true means a false result can only come from TryLock, which returns rather than
    // blocks, so the join cannot hang.
    std::atomic<bool> otherGot{true};
    std::thread other([&] { otherGot = cs.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGot);
    cs.Unlock();
}

} // namespace
