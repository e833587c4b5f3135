// The worker thread behind a device window: it runs one poll cycle after another until it is
// stopped, resting between cycles for as long as the cycle asks. A stop wakes it from its
// rest at once; a cycle in progress ends first. No Qt.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pluginsupport {

class CPollWorker {
public:
    // Runs one cycle on the worker thread and returns the rest before the next one.
    using Cycle = std::function<std::chrono::milliseconds()>;

    explicit CPollWorker(Cycle cycle);
    ~CPollWorker(); // stops and joins
    CPollWorker(const CPollWorker&) = delete;
    CPollWorker& operator=(const CPollWorker&) = delete;

    void Start();
    // Asks the thread to stop and waits until it has ended; nothing when none runs. Must not
    // be called from the worker thread itself.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    // True on the worker thread once Stop has been asked: a long cycle may end early.
    bool StopRequested() const;

private:
    void Run();

    Cycle cycle_;
    mutable std::mutex stopLock_;
    std::condition_variable wake_;
    bool stopRequest_ = false;
    std::thread thread_;
};

} // namespace pluginsupport
