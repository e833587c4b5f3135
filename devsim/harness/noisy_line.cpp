#include "harness/noisy_line.h"

#include "harness/device_thread.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace devsim {

NoisyLine::NoisyLine(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    device_.Start(nullptr); // reads what the host writes, so its writes never stall
    babbler_ = std::thread([this] {
        RunAsDeviceThread();
        Babble();
    });
}

NoisyLine::~NoisyLine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    device_.Shut(); // a send waiting for room on the line gives way
    babbler_.join();
}

bool NoisyLine::HostWroteOnly(const std::vector<std::uint8_t>& request, std::size_t times,
                              std::uint32_t limitMs) const {
    if (!device_.WaitHostBytes(request.size() * times, limitMs)) {
        return false;
    }
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < times; ++i) {
        expected.insert(expected.end(), request.begin(), request.end());
    }
    return device_.HostBytes() == expected;
}

void NoisyLine::Babble() {
    // A few characters at a time, paced at the host's line speed: the gaps stay a handful of
    // character times long, far below any pause a receiver would take for the end of a frame.
    constexpr std::size_t kBurst = 8;
    std::array<std::uint8_t, kBurst> burst{};
    std::uint8_t next = 0x30;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        for (std::uint8_t& b : burst) {
            b = next++;
        }
        lock.unlock();
        device_.SendRaw(burst.data(), burst.size());
        sent_ += burst.size();
        const std::uint32_t baud = std::max<std::uint32_t>(device_.LineBaud(), 1200);
        const auto burstTime = std::chrono::microseconds(kBurst * 10 * 1000000ull / baud);
        lock.lock();
        stop_.wait_for(lock, burstTime, [this] { return stopping_; });
    }
}

} // namespace devsim
