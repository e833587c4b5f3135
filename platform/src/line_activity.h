// When a byte last went over each serial line this process uses. The line outlives the port
// objects that open it one after another (a session that ends, the next that begins, another
// module probing the same port), so its record is kept by device, not by object.
#pragma once

#include <chrono>

#include <sys/types.h>

namespace platform::detail {

// Notes that a byte went over the line of `device` (a character device number) at `when`;
// an earlier time than the one noted is ignored.
void NoteLineActivity(dev_t device, std::chrono::steady_clock::time_point when);
// The time noted last for `device`; the epoch when none was.
std::chrono::steady_clock::time_point LastLineActivity(dev_t device);

} // namespace platform::detail
