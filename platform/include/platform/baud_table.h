// The line speeds a baud index chooses, shared by the plug-ins' serial handler and the ccTalk
// library.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr std::array<std::uint32_t, 5> kBaudTable{9600, 19200, 38400, 57600, 115200};

} // namespace platform
