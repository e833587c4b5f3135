// Locks, events, semaphores, sleeps and the millisecond clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <semaphore>

namespace platform {

// A re-entrant lock, as a critical section is.
class CCriticalSection {
public:
    void Lock() { m_.lock(); }
    bool TryLock() { return m_.try_lock(); }
    void Unlock() { m_.unlock(); }
    // For std::lock_guard / std::unique_lock.
    void lock() { m_.lock(); }
    bool try_lock() { return m_.try_lock(); }
    void unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};

// A semaphore with a time-limited wait (count 0..max).
class CSemaphore {
public:
    explicit CSemaphore(std::ptrdiff_t initial = 1, std::ptrdiff_t maximum = 1);
    // Waits at most timeoutMs; true when taken.
    bool Wait(std::uint32_t timeoutMs);
    // Gives one count back unless the count is at its maximum already.
    void Post();

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::ptrdiff_t count_;
    std::ptrdiff_t max_;
};

// Manual- or auto-reset event.
class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false);
    void Set();
    void Reset();
    bool Wait(std::uint32_t timeoutMs); // 0xFFFFFFFF waits forever
    bool IsSet();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

void Sleep(std::uint32_t ms);
// Sleeps until `deadline` by the clock itself (an absolute wake-up time, so time spent before
// the call or in a signal handler does not push it later); returns at once when it has passed.
void SleepUntil(std::chrono::steady_clock::time_point deadline);
// Milliseconds of a steady clock, wrapping at 2^32 like the tick counter.
std::uint32_t TickCount();
// Microseconds of a steady clock.
std::uint64_t MicroCount();

} // namespace platform
