// Small pieces shared by the devices that relay a line to a simulator behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

class WakePipe;

// Opens a simulator's pseudo-terminal by path, raw and non-blocking; -1 when it cannot.
int OpenRawLine(const std::string& path);

// Writes all bytes to a non-blocking line. A simulator that takes nothing for 100 ms loses the
// rest, as bytes on a wire nobody reads would be lost.
void WriteOrDrop(int fd, const std::uint8_t* data, std::size_t len);

enum class LineEvent { Woken, Readable, HungUp, Failed };

// Waits until the simulator's line has bytes or has hung up, or the relay is woken (a wake-up
// is taken back before this returns). A line of -1 waits for the wake-up alone.
LineEvent WaitForLine(WakePipe& wake, int line);

} // namespace devsim
