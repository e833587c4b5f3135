/*
 * Runs one pass of the worker under the device lock. It takes the lock without waiting, polls the
 * interface, identifies it and reads its configuration as the two flags say, and reports each
 * outcome to the sink before giving the lock back. The atomic flags `identified` and
 * `configurationRead` are shared with ReadAgain, which can clear `configurationRead` from another
 * thread. A failed poll or read clears both flags, so the next answered poll identifies the
 * interface again before reading.
 */
#include "model/PollCycle.h"

#include "model/DeviceLink.h"
#include "pluginsupport/BusToken.h"

namespace tq3mdb {

CPollCycle::CPollCycle(std::uint8_t session, pluginsupport::CBusToken& deviceLock, IPollSink& sink)
    : session_(session), deviceLock_(deviceLock), sink_(sink) {}

std::chrono::milliseconds CPollCycle::RunOnce() {
    // When a window command holds the lock, the cycle returns at once with the short retry,
    // leaving both flags and the sink untouched; there is nothing to release.
    if (!deviceLock_.TryTake()) {
        return kLockRetry; // a command of the window runs
    }
    if (!SimplePoll(session_)) {
        identified = false;
        configurationRead = false;
        sink_.PollFailed();
    } else {
        if (!identified) {
            sink_.Identified(ReadProductCode(session_));
            identified = true; // whatever the result: the panes show it
        }
        if (!configurationRead) {
            sink_.ReadStarting();
            if (const std::optional<DeviceImage> image = ReadConfiguration(session_)) {
                configurationRead = true;
                sink_.ConfigurationRead(*image);
            } else {
                // A failed read also clears `identified`, so the next good poll sends Identified
                // again before ReadStarting.
                identified = false;
                configurationRead = false;
                sink_.ReadFailed();
            }
        }
    }
    // Every branch after a successful TryTake reaches this release, so every sink call above runs
    // while the lock is held.
    deviceLock_.Release();
    return kRest;
}

} // namespace tq3mdb
