// The workers behind a device window: the poll worker runs cycles until it is stopped and a
// stop wakes it from its rest; the command worker runs one command at a time; the bus token
// is held by one side at a time.
#include "pluginsupport/BusToken.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A flag one thread sets and another waits for.
class Signal {
public:
    void Set() {
        {
            std::lock_guard hold(lock_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return set_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

TEST(PollWorker, RunsCyclesUntilStoppedAndAStopEndsItsRest) {
    std::atomic<int> cycles{0};
    Signal firstCycle;
    // A rest of an hour: Stop can only return if it wakes the worker.
    pluginsupport::CPollWorker worker([&] {
        if (++cycles == 1) {
            firstCycle.Set();
        }
        return std::chrono::milliseconds(std::chrono::hours(1));
    });
    EXPECT_FALSE(worker.IsRunning());
    worker.Start();
    firstCycle.Wait();
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(cycles, 1);
    worker.Stop(); // harmless when none runs
}

TEST(PollWorker, RestartsAfterAStop) {
    std::atomic<int> cycles{0};
    Signal first;
    Signal second;
    pluginsupport::CPollWorker worker([&] {
        const int n = ++cycles;
        (n == 1 ? first : second).Set();
        return std::chrono::milliseconds(std::chrono::hours(1));
    });
    worker.Start();
    first.Wait();
    worker.Stop();
    worker.Start();
    second.Wait();
    worker.Stop();
    EXPECT_GE(cycles, 2);
}

TEST(CommandWorker, RunsOneCommandAtATime) {
    pluginsupport::CCommandWorker commands;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Signal started;
    ASSERT_TRUE(commands.Run([&] {
        started.Set();
        released.wait();
    }));
    started.Wait();
    EXPECT_TRUE(commands.Busy());
    EXPECT_FALSE(commands.Run([] {})) << "a second command while the first runs";
    release.set_value();
    commands.Join();
    EXPECT_FALSE(commands.Busy());
    std::atomic<bool> ran{false};
    ASSERT_TRUE(commands.Run([&] { ran = true; }));
    commands.Join();
    EXPECT_TRUE(ran);
}

TEST(CommandWorker, CommandsInARowShareOneThreadAndJoinFreesWhatTheyCaptured) {
    pluginsupport::CCommandWorker commands;
    // A thread id may be reused by the next thread once the last has been joined; a count kept
    // by the thread itself is not.
    static thread_local int commandsOnThisThread = 0;
    constexpr int kCommands = 5;
    for (int i = 1; i <= kCommands; ++i) {
        auto captured = std::make_shared<int>(i);
        int seen = 0;
        bool onTestThread = true;
        ASSERT_TRUE(commands.Run([&seen, &onTestThread, captured] {
            seen = ++commandsOnThisThread;
            onTestThread = false;
        }));
        commands.Join();
        EXPECT_FALSE(onTestThread);
        EXPECT_EQ(seen, i) << "every command runs on the worker's one thread";
        EXPECT_EQ(captured.use_count(), 1) << "the command and its captures are gone after Join";
    }
    EXPECT_EQ(commandsOnThisThread, 0);
}

TEST(CommandWorker, EveryJoinerReturnsOnceTheCommandHasReturned) {
    pluginsupport::CCommandWorker commands;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};
    Signal started;
    ASSERT_TRUE(commands.Run([&] {
        started.Set();
        released.wait();
        returned = true;
    }));
    started.Wait();
    Signal firstWaiting;
    Signal secondWaiting;
    auto joiner = [&commands, &returned](Signal& waiting) {
        waiting.Set();
        commands.Join();
        return returned.load();
    };
    auto first = std::async(std::launch::async, joiner, std::ref(firstWaiting));
    auto second = std::async(std::launch::async, joiner, std::ref(secondWaiting));
    firstWaiting.Wait();
    secondWaiting.Wait();
    release.set_value();
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_FALSE(commands.Busy());
}

TEST(CommandWorker, JoinFromTheCommandItselfReturns) {
    pluginsupport::CCommandWorker commands;
    std::atomic<bool> joined{false};
    ASSERT_TRUE(commands.Run([&] {
        commands.Join();
        joined = true;
    }));
    commands.Join();
    EXPECT_TRUE(joined);
}

TEST(CommandWorker, DestroyingTheWorkerWaitsForTheRunningCommand) {
    auto commands = std::make_unique<pluginsupport::CCommandWorker>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};
    Signal started;
    ASSERT_TRUE(commands->Run([&] {
        started.Set();
        released.wait();
        returned = true;
    }));
    started.Wait();
    Signal destroying;
    auto destroyed = std::async(std::launch::async, [&] {
        destroying.Set();
        commands.reset();
        return returned.load();
    });
    destroying.Wait();
    release.set_value();
    EXPECT_TRUE(destroyed.get()) << "the destructor returned before the command had";
}

TEST(CommandWorker, AWorkerNeverRunIsDestroyedAtOnce) {
    pluginsupport::CCommandWorker commands;
    EXPECT_FALSE(commands.Busy());
    commands.Join();
}

TEST(BusToken, OneHolderAtATime) {
    pluginsupport::CBusToken token;
    EXPECT_TRUE(token.TryTake());
    EXPECT_FALSE(token.TryTake());
    EXPECT_FALSE(token.IsFree());
    auto waiter = std::async(std::launch::async, [&] { return token.TakeWithin(1h); });
    token.Release();
    EXPECT_TRUE(waiter.get()) << "a waiter gets the token once it is given back";
    EXPECT_FALSE(token.IsFree());
    token.Release();
    EXPECT_TRUE(token.IsFree());
}

// A token handed from one thread to another travels as a hold: whatever drops the hold (a
// closure dropped on its way, a window gone) gives the token back, and only the take it stands
// for.
TEST(BusToken, AHoldGivesTheTokenBackWhenItGoesWithoutHavingBeenGivenBack) {
    pluginsupport::CBusToken token;
    {
        pluginsupport::CBusToken::CHold hold = token.TryHold();
        ASSERT_TRUE(hold);
        EXPECT_FALSE(token.TryHold()) << "taken by the hold";
        // A closure copied on its way to another thread: the copies share the one take.
        std::function<void()> closure = [hold] { static_cast<void>(hold); };
        std::function<void()> copy = closure;
        closure = nullptr;
        EXPECT_FALSE(token.IsFree()) << "a copy of the hold still travels";
        std::thread([dropped = std::move(copy)] {}).join(); // dropped on another thread
        EXPECT_FALSE(token.IsFree()) << "the hold itself is still here";
    }
    EXPECT_TRUE(token.IsFree()) << "the last hold went: the token is back";

    // Given back by one copy, and taken again since: the old take's last copy leaves the new
    // holder's token alone.
    auto stale = std::make_unique<pluginsupport::CBusToken::CHold>(token.TryHold());
    pluginsupport::CBusToken::CHold same = *stale;
    same.Release();
    EXPECT_FALSE(*stale);
    EXPECT_TRUE(token.TryTake());
    stale.reset();
    EXPECT_FALSE(token.IsFree()) << "a stale hold gave back a take not its own";
    token.Release();
}

TEST(BusToken, AHoldMayOutliveItsToken) {
    pluginsupport::CBusToken::CHold hold;
    {
        pluginsupport::CBusToken token;
        hold = token.TryHold();
        ASSERT_TRUE(hold);
    }
    hold.Release(); // the token has gone: nothing to give back, nothing freed read (ASan)
    EXPECT_FALSE(hold);
}

} // namespace
