#include "uikit/test/ui_heartbeat.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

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

namespace {

// The name Qt gives the threads of its thread pools, as the kernel keeps it.
constexpr std::string_view kPoolThreadName = "Thread (pooled)";

// Nanoseconds on a processor and nanoseconds ready to run but waiting for one, from a
// schedstat file (a third figure, the time slices, is not needed).
std::optional<std::pair<long long, long long>> ReadSchedStat(const std::string& path) {
    std::ifstream in(path);
    long long running = 0;
    long long queued = 0;
    if (!(in >> running >> queued)) {
        return std::nullopt;
    }
    return std::pair{running, queued};
}

// Running plus queued time of each of this process's threads that Qt's thread pool runs.
std::map<long, std::chrono::nanoseconds> ReadPoolBusy() {
    std::map<long, std::chrono::nanoseconds> busy;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        if (!std::getline(commFile, comm) || comm != kPoolThreadName) {
            continue;
        }
        if (const auto times = ReadSchedStat(task.path() / "schedstat")) {
            const long tid = std::strtol(task.path().filename().c_str(), nullptr, 10);
            busy[tid] = std::chrono::nanoseconds(times->first + times->second);
        }
    }
    return busy;
}

} // namespace

std::optional<UiHeartbeat::ThreadTimes> UiHeartbeat::ReadThreadTimes() {
    const auto own = ReadSchedStat("/proc/thread-self/schedstat");
    if (!own) {
        return std::nullopt;
    }
    return ThreadTimes{std::chrono::steady_clock::now(), std::chrono::nanoseconds(own->first),
                       std::chrono::nanoseconds(own->second), ReadPoolBusy()};
}

void UiHeartbeat::Beat() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    const std::optional<ThreadTimes> times = ReadThreadTimes();
    if (times && lastTimes_) {
        std::chrono::nanoseconds painting{};
        for (const auto& [tid, busy] : times->poolBusy) {
            // A pool thread started in the gap did all its work in it.
            const auto before = lastTimes_->poolBusy.find(tid);
            const auto since = before == lastTimes_->poolBusy.end() || before->second > busy
                                   ? busy
                                   : busy - before->second;
            painting = std::max(painting, since);
        }
        const auto blocked = (times->at - lastTimes_->at) - (times->running - lastTimes_->running) -
                             (times->queued - lastTimes_->queued) - painting;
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
