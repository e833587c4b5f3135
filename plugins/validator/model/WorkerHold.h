// One worker's place at the validator window's device lock. Each worker has a hold of its own,
// never the one of the worker it replaces: the lock is recursive for its holder, so a retired
// worker and its successor sharing a holder would both be let into an exchange at once.
//
// Stop is called on the thread that retires the worker, before it starts the successor, and
// takes effect in the lock at once (the worker thread itself may be joined much later): a
// worker stopped while it waits, or asking afterwards, is not given the lock. So the
// successor's first exchange comes after the last one of the worker it replaces. No Qt.
#pragma once

#include <atomic>
#include <functional>

#include "model/DeviceLock.h"

namespace qv4hd {

class CWorkerHold {
public:
    explicit CWorkerHold(CDeviceLock& lock) : lock_(lock) {}
    CWorkerHold(const CWorkerHold&) = delete;
    CWorkerHold& operator=(const CWorkerHold&) = delete;

    // Waits for the lock; false, without it, once stopped or once `stopRequested` (may be
    // empty: the worker thread's own stop) says so.
    bool Lock(const std::function<bool()>& stopRequested = {});
    void Unlock();
    // No later Lock is granted; a Lock waiting now gives up. A hold already taken runs on
    // until its Unlock.
    void Stop();
    bool Stopped() const;

    CDeviceLock::Holder Holder() const { return this; }

private:
    CDeviceLock& lock_;
    std::atomic<bool> stopped_{false};
};

} // namespace qv4hd
