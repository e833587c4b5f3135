#include "uikit/test/ui_heartbeat.h"

#include <algorithm>

namespace uikit::test {

UiHeartbeat::UiHeartbeat() {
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

UiHeartbeat::~UiHeartbeat() {
    {
        std::lock_guard hold(controlLock_);
        done_ = true;
    }
    stop_.notify_all();
    control_.join();
}

std::chrono::milliseconds UiHeartbeat::Longest() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
}

std::chrono::milliseconds UiHeartbeat::SchedulerDelay() {
    std::lock_guard hold(controlLock_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(controlLongest_) -
           std::chrono::milliseconds(10);
}

} // namespace uikit::test
