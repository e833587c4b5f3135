// The heartbeat that window tests use to show the user-interface thread never waits: a thread
// blocked in a wait is counted, a thread that computes or waits for a processor is not, so the
// verdict holds however loaded the machine is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "uikit/test/application.h"
#include "uikit/test/ui_heartbeat.h"

namespace uikit {
namespace {

using namespace std::chrono_literals;

// What the user-interface thread does for 300 ms, while the heartbeat runs.
void BlockedInAWait() {
    std::mutex m;
    std::condition_variable never;
    std::unique_lock hold(m);
    never.wait_for(hold, 300ms, [] { return false; });
}

void Computing() {
    const auto end = std::chrono::steady_clock::now() + 300ms;
    volatile unsigned spin = 0;
    while (std::chrono::steady_clock::now() < end) {
        spin = spin + 1;
    }
}

// What Qt's raster engine does with a large fill: the work is split over Qt's own thread pool
// and the thread waits for the pieces. It paints; on a loaded machine the pool's threads wait
// for a processor like the thread itself would.
void ComputingOnQtsThreadPool() {
    QSemaphore done;
    QThreadPool::globalInstance()->start([&done] {
        Computing();
        done.release();
    });
    done.acquire();
}

// A thread of the program's own that computes: waiting for it is a wait, whatever it does.
void WaitingForAThreadOfItsOwn() {
    std::thread worker(Computing);
    worker.join();
}

TEST(UiHeartbeat, CountsTheTimeTheThreadWaitsAndNotTheTimeItComputes) {
    // Without the kernel's per-thread figures the heartbeat falls back to wall time, which
    // cannot tell the two apart.
    if (!std::ifstream("/proc/thread-self/schedstat")) {
        GTEST_SKIP() << "this kernel gives no per-thread scheduling figures";
    }
    test::EnsureApplication();
    const struct {
        const char* name;
        std::function<void()> work;
        bool waits;
    } cases[] = {{"blocked in a wait", BlockedInAWait, true},
                 {"computing", Computing, false},
                 {"computing on Qt's thread pool", ComputingOnQtsThreadPool, false},
                 {"waiting for a thread of its own", WaitingForAThreadOfItsOwn, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiHeartbeat heartbeat;
        QApplication::processEvents();
        c.work();
        QApplication::processEvents();
        if (c.waits) {
            EXPECT_GE(heartbeat.LongestWait(), 250ms);
        } else {
            EXPECT_LT(heartbeat.LongestWait(), 100ms);
        }
    }
}

} // namespace
} // namespace uikit
