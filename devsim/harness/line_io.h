// Small pieces shared by the devices that relay a line to a simulator behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace devsim {

class QuietWatch;
class WakePipe;

// Opens a simulator's pseudo-terminal by path, raw and non-blocking; -1 when it cannot.
int OpenRawLine(const std::string& path);

// Writes all bytes to a non-blocking line. A simulator that takes nothing for 100 ms loses the
// rest, as bytes on a wire nobody reads would be lost.
void WriteOrDrop(int fd, const std::uint8_t* data, std::size_t len);

// Reads and drops whatever the simulator's `line` (when not -1) holds; true when, besides, every
// device thread in `folder` and below waits with nothing to read: nothing they say from now on
// answers what reached them before.
bool DropAndCheckQuiet(int line, const std::string& folder);

enum class LineEvent { Woken, Readable, HungUp, Failed };

// Waits until the simulator's line has bytes or has hung up, or the relay is woken (a wake-up
// is taken back before this returns). A line of -1 waits for the wake-up alone. The wait is
// `watch`'s.
LineEvent WaitForLine(QuietWatch& watch, WakePipe& wake, int line);

// The relay thread of a device that passes a simulator's answers on: asks `currentLine` for the
// simulator's line to wait on (-1 for none yet; nullopt ends the relay), and calls `readable`
// or `hungUp` with that line when it has bytes or has hung up. The callbacks check under their
// own lock that the line is still current before they touch it: it may have been switched.
// Its waits are `watch`'s.
void RelayLine(QuietWatch& watch, WakePipe& wake,
               const std::function<std::optional<int>()>& currentLine,
               const std::function<void(int line)>& readable,
               const std::function<void(int line)>& hungUp);

} // namespace devsim
