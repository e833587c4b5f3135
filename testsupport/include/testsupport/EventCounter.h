// Counts events that another thread reports (a worker's sink calls Add) and lets the test's
// thread wait for a count, without sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class EventCounter {
public:
    void Add() {
        std::lock_guard<std::mutex> guard(lock_);
        ++count_;
        changed_.notify_all();
    }
    int Count() const {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }
    // True once `n` events have been counted; false when `limit` passed first.
    bool WaitFor(int n, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, limit, [&] { return count_ >= n; });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

} // namespace testsupport
