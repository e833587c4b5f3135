/*
 * Runs a callback over and over on one thread, waiting between calls for the interval the callback
 * returns. Stop sets a flag that wakes this wait early, then joins the thread, and the destructor
 * calls Stop.
 */
#include "pluginsupport/PollWorker.h"

#include <utility>

namespace pluginsupport {

CPollWorker::CPollWorker(Cycle cycle) : cycle_(std::move(cycle)) {}

CPollWorker::~CPollWorker() {
    Stop();
}

void CPollWorker::Start() {
    if (thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(stopLock_);
        stopRequest_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void CPollWorker::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(stopLock_);
        stopRequest_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool CPollWorker::StopRequested() const {
    std::lock_guard lock(stopLock_);
    return stopRequest_;
}

void CPollWorker::Run() {
    std::unique_lock lock(stopLock_);
    while (!stopRequest_) {
        // The lock is released while the cycle runs, so Stop can set the flag without waiting for
        // the cycle to end.
        lock.unlock();
        const std::chrono::milliseconds pause = cycle_();
        lock.lock();
        wake_.wait_for(lock, pause, [this] { return stopRequest_; });
    }
}

} // namespace pluginsupport
