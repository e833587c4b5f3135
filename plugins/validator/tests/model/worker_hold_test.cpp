// The workers' holds on the device lock: a worker retired and its successor never hold the
// lock at once, the successor waits for the exchange of the worker it replaces, and a worker
// once stopped is not let in again, wherever it was when it was stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "model/DeviceLock.h"
#include "model/WorkerHold.h"

namespace qv4hd {
namespace {

TEST(WorkerHold, ASuccessorWaitsForTheWorkerItReplaces) {
    // Where the retired worker was when it was stopped.
    enum class Where { Holding, Waiting, Resting };
    for (const Where where : {Where::Holding, Where::Waiting, Where::Resting}) {
        SCOPED_TRACE(int(where));
        CDeviceLock lock;
        int command = 0;
        CWorkerHold first(lock);
        std::atomic<bool> firstHolding{false};
        std::atomic<bool> firstLetIn{false};
        std::thread firstThread;
        if (where == Where::Holding) {
            ASSERT_TRUE(first.Lock());
            firstHolding = true;
        } else if (where == Where::Waiting) {
            ASSERT_TRUE(lock.Lock(&command)); // a command of the window holds it
            firstThread = std::thread([&] { firstLetIn = first.Lock(); });
        }
        first.Stop(); // retired; its thread may still be anywhere

        CWorkerHold second(lock);
        EXPECT_NE(first.Holder(), second.Holder());
        std::atomic<bool> secondIn{false};
        std::atomic<bool> overlapped{false};
        std::thread secondThread([&] {
            ASSERT_TRUE(second.Lock());
            overlapped = firstHolding.load() || firstLetIn.load();
            secondIn = true;
            second.Unlock();
        });
        if (where == Where::Holding) {
            firstHolding = false; // its exchange is over
            first.Unlock();
        } else if (where == Where::Waiting) {
            lock.Unlock(&command);
            firstThread.join();
            EXPECT_FALSE(firstLetIn) << "stopped while it waited";
        }
        secondThread.join();
        EXPECT_TRUE(secondIn);
        EXPECT_FALSE(overlapped);
        EXPECT_FALSE(first.Lock()) << "stopped before it asked again";
        EXPECT_TRUE(lock.IsFree());
    }
}

// Workers replaced one after the other while each polls without pause: at no time do two
// of them hold the lock.
TEST(WorkerHold, WorkersReplacedWhilePollingNeverHoldTogether) {
    CDeviceLock lock;
    std::atomic<int> holding{0};
    std::atomic<int> most{0};
    std::atomic<int> exchanges{0};
    struct Worker {
        std::shared_ptr<CWorkerHold> hold;
        std::thread thread;
    };
    std::vector<Worker> retired;
    auto start = [&] {
        auto hold = std::make_shared<CWorkerHold>(lock);
        std::thread thread([&, hold] {
            while (hold->Lock()) {
                const int now = ++holding;
                int seen = most;
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                ++exchanges;
                std::this_thread::yield(); // the exchange
                --holding;
                hold->Unlock();
            }
        });
        return Worker{hold, std::move(thread)};
    };
    Worker current = start();
    for (int i = 0; i < 50; ++i) {
        const int before = exchanges;
        while (exchanges == before) {
            std::this_thread::yield(); // the current worker has had an exchange
        }
        current.hold->Stop();
        retired.push_back(std::move(current));
        current = start();
    }
    current.hold->Stop();
    retired.push_back(std::move(current));
    for (Worker& w : retired) {
        w.thread.join();
    }
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(lock.IsFree());
}

} // namespace
} // namespace qv4hd
