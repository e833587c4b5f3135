/*
 * Locates the change-giver's configuration file on removable volumes. A volume qualifies by its
 * exact label, a mount point, and a root entry that matches the file name in any case and opens
 * exclusively for reading and writing. FindDeviceFile returns the first such volume's file.
 * CDeviceDiskSearch also mounts unmounted labelled volumes through its callback, and remembers
 * refused mounts by device node and arrival until that plugging is gone. The other functions
 * compare paths, check that a file opens, and read the serial number directly from its offset in
 * the image.
 */
#include "files/DeviceDisk.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

#include "files/ExclusiveFile.h"
#include "model/ConfigImage.h"

namespace cambiora {

namespace fs = std::filesystem;

std::optional<std::string> FindEntryIgnoringCase(const std::string& folder,
                                                 const std::string& name) {
    std::vector<std::string> matches;
    std::error_code ec;
    // An error opening or reading the folder ends the loop quietly; an unreadable folder gives
    // whatever was matched so far, or nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry == name) {
            return entry;
        }
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) {
            matches.push_back(entry);
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    // Name order here is byte order, so "CONFIG.KG6" wins over "config.kg6". Several case variants
    // can exist only on a case-sensitive file system.
    return *std::min_element(matches.begin(), matches.end());
}

namespace {

// The device file on `volume`, when its label is the device's, the file is at its root and it
// opens for reading and writing, exclusively.
std::optional<std::string> DeviceFileOn(const platform::RemovableVolume& volume) {
    if (volume.label != kDeviceLabel || volume.mountPoint.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> entry =
        FindEntryIgnoringCase(volume.mountPoint, kDeviceFileName);
    if (!entry) {
        return std::nullopt;
    }
    const std::string root =
        volume.mountPoint.ends_with('/') ? volume.mountPoint : volume.mountPoint + "/";
    const std::string path = root + *entry;
    CExclusiveFile file;
    // The open only checks the file. A file that does not open exclusively for reading and
    // writing, for example because another program holds it, disqualifies the volume.
    if (!file.Open(path, O_RDWR)) {
        return std::nullopt;
    }
    return path;
}

// The same volume plugged in the same time: the same device node and arrival.
bool SamePlugging(const platform::RemovableVolume& a, const platform::RemovableVolume& b) {
    return a.device == b.device && a.arrival == b.arrival;
}

} // namespace

std::optional<std::string> FindDeviceFile(const std::vector<platform::RemovableVolume>& volumes) {
    for (const platform::RemovableVolume& volume : volumes) {
        if (std::optional<std::string> path = DeviceFileOn(volume)) {
            return path;
        }
    }
    return std::nullopt;
}

DeviceSearch CDeviceDiskSearch::Search(const std::vector<platform::RemovableVolume>& volumes,
                                       const TakenFn& taken) {
    // A volume that left is forgotten: plugged in again, it is tried again.
    std::erase_if(refused_, [&](const platform::RemovableVolume& gone) {
        // Refusals are matched by device node and arrival, so a re-plugged volume, which has a new
        // arrival, is no longer matched by its old entry.
        return std::none_of(volumes.begin(), volumes.end(),
                            [&](const auto& v) { return SamePlugging(v, gone); });
    });
    DeviceSearch result;
    // The volume is taken by value: a volume mounted here gets its new mount point in this copy
    // only, and DeviceFileOn then uses it.
    for (platform::RemovableVolume volume : volumes) {
        if (volume.label == kDeviceLabel && volume.mountPoint.empty() && !volume.device.empty() &&
            mount_ && std::none_of(refused_.begin(), refused_.end(), [&](const auto& r) {
                return SamePlugging(r, volume);
            })) {
            const platform::MountOutcome outcome = mount_(volume);
            // A refused volume is skipped at once. In later searches it fails the refused_ check,
            // stays unmounted, yields no path and is not reported again.
            if (outcome.refusal != platform::MountRefusal::None) {
                refused_.push_back(volume);
                result.refused.push_back({volume, outcome});
                continue;
            }
            volume.mountPoint = outcome.mountPoint;
        }
        std::optional<std::string> path = DeviceFileOn(volume);
        if (path && !(taken && taken(*path))) {
            result.path = std::move(path);
            // The first path not taken ends the search, so labelled volumes further on are not
            // mounted.
            break;
        }
    }
    return result;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) {
        return same;
    }
    // equivalent fails when either path does not exist. The paths are then compared as absolute,
    // normalized text without resolving links, so "/a/b/../c" equals "/a/c".
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

bool CanOpenFile(const std::string& path) {
    CExclusiveFile file;
    return file.Open(path, O_RDONLY);
}

std::optional<std::uint32_t> ReadFileSerial(const std::string& path) {
    CExclusiveFile file;
    if (!file.Open(path, O_RDONLY)) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 4> bytes{};
    const ssize_t n =
        ::pread(file.Fd(), bytes.data(), bytes.size(), static_cast<off_t>(image::kSerialNumber));
    if (n != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    // The bytes are read little-endian: 0x01, 0x02, 0x00, 0x00 give 513.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace cambiora
