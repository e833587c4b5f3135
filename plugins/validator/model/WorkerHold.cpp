/*
 * Registers this hold's address as the holder at the shared device lock; waiting gives up once
 * Stop runs or the caller's check asks.
 */
#include "model/WorkerHold.h"

namespace qv4hd {

bool CWorkerHold::Lock(const std::function<bool()>& stopRequested) {
    return lock_.Lock(Holder(), {}, [this, &stopRequested] {
        return Stopped() || (stopRequested && stopRequested());
    });
}

void CWorkerHold::Unlock() {
    lock_.Unlock(Holder());
}

void CWorkerHold::Stop() {
    stopped_ = true;
}

bool CWorkerHold::Stopped() const {
    return stopped_;
}

} // namespace qv4hd
