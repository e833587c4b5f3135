// The volumes of disks that come and go, and a watcher that reports their arrival and removal,
// standing in for the system's device notifications.
//
// The machine's volumes come from udev's device database through libudev, as a desktop finds
// them: every block device holding a filesystem (a partition, or a whole disk without a
// partition table) on a drive a user plugs in -- the kernel calls its media removable, or it
// hangs on USB, FireWire, an SD/MMC or a memory-stick slot (USB enclosures that the kernel
// reports as fixed disks count; optical drives do not). The label and bus are what udev probed,
// readable without privileges; the mount point is the device's mount in /proc/self/mountinfo, empty
// while nobody mounted it. MountVolume asks udisks2 to mount such a volume, as a file manager does.
//
// When $PANTEGRA_VOLUMES is set it stands in for the machine's volumes (tests and demos):
// every subdirectory of the folder it names is one mounted volume, its label the directory's
// name.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct udev;
struct udev_monitor;

namespace platform {

struct RemovableVolume {
    std::string mountPoint; // empty while the volume is not mounted
    std::string device;     // "/dev/sdb1"; empty for a $PANTEGRA_VOLUMES stand-in
    std::string label;      // the filesystem's label, byte for byte
    std::string bus;        // "usb", "ata", ... as udev names it; empty when unknown
    // When udev took the device in (microseconds since boot; 0 when unknown): the volumes are
    // ordered by it, as drive letters are given in the order the drives arrive.
    std::uint64_t arrival = 0;

    bool operator==(const RemovableVolume&) const = default;
};

// The volumes now, in drive-letter order: the stand-ins of $PANTEGRA_VOLUMES when it is set
// (by name), else the machine's (by arrival, then device name).
std::vector<RemovableVolume> ListRemovableVolumes();
// The machine's volumes from the udev database, with mount points from `mountInfo` (ignores
// $PANTEGRA_VOLUMES).
std::vector<RemovableVolume>
ListMachineVolumes(const std::string& mountInfo = "/proc/self/mountinfo");
// The stand-in volumes of a $PANTEGRA_VOLUMES folder: one per subdirectory.
std::vector<RemovableVolume> ListStandInVolumes(const std::string& folder);

// The mounts of a mount table (/proc/self/mountinfo text): "major:minor" of each device
// mounted at its filesystem's root, to the first such mount point (escapes undone).
std::map<std::string, std::string> ParseMountTable(std::string_view text);

// Why a mount did not happen.
enum class MountRefusal {
    None,          // mounted
    NoBus,         // the system's message bus cannot be reached
    NoService,     // udisks2 is not installed or not running
    NotAuthorized, // the system's policy refused it
    Failed,        // udisks2 tried and failed (`detail` holds its message)
};

struct MountOutcome {
    MountRefusal refusal = MountRefusal::Failed;
    std::string mountPoint; // where udisks2 mounted it
    std::string detail;     // the system's own message, for the user
};

// Asks udisks2 on the system bus to mount `device` ("/dev/sdb1") where it mounts the user's
// disks, letting the desktop ask for a password where its policy wants one. Blocks until
// udisks2 answers (at most `timeout`).
MountOutcome MountVolume(const std::string& device,
                         std::chrono::seconds timeout = std::chrono::seconds(30));

enum class VolumeEvent { Arrival, Removal };

// Watches the volume list on a thread of its own: it wakes on udev's device events and on
// changes of the mount table (and, for $PANTEGRA_VOLUMES, on a short timer), compares the list
// with the one it saw before and reports each removal, then each arrival. A volume that gets
// mounted or unmounted is reported as the removal of what it was and the arrival of what it
// is. The callback runs on the watcher's thread; a window hands the event to its own thread.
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
    bool standIn_ = false; // $PANTEGRA_VOLUMES: looked at on the timer
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr; // udev's device events for block devices
    int stopFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace platform
