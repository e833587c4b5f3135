#include "platform/volumes.h"

#include "text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libudev.h>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/sysmacros.h>
#include <tuple>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Mount points in the mount table escape blanks, tabs, line breaks and backslashes as three
// octal digits ("\040").
std::string UnescapeOctal(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first digit may only be 0 to 3, so the value fits in a byte. For example,
        // "MY\040DISK" gives 4*8+0 = 32, a blank, and so "MY DISK". A backslash that does not
        // start a full escape is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            // Together with the loop's own step, this skips the backslash and all three digits.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// udev's encoded label (ID_FS_LABEL_ENC) escapes unsafe bytes as "\xHH" ("MY\x20DISK").
std::string UnescapeHex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "\x20" gives 2*16+0 = 32, a blank. Escapes that are short or not hex are
        // kept as they stand.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            detail::HexDigit(text[i + 2]) >= 0 && detail::HexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(detail::HexDigit(text[i + 2]) * 16 +
                                     detail::HexDigit(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, which parses to a mount table with no
    // entries.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    // A missing property reads as empty, so callers compare it without checking for null.
    return value != nullptr ? value : "";
}

bool Attribute(udev_device* device, const char* name, const char* wanted) {
    const char* value = udev_device_get_sysattr_value(device, name);
    // Only the first strlen(wanted) bytes are compared, so the value just has to begin with
    // wanted.
    return value != nullptr && std::strncmp(value, wanted, std::strlen(wanted)) == 0;
}

// Whether a user plugs the drive of `device` in and out, as a desktop decides it: the kernel
// calls its media removable, or it hangs on a bus for plugged drives. Many USB enclosures
// report a fixed disk; a card in a built-in reader reports no removable media.
bool IsPluggedDrive(udev_device* device) {
    udev_device* disk = device;
    // The removable attribute and the bus parents are looked up on the whole disk. A partition
    // with no parent disk is not counted.
    if (std::strcmp(udev_device_get_devtype(device) != nullptr ? udev_device_get_devtype(device)
                                                               : "",
                    "partition") == 0) {
        disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
        if (disk == nullptr) {
            return false;
        }
    }
    if (Property(device, "ID_CDROM") == "1") {
        return false; // an optical drive is no removable disk, on Windows neither
    }
    if (Attribute(disk, "removable", "1")) {
        return true;
    }
    const std::string bus = Property(device, "ID_BUS");
    if (bus == "usb" || bus == "ieee1394") {
        return true;
    }
    // Any ancestor of the disk in one of these subsystems makes the drive a plugged one.
    for (const char* subsystem : {"usb", "mmc", "memstick", "firewire"}) {
        if (udev_device_get_parent_with_subsystem_devtype(disk, subsystem, nullptr) != nullptr) {
            return true;
        }
    }
    return false;
}

std::uint64_t ArrivalOf(udev_device* device) {
    const std::string text = Property(device, "USEC_INITIALIZED");
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // A missing or partly numeric value gives 0, so devices of unknown arrival sort before all the
    // others.
    return end != text.c_str() && *end == '\0' ? value : 0;
}

std::string BusOf(udev_device* device) {
    std::string bus = Property(device, "ID_BUS");
    // Card readers often set no ID_BUS, and their card's subsystem names the bus instead.
    // Otherwise the bus stays empty.
    if (bus.empty()) {
        for (const char* subsystem : {"mmc", "memstick"}) {
            if (udev_device_get_parent_with_subsystem_devtype(device, subsystem, nullptr) !=
                nullptr) {
                return subsystem;
            }
        }
    }
    return bus;
}

// Drive letters go to drives in the order they arrive; devices that arrived together (or whose
// arrival udev does not know) by name.
void OrderAsDriveLetters(std::vector<RemovableVolume>& volumes) {
    std::sort(volumes.begin(), volumes.end(),
              [](const RemovableVolume& a, const RemovableVolume& b) {
                  // Sorting is by arrival, then device node, then mount point, so the order is
                  // total and the same on every listing.
                  return std::tie(a.arrival, a.device, a.mountPoint) <
                         std::tie(b.arrival, b.device, b.mountPoint);
              });
}

bool Contains(const std::vector<RemovableVolume>& list, const RemovableVolume& v) {
    // Run diffs two listings with this, so whatever RemovableVolume's equality compares decides
    // what counts as a change.
    return std::find(list.begin(), list.end(), v) != list.end();
}

// These deleters let UdevPtr release each udev object on every return path.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

} // namespace

// Maps "major:minor" to the unescaped mount point. For example, "36 25 8:17 / /media/u/MY\040DISK
// rw ..." gives {"8:17", "/media/u/MY DISK"}. Lines with fewer than five fields are skipped.
// Because emplace keeps the first entry for a key, a volume mounted twice keeps its first mount
// point.
std::map<std::string, std::string> ParseMountTable(std::string_view text) {
    std::map<std::string, std::string> mounts;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source options
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint)) {
            continue;
        }
        // A bind mount of a folder inside the volume is not the volume's root.
        if (root != "/") {
            continue;
        }
        mounts.emplace(majorMinor, UnescapeOctal(mountPoint));
    }
    return mounts;
}

// Each subfolder, including one reached through a symbolic link, becomes a volume whose mount
// point is its path and whose label is its name. A folder that cannot be opened gives no volumes.
// An error part-way through keeps those found so far.
std::vector<RemovableVolume> ListStandInVolumes(const std::string& folder) {
    std::vector<RemovableVolume> volumes;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // An entry whose type cannot be read is skipped.
        if (it->is_directory(typeEc) && !typeEc) {
            RemovableVolume volume;
            volume.mountPoint = it->path().string();
            volume.label = it->path().filename().string();
            volumes.push_back(std::move(volume));
        }
    }
    OrderAsDriveLetters(volumes);
    return volumes;
}

// Returns an empty list when udev cannot be set up.
std::vector<RemovableVolume> ListMachineVolumes(const std::string& mountInfo) {
    std::vector<RemovableVolume> volumes;
    const UdevPtr<udev> context(udev_new());
    if (!context) {
        return volumes;
    }
    const UdevPtr<udev_enumerate> list(udev_enumerate_new(context.get()));
    if (!list) {
        return volumes;
    }
    udev_enumerate_add_match_subsystem(list.get(), "block");
    // Only devices that udev marks as holding a filesystem are kept, so bare disks and partitions
    // without a filesystem are left out.
    udev_enumerate_add_match_property(list.get(), "ID_FS_USAGE", "filesystem");
    udev_enumerate_scan_devices(list.get());
    const std::map<std::string, std::string> mounts = ParseMountTable(ReadText(mountInfo));
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list.get())) {
        const UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // Devices with no node, or on a drive that is not plugged, are skipped.
        if (!device || udev_device_get_devnode(device.get()) == nullptr ||
            !IsPluggedDrive(device.get())) {
            continue;
        }
        RemovableVolume volume;
        volume.device = udev_device_get_devnode(device.get());
        const std::string encoded = Property(device.get(), "ID_FS_LABEL_ENC");
        // The encoded label keeps bytes that the plain one may not, so it is preferred when
        // present.
        volume.label =
            encoded.empty() ? Property(device.get(), "ID_FS_LABEL") : UnescapeHex(encoded);
        volume.bus = BusOf(device.get());
        volume.arrival = ArrivalOf(device.get());
        const dev_t number = udev_device_get_devnum(device.get());
        const auto mount =
            mounts.find(std::to_string(major(number)) + ":" + std::to_string(minor(number)));
        // A device number of 0 means udev gave none, so it is not looked up. An unmounted volume
        // is still listed, with its mount point left as default.
        if (number != 0 && mount != mounts.end()) {
            volume.mountPoint = mount->second;
        }
        volumes.push_back(std::move(volume));
    }
    OrderAsDriveLetters(volumes);
    return volumes;
}

std::vector<RemovableVolume> ListRemovableVolumes() {
    if (const char* standIn = std::getenv("PANTEGRA_VOLUMES"); standIn != nullptr) {
        return ListStandInVolumes(standIn);
    }
    return ListMachineVolumes();
}

CVolumeWatcher::CVolumeWatcher(Callback callback, std::chrono::milliseconds rescanInterval)
    : callback_(std::move(callback)), interval_(rescanInterval) {}

CVolumeWatcher::~CVolumeWatcher() {
    Stop();
}

bool CVolumeWatcher::Start() {
    // While the thread runs, a second Start does nothing.
    if (thread_.joinable()) {
        return true;
    }
    // Stop writes to this eventfd to wake the thread's poll.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        return false;
    }
    stopping_ = false;
    // The mode is fixed at Start, so a later change to the environment is not seen until the next
    // Start.
    standIn_ = std::getenv("PANTEGRA_VOLUMES") != nullptr;
    if (!standIn_) {
        // Listening starts before the first list is taken, so no event falls between them.
        // Without udev's events (no udev on the machine) the mount table still wakes us.
        udev_ = udev_new();
        monitor_ = udev_ != nullptr ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
        if (monitor_ != nullptr &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor_) < 0)) {
            // udev_monitor_unref returns null, so this drops the monitor and clears the member at
            // once. The thread then runs on mount table changes alone.
            monitor_ = udev_monitor_unref(monitor_);
        }
    }
    // Volumes present at Start form the baseline and are never reported as arrivals.
    known_ = ListRemovableVolumes();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void CVolumeWatcher::Stop() {
    if (thread_.joinable()) {
        // stopping_ is set before the wake-up, so the woken thread stops rather than listing
        // again. The callback checks it too, so a Stop during a diff cuts the remaining reports.
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    // Each release is checked, so Stop is harmless without Start or when called twice, and Start
    // may run again afterwards.
    if (stopFd_ >= 0) {
        ::close(stopFd_);
        stopFd_ = -1;
    }
    if (monitor_ != nullptr) {
        monitor_ = udev_monitor_unref(monitor_);
    }
    if (udev_ != nullptr) {
        udev_ = udev_unref(udev_);
    }
}

void CVolumeWatcher::Run() {
    // The mount table signals a change as POLLPRI | POLLERR on an open descriptor of it: a
    // volume that gets mounted or unmounted sends no device event.
    const int mounts = standIn_ ? -1 : ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const int timeoutMs =
        standIn_ ? static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                       1, std::min<std::chrono::milliseconds::rep>(interval_.count(), 60000)))
                 : -1;
    while (!stopping_) {
        // poll ignores a descriptor of -1, so the missing monitor or mount table simply never
        // becomes ready.
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {-1, POLLIN, 0}, {mounts, POLLPRI, 0}};
        if (monitor_ != nullptr) {
            fds[1].fd = udev_monitor_get_fd(monitor_);
        }
        const int ready = ::poll(fds, 3, timeoutMs);
        // An interrupted poll goes on to a listing as if woken. Any other poll error ends the
        // thread.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (stopping_) {
            break;
        }
        // The list tells what changed; the events say when to look, and which devices are
        // gone even while the kernel's folder of one still lingers.
        std::vector<std::string> gone;
        if ((fds[1].revents & POLLIN) != 0) {
            // The monitor's socket does not block, so this drains every pending event and stops
            // when none is left.
            while (udev_device* event = udev_monitor_receive_device(monitor_)) {
                const char* action = udev_device_get_action(event);
                const char* node = udev_device_get_devnode(event);
                if (action != nullptr && node != nullptr && std::strcmp(action, "remove") == 0) {
                    gone.emplace_back(node);
                }
                udev_device_unref(event);
            }
        }
        std::vector<RemovableVolume> now = ListRemovableVolumes();
        // A device named by a remove event is dropped even if udev still lists it.
        std::erase_if(now, [&](const RemovableVolume& v) {
            return std::find(gone.begin(), gone.end(), v.device) != gone.end();
        });
        // Removals are reported before arrivals.
        for (const RemovableVolume& v : known_) {
            if (!Contains(now, v) && !stopping_) {
                callback_(VolumeEvent::Removal, v);
            }
        }
        for (const RemovableVolume& v : now) {
            if (!Contains(known_, v) && !stopping_) {
                callback_(VolumeEvent::Arrival, v);
            }
        }
        known_ = std::move(now);
    }
    if (mounts >= 0) {
        ::close(mounts);
    }
}

} // namespace platform
