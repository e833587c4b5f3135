// One cycle of the window's worker: poll the interface under the device lock, identify it
// once it answers, and read its configuration when that is due. What it finds goes to a sink
// (the window hands it to its own thread); the cycle never waits for the window. No Qt.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "model/ConfigBlock.h"

namespace pluginsupport {
class CBusToken;
}

namespace tq3mdb {

class IPollSink {
public:
    virtual ~IPollSink() = default;
    // The interface did not answer the poll.
    virtual void PollFailed() = 0;
    // The product code after the interface answered again (nothing: it could not be read).
    virtual void Identified(const std::optional<std::string>& productCode) = 0;
    // A read of the configuration starts.
    virtual void ReadStarting() = 0;
    // The configuration in device order.
    virtual void ConfigurationRead(const DeviceImage& image) = 0;
    virtual void ReadFailed() = 0;
};

class CPollCycle {
public:
    static constexpr std::chrono::milliseconds kRest{1000};
    // How soon the cycle tries again for a device lock a command holds.
    static constexpr std::chrono::milliseconds kLockRetry{20};

    CPollCycle(std::uint8_t session, pluginsupport::CBusToken& deviceLock, IPollSink& sink);

    // One cycle; returns the rest before the next.
    std::chrono::milliseconds RunOnce();

    // The next cycle reads the configuration again (after a failed read elsewhere).
    void ReadAgain() { configurationRead = false; }

    std::atomic<bool> identified{false};
    std::atomic<bool> configurationRead{false};

private:
    std::uint8_t session_;
    pluginsupport::CBusToken& deviceLock_;
    IPollSink& sink_;
};

} // namespace tq3mdb
