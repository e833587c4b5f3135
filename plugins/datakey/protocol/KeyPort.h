// The serial set-up the data key needs: 115200 baud, no parity, 8 data bits, 1 stop bit, RTS
// inactive, and reads that return what arrived within about 50 ms.
#pragma once

#include <cstdint>

class CRS232Handler;

namespace tallivon {

inline constexpr std::int32_t kKeyBaudIndex = 4; // 115200 baud
inline constexpr std::uint32_t kKeyReadInterval = 1;
inline constexpr std::uint32_t kKeyReadMultiplier = 0;
inline constexpr std::uint32_t kKeyReadConstant = 50;

// Sets the handler up for the key on port `portIndex` (0-based); call before Open.
void ConfigureKeyPort(CRS232Handler& port, std::int32_t portIndex);

} // namespace tallivon
