/*
 * Runs one command at a time on a worker thread that Run starts on first use and reuses
 * afterwards. busy_ is set by Run and cleared by the worker once the command has returned, and
 * changed_ wakes both the worker and anyone waiting for busy_ to drop. The destructor lets a
 * running command finish before it tells the worker to end.
 */
#include "pluginsupport/CommandWorker.h"

#include <utility>

namespace pluginsupport {

CCommandWorker::~CCommandWorker() {
    {
        std::unique_lock hold(lock_);
        // Waits for the running command to finish, so ending_ is set only while the worker is idle
        // and no command is dropped.
        changed_.wait(hold, [this] { return !busy_; });
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join(); // idle: the thread only has to see `ending_`
    }
}

bool CCommandWorker::Run(std::function<void()> command) {
    {
        std::lock_guard hold(lock_);
        // A second command is refused, not queued, while one is pending or running.
        if (busy_ || ending_) {
            return false;
        }
        busy_ = true;
        next_ = std::move(command);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    changed_.notify_all();
    return true;
}

bool CCommandWorker::Busy() const {
    std::lock_guard hold(lock_);
    return busy_;
}

void CCommandWorker::Join() {
    std::unique_lock hold(lock_);
    // Called from inside a command, waiting would never end, because only this same thread clears
    // busy_ after the command returns.
    if (thread_.get_id() == std::this_thread::get_id()) {
        return;
    }
    changed_.wait(hold, [this] { return !busy_; });
}

void CCommandWorker::Serve() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return next_ || ending_; });
        // A wake-up with ending_ set and no command pending ends the thread.
        if (!next_) {
            return;
        }
        std::function<void()> command = std::move(next_);
        next_ = nullptr;
        // The command runs without the lock, so Busy and Run can be called from it or from other
        // threads meanwhile.
        hold.unlock();
        command();
        command = nullptr; // its captures go before a waiter is told it has ended
        hold.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace pluginsupport
