// Wire constants of the two reader bootloaders and the check bytes of the framed one.
// These are protocol values the bootloaders expect, not secrets; the update engine and the
// bootloader simulators take them from here only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bootloader {

// ---- Framed bootloader ----------------------------------------------------------------
// Frame: address, command, parameters, check byte A, check byte B.
// Reply: address, status, A, B (check bytes over the first two reply bytes).

inline constexpr std::uint8_t kAddress = 0x80;

inline constexpr std::uint8_t kCmdProbe = 0x27; // echo test and entering the bootloader
inline constexpr std::uint8_t kCmdExit = 0x28;
inline constexpr std::uint8_t kCmdStart = 0x29;
inline constexpr std::uint8_t kCmdData = 0x2A;
inline constexpr std::uint8_t kCmdEnd = 0x2B;

inline constexpr std::uint8_t kAccepted = '1';
inline constexpr std::uint8_t kRefused = '0';

inline constexpr std::size_t kReplyLength = 4;
inline constexpr std::size_t kMaxBlock = 32; // data bytes in one data frame
// Address, command, 0x00, address high, address low, n, 32 data bytes.
inline constexpr std::size_t kMaxPayload = 6 + kMaxBlock;
inline constexpr std::size_t kMaxFrame = kMaxPayload + 2;

// Applied by exclusive-or to data byte i of every data frame (never to anything else).
inline constexpr std::array<std::uint8_t, 40> kScrambleTable = {
    0x71, 0x5B, 0x14, 0xE2, 0xF3, 0x2C, 0x27, 0x74, 0xF0, 0xF6, 0x7C, 0x7A, 0x6C, 0x3C,
    0x66, 0x65, 0x73, 0x4A, 0xF2, 0x7E, 0x82, 0x3C, 0xC8, 0xE6, 0x18, 0x94, 0x46, 0x10,
    0xD0, 0xB4, 0xE9, 0x3C, 0x3C, 0x5E, 0xFD, 0xF4, 0x81, 0xBD, 0x32, 0x00};

// Running check bytes. Plain mode (frames and replies): A += d, then B += A. Complement mode
// (the end sums over the image data): A += 255 - d, then B += A only when d is not 0xFF, so
// bytes 0xFF change neither. All modulo 256.
struct CheckBytes {
    std::uint8_t a = 0;
    std::uint8_t b = 0;

    void Add(const std::uint8_t* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            a = static_cast<std::uint8_t>(a + data[i]);
            b = static_cast<std::uint8_t>(b + a);
        }
    }
    void AddComplement(const std::uint8_t* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            a = static_cast<std::uint8_t>(a + (0xFF - data[i]));
            if (data[i] != 0xFF) {
                b = static_cast<std::uint8_t>(b + a);
            }
        }
    }
};

inline CheckBytes PlainCheckBytes(const std::uint8_t* data, std::size_t count) {
    CheckBytes c;
    c.Add(data, count);
    return c;
}

// ---- Legacy byte-echo bootloader -----------------------------------------------------
// Every exchange starts with a synchronising 0x00 (answered 0x00); command bytes and
// parameter bytes are echoed one by one.

inline constexpr std::uint8_t kLegacySync = 0x00;
inline constexpr std::uint8_t kLegacyUnlock = 0x00;     // 4 parameters: the handshake
inline constexpr std::uint8_t kLegacyBlockStart = 0x10; // address high, low, first data byte
inline constexpr std::uint8_t kLegacyDataByte = 0x11;   // the next data byte
inline constexpr std::uint8_t kLegacyRestart = 0x15;    // back to the first block
inline constexpr std::uint8_t kLegacyBlockEnd = 0x16;
inline constexpr std::uint8_t kLegacyFinish = 0x17;
inline constexpr std::uint8_t kLegacyExit = 0x14; // not answered

inline constexpr std::array<std::uint8_t, 4> kLegacyHandshake = {0x9A, 0x1D, 0xC7, 0x22};
// Every data byte travels XORed with this value.
inline constexpr std::uint8_t kLegacyDataXor = 0x35;

} // namespace bootloader
