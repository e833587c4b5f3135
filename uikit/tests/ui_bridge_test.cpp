// Worker-to-window bridge: closures run on the window's thread, never after the window is gone.
#include <atomic>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/test/application.h"
#include "uikit/ui_bridge.h"

namespace uikit {
namespace {

class UiBridgeTest : public ::testing::Test {
protected:
    test::ApplicationScope app;
};

TEST_F(UiBridgeTest, WorkerClosureRunsOnTheWindowsThread) {
    QWidget window;
    const CUiBridge bridge(&window);
    std::atomic<bool> ran{false};
    QThread* ranOn = nullptr;
    std::thread worker([bridge, &ran, &ranOn] {
        bridge.Post([&ran, &ranOn] {
            ranOn = QThread::currentThread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_FALSE(ran); // queued, not run by the worker
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    EXPECT_EQ(ranOn, window.thread());
}

TEST_F(UiBridgeTest, NothingRunsOnceTheWindowIsDestroyed) {
    auto window = std::make_unique<QWidget>();
    const CUiBridge bridge(window.get());
    std::atomic<int> runs{0};
    bridge.Post([&runs] { ++runs; }); // queued while the window lives
    window.reset();
    EXPECT_FALSE(bridge.IsAttached());
    std::thread worker([bridge, &runs] { bridge.Post([&runs] { ++runs; }); });
    worker.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
}

TEST_F(UiBridgeTest, DetachDropsQueuedAndLaterClosures) {
    QWidget window;
    const CUiBridge bridge(&window);
    int runs = 0;
    bridge.Post([&runs] { ++runs; });
    bridge.Detach();
    bridge.Post([&runs] { ++runs; });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(CUiBridge().IsAttached());
    CUiBridge().Post([&runs] { ++runs; }); // linked to nothing: dropped
}

TEST_F(UiBridgeTest, WorkerPostingWhileTheWindowGoesDoesNotTouchIt) {
    // A worker keeps posting while the window is destroyed under it; the sanitizers watch for a
    // closure or a post reaching the freed window.
    auto window = std::make_unique<QWidget>();
    auto alive = std::make_shared<std::atomic<bool>>(true);
    const CUiBridge bridge(window.get());
    std::atomic<bool> stop{false};
    std::atomic<int> afterDeath{0};
    // Posts not yet run or dropped. The worker keeps a bounded number under way, as a poll
    // cycle does: an unbounded flood outruns the window's thread on a loaded machine, and the
    // processEvents calls below would then never end.
    std::atomic<int> underWay{0};
    QWidget* raw = window.get();
    std::thread worker([bridge, alive, raw, &stop, &afterDeath, &underWay] {
        while (!stop) {
            if (underWay >= 1000) {
                std::this_thread::yield();
                continue;
            }
            ++underWay;
            // Counted off when the closure is destroyed, whether it ran or was dropped.
            std::shared_ptr<void> token(nullptr, [&underWay](void*) { --underWay; });
            bridge.Post([alive, raw, &afterDeath, token] {
                if (!*alive)
                    ++afterDeath;
                else
                    raw->setWindowTitle("poll");
            });
        }
    });
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    *alive = false;
    window.reset();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    stop = true;
    worker.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(afterDeath, 0);
}

} // namespace
} // namespace uikit
