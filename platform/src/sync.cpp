/*
 * Provides a counting semaphore and an event built on a mutex and condition variable, plus sleeps
 * and readings of the steady clock. Both types wait through one helper that takes a millisecond
 * limit or kInfinite. Each changes its state under its own mutex and only then wakes waiters, so a
 * woken waiter rechecks the state that made it ready.
 */
#include "platform/sync.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// Waits on `cv` until `ready()` holds or timeoutMs has passed (kInfinite: no limit).
template <typename Pred>
bool WaitForCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::uint32_t timeoutMs, Pred ready) {
    // With no limit the predicate form waits until ready holds, so the result is always true.
    if (timeoutMs == kInfinite) {
        cv.wait(lock, ready);
        return true;
    }
    // The deadline is fixed once, so spurious wakeups never lengthen the total wait, and
    // wait_until returns the predicate's final value, so a count arriving right at the deadline
    // still counts as success.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return cv.wait_until(lock, deadline, ready);
}

} // namespace

CSemaphore::CSemaphore(std::ptrdiff_t initial, std::ptrdiff_t maximum)
    : count_(0), max_(maximum < 0 ? 0 : maximum) {
    // Both bounds are clamped: initial is pinned to the range 0 to max_, so (5, 3) starts at 3 and
    // (-1, 3) at 0.
    count_ = initial < 0 ? 0 : (initial > max_ ? max_ : initial);
}

bool CSemaphore::Wait(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    if (!WaitForCondition(cv_, lock, timeoutMs, [this] { return count_ > 0; })) {
        return false;
    }
    --count_;
    return true;
}

void CSemaphore::Post() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // A post beyond the maximum is dropped, not counted; with max_ 0 every Post is dropped.
        if (count_ >= max_) {
            return;
        }
        ++count_;
    }
    // The notify comes after the lock is released, so the woken waiter need not block on m_.
    cv_.notify_one();
}

CEvent::CEvent(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void CEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(m_);
        set_ = true;
    }
    // A manual event stays set and frees every waiter; an auto-reset event wakes one, since the
    // first to run clears set_.
    if (manual_) {
        cv_.notify_all();
    } else {
        cv_.notify_one();
    }
}

void CEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_);
    set_ = false;
}

bool CEvent::Wait(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    if (!WaitForCondition(cv_, lock, timeoutMs, [this] { return set_; })) {
        return false;
    }
    if (!manual_) {
        set_ = false; // an auto-reset event releases one waiter
    }
    return true;
}

bool CEvent::IsSet() {
    std::lock_guard<std::mutex> lock(m_);
    return set_;
}

void Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    // The steady clock counts on CLOCK_MONOTONIC here; a time on it is a wake-up time for it.
    const auto since = deadline.time_since_epoch();
    // A deadline at or before the clock's epoch is taken as already past.
    if (since.count() <= 0) {
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{};
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    // The deadline is absolute, so a retry after a signal still wakes at the same time without
    // drift.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Only the low 32 bits are kept, so the count wraps about every 49.7 days; a difference taken
    // by unsigned subtraction stays right across the wrap.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

std::uint64_t MicroCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

} // namespace platform
