/*
 * Maps numeric baud rates to termios speed constants and back through one table, searched linearly
 * in both directions.
 */
#include "platform/termios_speed.h"

#include <array>
#include <utility>

namespace platform {
namespace {

constexpr std::array<std::pair<std::uint32_t, speed_t>, 26> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
}};

} // namespace

// For a rate not in the table, speed is left untouched and false is returned: 14400 fails, while
// 115200 yields B115200.
bool BaudToSpeed(std::uint32_t baud, speed_t& speed) {
    for (const auto& [rate, code] : kSpeeds) {
        if (rate == baud) {
            speed = code;
            return true;
        }
    }
    return false;
}

std::uint32_t SpeedToBaud(speed_t speed) {
    for (const auto& [rate, code] : kSpeeds) {
        if (code == speed) {
            return rate;
        }
    }
    // 0 means the constant has no entry in the table.
    return 0;
}

} // namespace platform
