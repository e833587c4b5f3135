// The bytes the two reader bootloaders speak, as the devices define them: the framed one's
// commands, statuses, scramble table and check bytes, and the legacy byte-echo one's commands,
// handshake and data mask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace devsim::bootwire {

// ---- Framed: address, command, parameters, check byte A, check byte B -------------------
constexpr std::uint8_t kCmdProbe = 0x27; // echo test, and the way into the bootloader
constexpr std::uint8_t kCmdExit = 0x28;
constexpr std::uint8_t kCmdStart = 0x29; // 0, start address (2), 0, total length (2)
constexpr std::uint8_t kCmdData = 0x2A;  // 0, block address (2), n, n scrambled bytes
constexpr std::uint8_t kCmdEnd = 0x2B;   // the two sums over the plain image bytes

constexpr std::uint8_t kAccepted = 0x31; // '1'
constexpr std::uint8_t kRefused = 0x30;  // '0'
constexpr std::size_t kMaxBlock = 32;

// Exclusive-or mask of data byte i of each data frame, the same for every block.
constexpr std::array<std::uint8_t, 40> kScramble = {
    0x71, 0x5B, 0x14, 0xE2, 0xF3, 0x2C, 0x27, 0x74, 0xF0, 0xF6, 0x7C, 0x7A, 0x6C, 0x3C,
    0x66, 0x65, 0x73, 0x4A, 0xF2, 0x7E, 0x82, 0x3C, 0xC8, 0xE6, 0x18, 0x94, 0x46, 0x10,
    0xD0, 0xB4, 0xE9, 0x3C, 0x3C, 0x5E, 0xFD, 0xF4, 0x81, 0xBD, 0x32, 0x00};

// A frame's check bytes: A the sum of its bytes, B the sum of the running values of A.
struct FrameSums {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
};

inline FrameSums SumFrame(const std::uint8_t* bytes, std::size_t count) {
    unsigned a = 0;
    unsigned b = 0;
    for (std::size_t i = 0; i < count; ++i) {
        a = (a + bytes[i]) & 0xFFu;
        b = (b + a) & 0xFFu;
    }
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}

// The end frame's sums, carried over the plain image bytes block by block: each byte adds its
// complement to the first, and the first to the second unless the byte is 0xFF (erased flash,
// which leaves both as they are).
inline void SumImage(FrameSums& sums, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned inverted = 0xFFu - bytes[i];
        sums.a = static_cast<std::uint8_t>(sums.a + inverted);
        if (inverted != 0) {
            sums.b = static_cast<std::uint8_t>(sums.b + sums.a);
        }
    }
}

// ---- Legacy byte-echo: 0x00 to synchronise, then a command and its echoed parameters ------
constexpr std::uint8_t kLegacySync = 0x00;
constexpr std::uint8_t kLegacyUnlock = 0x00;     // four handshake bytes
constexpr std::uint8_t kLegacyBlockStart = 0x10; // address high, low, first data byte
constexpr std::uint8_t kLegacyDataByte = 0x11;   // the next data byte
constexpr std::uint8_t kLegacyExit = 0x14;       // never answered
constexpr std::uint8_t kLegacyRestart = 0x15;    // back to the first block
constexpr std::uint8_t kLegacyBlockEnd = 0x16;
constexpr std::uint8_t kLegacyFinish = 0x17;
constexpr std::array<std::uint8_t, 4> kLegacyHandshake = {0x9A, 0x1D, 0xC7, 0x22};
constexpr std::uint8_t kLegacyDataMask = 0x35; // every data byte travels XORed with it

} // namespace devsim::bootwire
