// Baud rates and the termios speed codes that stand for them, shared by the serial port and
// by the simulators that read back the line speed a program set.
#pragma once

#include <cstdint>
#include <termios.h>

namespace platform {

// The speed code of a standard baud rate; false when the rate has none.
bool BaudToSpeed(std::uint32_t baud, speed_t& speed);
// The baud rate of a speed code; 0 when the code is unknown.
std::uint32_t SpeedToBaud(speed_t speed);

} // namespace platform
