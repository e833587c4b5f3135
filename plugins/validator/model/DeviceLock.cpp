/*
 * A ticket lock: each waiter draws a number from nextTicket_, serving_ names the ticket whose turn
 * has come, and the holder keeps owner_ and a depth for nested holds. Grant moves serving_ on when
 * a ticket is taken, so the next one becomes due but must still wait for depth_ to fall to 0.
 * Tickets given up before their turn go into abandoned_, and SkipAbandoned passes serving_ over
 * them, so no ticket waits for one that will never be taken. Every change that can let a waiter in
 * notifies changed_.
 */
#include "model/DeviceLock.h"

namespace qv4hd {

namespace {
constexpr std::chrono::milliseconds kWaitSlice{5};
}

bool CDeviceLock::Lock(Holder holder, const std::function<void()>& whileWaiting,
                       const std::function<bool()>& cancelled) {
    std::unique_lock lock(mutex_);
    // A holder that holds already goes in without a ticket, so its nested holds never queue behind
    // others.
    if (depth_ > 0 && owner_ == holder) {
        ++depth_;
        return true;
    }
    const std::uint64_t ticket = nextTicket_++;
    for (;;) {
        // Asked again when the turn has come: a waiter stopped meanwhile is not let in.
        if (cancelled && cancelled()) {
            // Give the turn up: a later ticket must not wait for this one.
            if (serving_ == ticket) {
                ++serving_;
                SkipAbandoned();
            } else {
                // Still queued: leave a mark by serving through it when its turn comes.
                abandoned_.push_back(ticket);
            }
            changed_.notify_all();
            return false;
        }
        // serving_ advances when the previous ticket is granted, not when it is given back, so
        // depth_ must be 0 as well.
        if (depth_ == 0 && serving_ == ticket) {
            break;
        }
        if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
            if (depth_ == 0 && serving_ == ticket) {
                continue; // served: one more look at `cancelled`
            }
            // The wait is cut into slices so whileWaiting runs every few milliseconds even with no
            // notification.
            changed_.wait_for(lock, kWaitSlice);
        } else if (cancelled) {
            changed_.wait_for(lock, kWaitSlice); // looks at `cancelled` now and then
        } else {
            changed_.wait(lock);
        }
        // A ticket given up just ahead may now stand at serving_; passing it lets this ticket
        // become due.
        SkipAbandoned();
    }
    Grant(holder);
    return true;
}

bool CDeviceLock::TryLock(Holder holder) {
    std::lock_guard lock(mutex_);
    if (depth_ > 0) {
        if (owner_ != holder) {
            return false;
        }
        ++depth_;
        return true;
    }
    // A drawn ticket not yet granted means someone waits or holds a turn; drawing and granting at
    // once keeps both counters equal.
    if (serving_ != nextTicket_) {
        return false; // someone is queued
    }
    ++nextTicket_;
    Grant(holder);
    return true;
}

void CDeviceLock::Unlock(Holder holder) {
    std::lock_guard lock(mutex_);
    // A call from anyone but the holder, or on a free lock, changes nothing.
    if (depth_ == 0 || owner_ != holder) {
        return;
    }
    if (--depth_ == 0) {
        owner_ = nullptr;
        SkipAbandoned();
        changed_.notify_all();
    }
}

void CDeviceLock::ReleaseAll(Holder holder) {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || owner_ != holder) {
        return;
    }
    depth_ = 0;
    owner_ = nullptr;
    SkipAbandoned();
    changed_.notify_all();
}

CDeviceLock::Turn CDeviceLock::TakeTurn() {
    std::lock_guard lock(mutex_);
    return nextTicket_++;
}

bool CDeviceLock::TryTurn(Turn turn, Holder holder) {
    std::lock_guard lock(mutex_);
    SkipAbandoned();
    if (depth_ != 0 || serving_ != turn) {
        return false;
    }
    Grant(holder);
    return true;
}

void CDeviceLock::AbandonTurn(Turn turn) {
    std::lock_guard lock(mutex_);
    // Adding such a turn to abandoned_ would leave an entry serving_ never reaches again.
    if (turn < serving_) {
        return; // taken already, or passed
    }
    if (serving_ == turn) {
        ++serving_;
    } else {
        abandoned_.push_back(turn);
    }
    SkipAbandoned();
    changed_.notify_all();
}

bool CDeviceLock::IsHeldBy(Holder holder) const {
    std::lock_guard lock(mutex_);
    return depth_ > 0 && owner_ == holder;
}

bool CDeviceLock::IsFree() const {
    std::lock_guard lock(mutex_);
    return depth_ == 0;
}

void CDeviceLock::Grant(Holder holder) {
    owner_ = holder;
    depth_ = 1;
    ++serving_;
}

void CDeviceLock::SkipAbandoned() {
    // The list is unordered, so it is scanned again after each skip: with 5 and 4 given up and
    // serving_ at 4, the first pass passes 4, the second 5.
    for (bool skipped = true; skipped;) {
        skipped = false;
        for (auto it = abandoned_.begin(); it != abandoned_.end(); ++it) {
            if (*it == serving_) {
                ++serving_;
                abandoned_.erase(it);
                skipped = true;
                break;
            }
        }
    }
}

} // namespace qv4hd
