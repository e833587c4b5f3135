// Removable volumes and a watcher that reports their arrival and removal, standing in for the
// system's device notifications.
//
// The machine's volumes come from the mount table (/proc/self/mountinfo): a mount whose block
// device belongs to a disk with /sys/block/<disk>/removable = 1. Its label is the name of the
// /dev/disk/by-label link that points at the device (empty without one).
// When $PANTEGRA_VOLUMES is set it stands in for the machine's volumes (tests and demos):
// every subdirectory of the folder it names is one mounted removable volume, its label the
// directory's name.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct RemovableVolume {
    std::string mountPoint; // identifies the volume
    std::string device;     // "/dev/sdb1"; empty for a $PANTEGRA_VOLUMES stand-in
    std::string label;

    bool operator==(const RemovableVolume&) const = default;
};

// Where the volume list is read from; the defaults are the machine's files.
struct VolumeSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys"; // holds dev/block/<major>:<minor>
    std::string labelDir = "/dev/disk/by-label";
};

// The removable volumes mounted now, sorted by mount point: the stand-ins of
// $PANTEGRA_VOLUMES when it is set, else the machine's.
std::vector<RemovableVolume> ListRemovableVolumes();
// The machine's removable volumes as `sources` describe them (ignores $PANTEGRA_VOLUMES).
std::vector<RemovableVolume> ListMountedRemovableVolumes(const VolumeSources& sources);
// The stand-in volumes of a $PANTEGRA_VOLUMES folder: one per subdirectory.
std::vector<RemovableVolume> ListStandInVolumes(const std::string& folder);

enum class VolumeEvent { Arrival, Removal };

// Watches the volume list on a thread of its own: it wakes when the mount table changes and
// on a short timer (which catches changes to a $PANTEGRA_VOLUMES folder), compares the list
// with the one it saw before and reports each removal, then each arrival. The callback runs
// on the watcher's thread; a window hands the event to its own thread.
class CVolumeWatcher {
public:
    using Callback = std::function<void(VolumeEvent, const RemovableVolume&)>;

    explicit CVolumeWatcher(Callback callback, std::chrono::milliseconds rescanInterval =
                                                   std::chrono::milliseconds(250));
    ~CVolumeWatcher(); // stops and joins the thread
    CVolumeWatcher(const CVolumeWatcher&) = delete;
    CVolumeWatcher& operator=(const CVolumeWatcher&) = delete;

    // Takes the present list as the starting point (its volumes are not reported) and starts
    // the thread. False when the thread's wake-up channel cannot be made.
    bool Start();
    // Stops and joins the thread; no callback runs after it returns. Call it before anything
    // the callback uses is freed.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

private:
    void Run();

    Callback callback_;
    std::chrono::milliseconds interval_;
    std::vector<RemovableVolume> known_;
    int stopFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace platform
