// Pieces shared by the files that implement CVGLegacyManagerTL's operations.
#pragma once

#include "protocol/LegacyCommands.h"
#include "protocol/ManagerSupport.h"
#include "protocol/VGLegacy.h"
#include "protocol/VGLegacyManagerTL.h"

#include <pluginsupport/RS232Handler.h>

#include <cstdint>

namespace tolvane {

template <typename Body> int CVGLegacyManagerTL::Locked(Body&& body) {
    return manager_support::RunLocked(legacy_, port_, body);
}

template <typename Body>
int CVGLegacyManagerTL::LockedWithTimeouts(std::uint32_t interval, std::uint32_t multiplier,
                                           std::uint32_t constant, Body&& body) {
    return Locked([&] {
        // A port whose time-outs cannot be set is not usable any more.
        const bool set = port_->SetReadTimeouts(interval, multiplier, constant);
        const bool ok = set && body();
        const bool rested =
            port_->SetReadTimeouts(kRestIntervalMs, kRestMultiplierMs, kRestConstantMs);
        if (!set || !rested) {
            port_->closed = 1;
        }
        return ok;
    });
}

template <typename Body>
int CVGLegacyManagerTL::LockedWaiting(std::uint32_t timeoutMs, std::uint32_t stepMs, Body&& body) {
    // The step bounds the gap between two bytes, the time-out the wait for a whole reply.
    constexpr std::uint32_t kMultiplierMs = 10;
    return LockedWithTimeouts(stepMs, kMultiplierMs, timeoutMs, body);
}

template <typename Apply>
int CVGLegacyManagerTL::ReadWordThen(std::uint8_t command, Apply&& apply) {
    return Locked([&] {
        std::uint16_t word = 0;
        const bool ok = ReadWord(command, word);
        apply(word);
        return ok;
    });
}

namespace legacy_manager {

using manager_support::Put;

inline std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline std::uint32_t Long(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

inline void PutWord(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

inline void PutLong(std::uint8_t* bytes, std::uint32_t value) {
    PutWord(bytes, static_cast<std::uint16_t>(value >> 16));
    PutWord(bytes + 2, static_cast<std::uint16_t>(value));
}

// Bit `bit` of `word` as 0 or 1.
inline std::uint32_t Bit(std::uint16_t word, int bit) {
    return (word >> bit) & 1u;
}

// `width` bits of `value` placed at `shift`, for ModifyWord.
inline std::uint16_t Field(std::uint32_t value, int shift, int width) {
    return static_cast<std::uint16_t>((value & ((1u << width) - 1u)) << shift);
}

inline std::uint16_t Mask(int shift, int width) {
    return Field(0xFFFFFFFFu, shift, width);
}

// Words that keep a 14-bit value under two flags in bits 15 and 14: the discount-key
// discount (W69: enabled, policy) and the bail settings (W83: enable, mode).
inline std::uint16_t JoinFlagged(std::uint32_t bit15, std::uint32_t bit14, std::uint16_t value) {
    return Field(bit15, 15, 1) | Field(bit14, 14, 1) | Field(value, 0, 14);
}

} // namespace legacy_manager

template <typename Flag15, typename Flag14>
int CVGLegacyManagerTL::ReadFlaggedWord(std::uint8_t command, Flag15* bit15, Flag14* bit14,
                                        std::uint16_t* value) {
    return ReadWordThen(command, [&](std::uint16_t w) {
        legacy_manager::Put(bit15, w >> 15 & 1u);
        legacy_manager::Put(bit14, w >> 14 & 1u);
        legacy_manager::Put(value, w & 0x3FFF);
    });
}

} // namespace tolvane
