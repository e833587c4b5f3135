/*
 * Runs a session's poll turns on one background thread. Start sets running_ and launches Run only
 * when no thread is still inside its loop. Stop and Shutdown clear running_ and wake any Pause.
 * Run tests running_ under the mutex before each turn, and on finding it clear it marks itself
 * inactive and leaves.
 */
#include "session_poller.h"

#include <chrono>
#include <system_error>

namespace serilon {
namespace {

constexpr std::uint32_t kTurnPauseMs = 5;

} // namespace

bool SessionPoller::Start(std::uint32_t intervalMs) {
    intervalMs_ = intervalMs;
    std::lock_guard lock(mutex_);
    if (running_ || abandoned_) {
        return false;
    }
    running_ = true;
    if (threadActive_) {
        return true;
    }
    if (thread_.joinable()) {
        thread_.join(); // it has left its loop already
    }
    try {
        thread_ = std::thread(&SessionPoller::Run, this);
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    threadActive_ = true;
    return true;
}

void SessionPoller::Stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
}

void SessionPoller::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        abandoned_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SessionPoller::Pause(std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running_; });
}

void SessionPoller::Run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!running_) {
                threadActive_ = false;
                return;
            }
        }
        // A turn that missed the session lock skips the interval and waits only the 5 ms pause, so
        // the next turn tries for the lock again almost at once.
        if (turn_()) {
            Pause(intervalMs_);
        }
        Pause(kTurnPauseMs);
    }
}

} // namespace serilon
