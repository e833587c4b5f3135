/*
 * Holds sessions by shared_ptr, so a caller that got one from Find keeps it alive after Release
 * empties the slot. Every slot access takes mutex_.
 */
#include "session_table.h"

#include <utility>

namespace serilon {

SessionTable& SessionTable::Instance() {
    static SessionTable table;
    return table;
}

std::optional<std::uint8_t> SessionTable::Take(std::shared_ptr<CCTSession> session) {
    std::lock_guard lock(mutex_);
    for (std::uint8_t i = 0; i < kSlots; ++i) {
        if (!slots_[i]) {
            slots_[i] = std::move(session);
            return i;
        }
    }
    return std::nullopt;
}

std::shared_ptr<CCTSession> SessionTable::Find(std::uint8_t id) {
    // The id test needs no lock, since kSlots is a constant.
    if (id >= kSlots) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return slots_[id];
}

std::shared_ptr<CCTSession> SessionTable::Release(std::uint8_t id) {
    if (id >= kSlots) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return std::exchange(slots_[id], nullptr);
}

} // namespace serilon
