// The bus token: a flag under its own lock, a count of its takes, and a wake-up for those
// waiting for it.
#include "pluginsupport/BusToken.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace pluginsupport {

struct CBusToken::State {
    std::mutex busLock;
    std::condition_variable released;
    bool free = true;
    std::uint64_t takes = 0; // the take under way is the latest

    // Under busLock.
    std::uint64_t Take() {
        free = false;
        return ++takes;
    }
    // Gives the token back, only if `take` (when not 0) is the take under way.
    void GiveBack(std::uint64_t take = 0) {
        {
            std::lock_guard lock(busLock);
            if (free || (take != 0 && take != takes)) {
                return;
            }
            free = true;
        }
        released.notify_all();
    }
};

struct CBusToken::CHold::Take {
    Take(std::shared_ptr<State> s, std::uint64_t n) : state(std::move(s)), number(n) {}
    ~Take() { GiveBack(); }
    Take(const Take&) = delete;
    Take& operator=(const Take&) = delete;

    void GiveBack() {
        if (!given.exchange(true)) {
            state->GiveBack(number);
        }
    }
    bool Held() const {
        if (given) {
            return false;
        }
        std::lock_guard lock(state->busLock);
        return !state->free && state->takes == number;
    }

    const std::shared_ptr<State> state;
    const std::uint64_t number;
    std::atomic<bool> given{false};
};

CBusToken::CHold::operator bool() const {
    return take_ && take_->Held();
}

void CBusToken::CHold::Release() {
    if (take_) {
        take_->GiveBack();
    }
}

CBusToken::CBusToken() : state_(std::make_shared<State>()) {}

bool CBusToken::TryTake() {
    std::lock_guard lock(state_->busLock);
    if (!state_->free) {
        return false;
    }
    state_->Take();
    return true;
}

CBusToken::CHold CBusToken::TryHold() {
    CHold hold;
    std::lock_guard lock(state_->busLock);
    if (state_->free) {
        hold.take_ = std::make_shared<CHold::Take>(state_, state_->Take());
    }
    return hold;
}

bool CBusToken::TakeWithin(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->busLock);
    if (!state_->released.wait_for(lock, limit, [this] { return state_->free; })) {
        return false;
    }
    state_->Take();
    return true;
}

void CBusToken::Release() {
    state_->GiveBack();
}

bool CBusToken::IsFree() const {
    std::lock_guard lock(state_->busLock);
    return state_->free;
}

} // namespace pluginsupport
