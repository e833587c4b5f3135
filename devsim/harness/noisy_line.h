// A line that never goes quiet: what is on its far end (a device of another protocol, a
// disturbed cable) sends bytes one after another, never pausing for more than a few character
// times, and answers nothing. What the host writes is taken and kept.
#pragma once

#include "harness/pty_device.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

class NoisyLine {
public:
    // Starts sending at once.
    NoisyLine(const PortsDirectory& ports, const std::string& comName);
    ~NoisyLine(); // stops sending, then removes the port
    NoisyLine(const NoisyLine&) = delete;
    NoisyLine& operator=(const NoisyLine&) = delete;

    // The port: what the host wrote is in its transcript.
    PtyDevice& Device() { return device_; }
    // Bytes put on the line so far.
    std::uint64_t BytesSent() const { return sent_.load(); }
    // Waits until the host has written `times` requests' worth of bytes, at most `limitMs`; true
    // when it has, and all it wrote is `request` that many times over.
    bool HostWroteOnly(const std::vector<std::uint8_t>& request, std::size_t times,
                       std::uint32_t limitMs) const;

private:
    void Babble();

    PtyDevice device_;
    std::mutex mutex_; // guards stopping_
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> sent_{0};
    std::thread babbler_;
};

} // namespace devsim
