// Stops of workers that may end before their window.
#include "pluginsupport/WorkerStops.h"

#include <utility>

namespace pluginsupport {

// Drops this object's own entry before taking over the other's. The moved-from object keeps no
// owner, so its Reset does nothing.
CWorkerStops::Registration& CWorkerStops::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        Reset();
        stops_ = std::move(other.stops_);
        key_ = other.key_;
    }
    return *this;
}

void CWorkerStops::Registration::Reset() {
    if (stops_) {
        stops_->Remove(key_);
        stops_.reset();
    }
}

// Keys come from a counter under the lock, so each registration removes only its own entry.
CWorkerStops::Registration CWorkerStops::Add(std::function<void()> stop) {
    std::lock_guard hold(lock_);
    const std::uint64_t key = next_++;
    stops_.emplace(key, std::move(stop));
    return Registration(shared_from_this(), key);
}

// After this clears the map, a later Remove of any key erases nothing.
void CWorkerStops::StopAll() {
    std::lock_guard hold(lock_);
    for (auto& [key, stop] : stops_) {
        stop();
    }
    stops_.clear();
}

void CWorkerStops::Remove(std::uint64_t key) {
    std::lock_guard hold(lock_);
    stops_.erase(key);
}

} // namespace pluginsupport
