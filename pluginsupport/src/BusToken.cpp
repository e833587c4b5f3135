// The bus token: a flag under its own lock, and a wake-up for those waiting for it.
#include "pluginsupport/BusToken.h"

namespace pluginsupport {

bool CBusToken::TryTake() {
    std::lock_guard lock(busLock_);
    if (!free_) {
        return false;
    }
    free_ = false;
    return true;
}

bool CBusToken::TakeWithin(std::chrono::milliseconds limit) {
    std::unique_lock lock(busLock_);
    if (!released_.wait_for(lock, limit, [this] { return free_; })) {
        return false;
    }
    free_ = false;
    return true;
}

void CBusToken::Release() {
    {
        std::lock_guard lock(busLock_);
        free_ = true;
    }
    released_.notify_all();
}

bool CBusToken::IsFree() const {
    std::lock_guard lock(busLock_);
    return free_;
}

} // namespace pluginsupport
