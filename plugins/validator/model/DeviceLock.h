// The validator window's device lock: held around every exchange with the device. It is
// recursive for its holder and fair: holders are served in the order they asked, so a worker
// that asks again at once after giving it back still lets a waiting command in first.
//
// A holder is named by a token rather than by a thread, so that a command may take the lock on
// the user-interface thread, run its exchanges on the command worker and give it back on the
// user-interface thread again. A thread that must not wait (the user-interface thread) takes a
// turn and tries it now and then instead of waiting in Lock. No Qt.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace qv4hd {

class CDeviceLock {
public:
    using Holder = const void*;

    // Takes the lock for `holder`, waiting for those who asked first. `whileWaiting` (may be
    // empty) runs again and again, every few milliseconds, while the caller waits: the
    // user-interface thread keeps its events going there. `cancelled` (may be empty) ends the
    // wait without the lock (false); it is asked once more when the turn has come, so a waiter
    // stopped meanwhile is never let in.
    bool Lock(Holder holder, const std::function<void()>& whileWaiting = {},
              const std::function<bool()>& cancelled = {});
    // Takes the lock only when nobody holds it and nobody waits (or `holder` holds it).
    bool TryLock(Holder holder);
    // Gives back one level of `holder`'s hold.
    void Unlock(Holder holder);
    // Gives back the whole of `holder`'s hold: a holder whose work has ended without its own
    // unlocking (a window that closed before a command's result came back).
    void ReleaseAll(Holder holder);

    // A place in the queue for a thread that must not wait, served in order with the waiters
    // of Lock.
    using Turn = std::uint64_t;
    Turn TakeTurn();
    // Takes the lock for `holder` when `turn` has come and nobody holds it (true); else
    // nothing changes. A holder's second turn waits until its first hold has ended.
    bool TryTurn(Turn turn, Holder holder);
    // Gives a turn up that was not taken: those after it no longer wait for it.
    void AbandonTurn(Turn turn);

    bool IsHeldBy(Holder holder) const;
    bool IsFree() const;

private:
    void SkipAbandoned();      // mutex_ held: turns of waits given up pass on
    void Grant(Holder holder); // mutex_ held: the turn served is `holder`'s

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Holder owner_ = nullptr;
    unsigned depth_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
    std::vector<std::uint64_t> abandoned_;
};

// Holds the lock for one scope.
class CDeviceLockScope {
public:
    CDeviceLockScope(CDeviceLock& lock, CDeviceLock::Holder holder) : lock_(lock), holder_(holder) {
        lock_.Lock(holder_);
    }
    ~CDeviceLockScope() { lock_.Unlock(holder_); }
    CDeviceLockScope(const CDeviceLockScope&) = delete;
    CDeviceLockScope& operator=(const CDeviceLockScope&) = delete;

private:
    CDeviceLock& lock_;
    CDeviceLock::Holder holder_;
};

} // namespace qv4hd
