// Closing a device window whose workers may be waiting on a silent line: the workers are
// stopped on a thread of its own while the window keeps painting, and the window goes once they
// have ended. User-interface thread only (except the stop function, which runs on the helper).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class QObject;

namespace uikit {

class CBackgroundStop {
public:
    CBackgroundStop() = default;
    // Waits for a stop still running.
    ~CBackgroundStop();
    CBackgroundStop(const CBackgroundStop&) = delete;
    CBackgroundStop& operator=(const CBackgroundStop&) = delete;

    // Runs `stop` on a helper thread, then `then` on `owner`'s thread once `stop` has returned
    // (not at all when `owner` goes first). Only the first call does anything.
    void Start(QObject* owner, std::function<void()> stop, std::function<void()> then);
    // True once Start was called: the owner's destructor then need not stop its workers itself,
    // but must call Join first.
    bool Started() const { return thread_.joinable(); }
    // Waits until the stop function has returned.
    void Join();

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

} // namespace uikit
