// How long the user-interface thread went without running its events while a test did
// something (target uikit_testsupport). Made and read on the user-interface thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <QTimer>

namespace uikit::test {

// The longest the user-interface thread went without running a 10 ms timer while it lived,
// and, for comparison, the longest a thread of its own that only ever waits 10 ms went without
// running: on a loaded machine both see the scheduler's delays, while only a user-interface
// thread that waits for something (the wire, a lock, a worker) sees more.
//
// LongestWait() tells the two apart whatever the load: of each gap between two runs of the
// timer it keeps only the time the thread was blocked (neither running nor ready to run, as
// the kernel accounts it), so a thread that computes or is kept waiting for a processor
// counts nothing, and one that waits for the wire counts the whole wait.
//
// Qt paints with help: its raster engine splits a large fill over Qt's global thread pool and
// waits until the pieces are done. That wait is painting, so the time a pool thread spent
// running or ready to run in the gap is not counted either (the longest of them: they work side
// by side). The program runs nothing of its own on that pool; a wait for one of its own
// threads still counts in full.
class UiHeartbeat {
public:
    UiHeartbeat();
    ~UiHeartbeat();
    UiHeartbeat(const UiHeartbeat&) = delete;
    UiHeartbeat& operator=(const UiHeartbeat&) = delete;

    std::chrono::milliseconds Longest() const;
    // The scheduler's own delay: what any thread waiting 10 ms saw at the worst.
    std::chrono::milliseconds SchedulerDelay();
    // The longest the user-interface thread was blocked between two runs of the timer (up to
    // now). Where the kernel keeps no such account: Longest() less SchedulerDelay().
    std::chrono::milliseconds LongestWait();

private:
    // Time on a processor and time ready but waiting for one, of the calling thread; and the
    // two together of each thread of Qt's global pool, by thread id.
    struct ThreadTimes {
        std::chrono::steady_clock::time_point at;
        std::chrono::nanoseconds running{};
        std::chrono::nanoseconds queued{};
        std::map<long, std::chrono::nanoseconds> poolBusy;
    };
    static std::optional<ThreadTimes> ReadThreadTimes();
    void Beat();

    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
    std::optional<ThreadTimes> lastTimes_;
    std::chrono::nanoseconds longestWait_{};
    std::mutex controlLock_;
    std::condition_variable stop_;
    bool done_ = false;
    std::chrono::steady_clock::duration controlLongest_{};
    std::thread control_;
};

} // namespace uikit::test
