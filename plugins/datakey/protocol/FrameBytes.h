// The bytes of the data key's frame vocabulary and its command numbers.
#pragma once

#include <cstdint>

namespace tallivon {

inline constexpr std::uint8_t kKeyAddress = 0x80;

// The byte after the address.
inline constexpr std::uint8_t kFrameWrite = '3';   // host to key: write a command
inline constexpr std::uint8_t kFrameRead = '2';    // host to key: read a command
inline constexpr std::uint8_t kFrameSuccess = '1'; // key: success; host: packet acknowledged
inline constexpr std::uint8_t kFrameRefusal = '0'; // refusal, negative acknowledge
inline constexpr std::uint8_t kFrameLength = '/';  // key: length reply to a read
inline constexpr std::uint8_t kFramePacket = '*';  // key: data packet

// Read commands.
inline constexpr std::uint8_t kReadAuditImage = 1;
inline constexpr std::uint8_t kReadKeyInfo = 2;
// Write commands and their parameter bytes.
inline constexpr std::uint8_t kWriteKeySettings = 2;
inline constexpr std::uint8_t kKeySettingsParameter = 1;
inline constexpr std::uint8_t kEraseAuditData = 3;
inline constexpr std::uint8_t kEraseParameter = 0;

} // namespace tallivon
