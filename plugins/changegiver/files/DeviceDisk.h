// The change-giver's removable disk: a volume labelled "Velmora" holding the configuration
// image "Config.KG6" at its root, and the checks the window makes on its file when volumes
// come and go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace cambiora {

inline constexpr const char* kDeviceLabel = "Velmora";
inline constexpr const char* kDeviceFileName = "Config.KG6";

// The device file on the first mounted volume of `volumes` (in their order) whose label is
// exactly kDeviceLabel and whose root holds kDeviceFileName (the name compared without case, as
// the device's FAT does) that opens for reading and writing, exclusively. The path names the
// entry as the disk spells it. Nothing when no volume qualifies.
std::optional<std::string> FindDeviceFile(const std::vector<platform::RemovableVolume>& volumes);

// A labelled volume of the device that is not mounted and could not be mounted, with why.
struct UnmountableDisk {
    platform::RemovableVolume volume;
    platform::MountOutcome outcome;
};

// What a search of the volumes found: the device file, if any, and the device's volumes that
// nobody had mounted and whose mount was refused in this search.
struct DeviceSearch {
    std::optional<std::string> path;
    std::vector<UnmountableDisk> refused;
};

// Finds the device file as FindDeviceFile does, mounting on the way, as a file manager would,
// a volume labelled kDeviceLabel that nobody mounted. A volume whose mount was refused is not
// tried again (nor reported again) until it is plugged in anew: the user is told once, and not
// asked for a password at every look.
class CDeviceDiskSearch {
public:
    using MountFn = std::function<platform::MountOutcome(const platform::RemovableVolume&)>;
    // True for a device file the search is to pass over, as it passes over one that another
    // program holds.
    using TakenFn = std::function<bool(const std::string& path)>;
    explicit CDeviceDiskSearch(MountFn mount) : mount_(std::move(mount)) {}

    DeviceSearch Search(const std::vector<platform::RemovableVolume>& volumes,
                        const TakenFn& taken = {});

private:
    MountFn mount_;
    std::vector<platform::RemovableVolume> refused_; // as they were when refused
};

// The name of the entry of `folder` that is `name` without regard to case: the exact spelling
// when there is one, else the first in name order; nothing when there is none.
std::optional<std::string> FindEntryIgnoringCase(const std::string& folder,
                                                 const std::string& name);

// True when `a` and `b` name the same file (or, when either is missing, the same path).
bool SameFile(const std::string& a, const std::string& b);

// True when `path` opens for reading, exclusively (and is closed again at once).
bool CanOpenFile(const std::string& path);

// The serial number of the image in `path` (32 bits, little-endian, at its offset); nothing
// when the file does not open for reading exclusively or holds fewer than its four bytes.
std::optional<std::uint32_t> ReadFileSerial(const std::string& path);

} // namespace cambiora
