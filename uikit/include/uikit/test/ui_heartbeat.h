// A probe of the user-interface thread for window tests: how long it went without running its
// events while the probe lived, against a thread of its own that only waits.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QObject>
#include <QTimer>

namespace uikit::test {

// The longest the user-interface thread went without running a 10 ms timer while it lived,
// and, for comparison, the longest a thread of its own that only ever waits 10 ms went without
// running: on a loaded machine both see the scheduler's delays, while only a user-interface
// thread that waits for something (the wire, a lock) sees more.
class UiHeartbeat {
public:
    UiHeartbeat() {
        last_ = std::chrono::steady_clock::now();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        timer_.start(10);
        control_ = std::thread([this] {
            auto last = std::chrono::steady_clock::now();
            std::unique_lock hold(controlLock_);
            while (!stop_.wait_for(hold, std::chrono::milliseconds(10), [this] { return done_; })) {
                const auto now = std::chrono::steady_clock::now();
                controlLongest_ = std::max(controlLongest_, now - last);
                last = now;
            }
        });
    }
    ~UiHeartbeat() {
        {
            std::lock_guard hold(controlLock_);
            done_ = true;
        }
        stop_.notify_all();
        control_.join();
    }
    std::chrono::milliseconds Longest() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
    }
    // The scheduler's own delay: what any thread waiting 10 ms saw at the worst.
    std::chrono::milliseconds SchedulerDelay() {
        std::lock_guard hold(controlLock_);
        return std::chrono::duration_cast<std::chrono::milliseconds>(controlLongest_) -
               std::chrono::milliseconds(10);
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
    std::mutex controlLock_;
    std::condition_variable stop_;
    bool done_ = false;
    std::chrono::steady_clock::duration controlLongest_{};
    std::thread control_;
};

} // namespace uikit::test
