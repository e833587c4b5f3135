#include "uikit/test/ui_heartbeat.h"

#include <algorithm>
#include <fstream>

namespace uikit::test {

UiHeartbeat::UiHeartbeat() {
    last_ = std::chrono::steady_clock::now();
    lastTimes_ = ReadThreadTimes();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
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

std::optional<UiHeartbeat::ThreadTimes> UiHeartbeat::ReadThreadTimes() {
    // Nanoseconds on a processor, nanoseconds ready to run but waiting for one, time slices.
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0;
    long long queued = 0;
    if (!(in >> running >> queued)) {
        return std::nullopt;
    }
    return ThreadTimes{std::chrono::steady_clock::now(), std::chrono::nanoseconds(running),
                       std::chrono::nanoseconds(queued)};
}

void UiHeartbeat::Beat() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    const std::optional<ThreadTimes> times = ReadThreadTimes();
    if (times && lastTimes_) {
        const auto blocked = (times->at - lastTimes_->at) - (times->running - lastTimes_->running) -
                             (times->queued - lastTimes_->queued);
        longestWait_ = std::max(longestWait_, std::chrono::nanoseconds(blocked));
    }
    lastTimes_ = times;
}

std::chrono::milliseconds UiHeartbeat::Longest() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
}

std::chrono::milliseconds UiHeartbeat::SchedulerDelay() {
    std::lock_guard hold(controlLock_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(controlLongest_) -
           std::chrono::milliseconds(10);
}

std::chrono::milliseconds UiHeartbeat::LongestWait() {
    if (!lastTimes_) {
        return std::max(Longest() - SchedulerDelay(), std::chrono::milliseconds(0));
    }
    Beat(); // the gap since the last run of the timer counts too
    return std::chrono::duration_cast<std::chrono::milliseconds>(longestWait_);
}

} // namespace uikit::test
