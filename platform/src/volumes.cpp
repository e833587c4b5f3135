#include "platform/volumes.h"

#include "text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Mount points and sources in the mount table escape blanks, tabs, line breaks and
// backslashes as three octal digits ("\040").
std::string UnescapeOctal(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Label links escape unsafe characters as "\xHH" ("MY\x20DISK").
std::string UnescapeHex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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

std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// Whether the block device <major>:<minor> belongs to a removable disk: the device's folder
// under /sys, or its parent's for a partition, holds "removable" = 1.
bool IsRemovableBlockDevice(const std::string& sysRoot, const std::string& majorMinor) {
    std::error_code ec;
    const fs::path device = fs::canonical(fs::path(sysRoot) / "dev" / "block" / majorMinor, ec);
    if (ec) {
        return false;
    }
    const fs::path disk = fs::exists(device / "partition", ec) ? device.parent_path() : device;
    return ReadSmallFile(disk / "removable") == "1";
}

std::string LabelOf(const std::string& labelDir, const std::string& source) {
    std::error_code ec;
    const fs::path target = fs::canonical(source, ec);
    if (ec) {
        return {};
    }
    for (fs::directory_iterator it(labelDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        if (fs::canonical(it->path(), linkEc) == target && !linkEc) {
            return UnescapeHex(it->path().filename().string());
        }
    }
    return {};
}

void SortByMountPoint(std::vector<RemovableVolume>& volumes) {
    std::sort(volumes.begin(), volumes.end(),
              [](const RemovableVolume& a, const RemovableVolume& b) {
                  return a.mountPoint < b.mountPoint;
              });
}

bool Contains(const std::vector<RemovableVolume>& list, const RemovableVolume& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

} // namespace

std::vector<RemovableVolume> ListStandInVolumes(const std::string& folder) {
    std::vector<RemovableVolume> volumes;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc) && !typeEc) {
            const std::string name = it->path().filename().string();
            volumes.push_back(RemovableVolume{it->path().string(), std::string(), name});
        }
    }
    SortByMountPoint(volumes);
    return volumes;
}

std::vector<RemovableVolume> ListMountedRemovableVolumes(const VolumeSources& sources) {
    std::vector<RemovableVolume> volumes;
    std::ifstream in(sources.mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source options
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint, options, word;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint >> options)) {
            continue;
        }
        while (fields >> word && word != "-") {
        }
        std::string type, source;
        if (word != "-" || !(fields >> type >> source)) {
            continue;
        }
        if (!IsRemovableBlockDevice(sources.sysRoot, majorMinor)) {
            continue;
        }
        source = UnescapeOctal(source);
        volumes.push_back(
            RemovableVolume{UnescapeOctal(mountPoint), source, LabelOf(sources.labelDir, source)});
    }
    SortByMountPoint(volumes);
    return volumes;
}

std::vector<RemovableVolume> ListRemovableVolumes() {
    if (const char* standIn = std::getenv("PANTEGRA_VOLUMES"); standIn != nullptr) {
        return ListStandInVolumes(standIn);
    }
    return ListMountedRemovableVolumes(VolumeSources{});
}

CVolumeWatcher::CVolumeWatcher(Callback callback, std::chrono::milliseconds rescanInterval)
    : callback_(std::move(callback)), interval_(rescanInterval) {}

CVolumeWatcher::~CVolumeWatcher() {
    Stop();
}

bool CVolumeWatcher::Start() {
    if (thread_.joinable()) {
        return true;
    }
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        return false;
    }
    stopping_ = false;
    known_ = ListRemovableVolumes();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void CVolumeWatcher::Stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0) {
        ::close(stopFd_);
        stopFd_ = -1;
    }
}

void CVolumeWatcher::Run() {
    // The mount table signals a change as POLLPRI | POLLERR on an open descriptor of it.
    const int mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const int timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        1, std::min<std::chrono::milliseconds::rep>(interval_.count(), 60000)));
    while (!stopping_) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {mounts, POLLPRI, 0}};
        const int ready = ::poll(fds, mounts >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (stopping_) {
            break;
        }
        std::vector<RemovableVolume> now = ListRemovableVolumes();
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
