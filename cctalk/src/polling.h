// The poll cycle: buffered credit and four counters, under the session lock.
#pragma once

namespace serilon {

struct CCTSession;

// One turn of the polling thread: waits for the session lock (at most 5000 ms), runs one
// cycle and releases the lock. True when the lock was obtained.
bool CctPollingTurn(CCTSession& session);

} // namespace serilon
