// The eight session slots shared by every caller in the process.
#pragma once

#include "session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace serilon {

class SessionTable {
public:
    static constexpr std::uint8_t kSlots = 8;

    static SessionTable& Instance();

    // Puts `session` into the lowest free slot and returns its index; nullopt when all
    // slots are taken.
    std::optional<std::uint8_t> Take(std::shared_ptr<CCTSession> session);
    // The session of a taken slot; null for a free slot or an id of 8 or more.
    std::shared_ptr<CCTSession> Find(std::uint8_t id);
    // Empties a taken slot and hands its session back; null when the slot was free.
    std::shared_ptr<CCTSession> Release(std::uint8_t id);

private:
    std::mutex mutex_;
    std::array<std::shared_ptr<CCTSession>, kSlots> slots_;
};

} // namespace serilon
