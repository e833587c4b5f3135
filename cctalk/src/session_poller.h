// The background polling thread of one session: at most one runs at a time; stopping is
// prompt and ending joins it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace serilon {

class SessionPoller {
public:
    // `turn` runs one poll turn and returns true when it got the session lock (then the
    // poller pauses for the interval before the next turn).
    explicit SessionPoller(std::function<bool()> turn) : turn_(std::move(turn)) {}
    ~SessionPoller() { Shutdown(); }
    SessionPoller(const SessionPoller&) = delete;
    SessionPoller& operator=(const SessionPoller&) = delete;

    // Stores the interval, then starts polling unless it runs already. A thread that was
    // stopped but has not left its loop yet goes on polling instead of a second one.
    // False when polling ran already or no thread could be started.
    bool Start(std::uint32_t intervalMs);
    // Clears the running flag and returns at once; the thread leaves at its next test.
    void Stop();
    // Stops polling, asks a poll turn in progress to give up, and joins the thread.
    void Shutdown();

    // Set by Shutdown: a poll turn in progress gives up between two attempts.
    const std::atomic<bool>& Abandoned() const { return abandoned_; }

private:
    void Run();
    void Pause(std::uint32_t ms);

    std::function<bool()> turn_;
    std::atomic<std::uint32_t> intervalMs_{500};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;      // under mutex_
    bool threadActive_ = false; // under mutex_: the thread has not left its loop
    std::atomic<bool> abandoned_{false};
    std::thread thread_;
};

} // namespace serilon
