// Collects a volume watcher's reports (event and one field of the volume) and lets a test wait
// for a number of them.
#pragma once

#include "platform/volumes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform_test {

class VolumeReports {
public:
    // `field` picks what a report keeps of the volume: its label or its device.
    explicit VolumeReports(std::string platform::RemovableVolume::*field) : field_(field) {}

    // The watcher's callback.
    void Add(platform::VolumeEvent event, const platform::RemovableVolume& volume) {
        std::lock_guard lock(m_);
        events_.emplace_back(event, volume.*field_);
        cv_.notify_all();
    }
    // The reports so far, once there are `count` of them (or after 20 s).
    std::vector<std::pair<platform::VolumeEvent, std::string>> WaitFor(std::size_t count) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::seconds(20), [&] { return events_.size() >= count; });
        return events_;
    }

private:
    std::string platform::RemovableVolume::*field_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::pair<platform::VolumeEvent, std::string>> events_;
};

} // namespace platform_test
