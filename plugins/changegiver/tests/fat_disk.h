// The change-giver's disk for tests: a FAT image labelled "Velmora" made with mkfs.vfat and
// mcopy, mounted through a loop device when the kernel allows it, else with fusefat (either for
// the one who mounts it, or for every user, as a disk mounted with uid=0 and umask=000: every
// file shows owner root and every permission, whoever made it), and shown
// as a removable volume: a symbolic link "Velmora" to the mount inside a $PANTEGRA_VOLUMES
// folder, made and removed in one step so that a watcher never sees half a disk.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/run_program.h"

namespace cgtest {

class CFatDisk {
public:
    using Files = std::vector<std::pair<std::string, std::string>>;

    // The image and its mount folder live in `work`.
    explicit CFatDisk(std::string work) : work_(std::move(work)) {}
    ~CFatDisk() {
        Unplug();
        Unmount();
    }
    CFatDisk(const CFatDisk&) = delete;
    CFatDisk& operator=(const CFatDisk&) = delete;

    // Makes the image with `files` at its root; empty on success, else why it could not.
    std::string Make(const Files& files) {
        image_ = work_ + "/disk.img";
        std::filesystem::remove(image_);
        if (!devsim::RunProgram({"mkfs.vfat", "-C", "-n", "Velmora", image_, "1440"})) {
            return "mkfs.vfat (dosfstools) cannot make a FAT image";
        }
        for (const auto& [name, bytes] : files) {
            const std::string source = work_ + "/source.bin";
            std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;
            if (!devsim::RunProgram({"mcopy", "-o", "-i", image_, source, "::" + name})) {
                return "mcopy (mtools) cannot copy into the image";
            }
        }
        return {};
    }

    // Makes the image with `files`, fills it until `leaveFree` bytes are free and mounts it
    // for writing; empty on success, else why it could not.
    std::string MakeNearlyFull(const Files& files, long leaveFree, bool forEveryUser = false) {
        std::string why = Make(files);
        if (why.empty()) {
            why = Fill(leaveFree);
        }
        return why.empty() ? Mount(/*readOnly=*/false, forEveryUser) : why;
    }

    // Fills the image (unmounted) with a file "FILLER.BIN" until `leaveFree` bytes are free;
    // empty on success, else why it could not.
    std::string Fill(long leaveFree) {
        const std::optional<long> free = FreeBytes();
        if (!free || *free < leaveFree) {
            return "mdir (mtools) cannot tell the image's free room";
        }
        const std::string filler = work_ + "/filler.bin";
        std::ofstream(filler, std::ios::binary | std::ios::trunc)
            << std::string(static_cast<std::size_t>(*free - leaveFree), '\0');
        if (!devsim::RunProgram({"mcopy", "-o", "-i", image_, filler, "::FILLER.BIN"}) ||
            FreeBytes() != leaveFree) {
            return "mcopy (mtools) cannot fill the image";
        }
        std::filesystem::remove(filler);
        return {};
    }

    // The free room of the image (unmounted), as mdir says it ("4 096 bytes free").
    std::optional<long> FreeBytes() const {
        const std::optional<std::string> listing = devsim::RunProgram({"mdir", "-i", image_, "::"});
        const std::size_t at = listing ? listing->find("bytes free") : std::string::npos;
        if (at == std::string::npos) {
            return std::nullopt;
        }
        const std::size_t start = listing->rfind('\n', at);
        std::string digits;
        for (std::size_t i = start == std::string::npos ? 0 : start; i < at; ++i) {
            if ((*listing)[i] >= '0' && (*listing)[i] <= '9') {
                digits += (*listing)[i];
            }
        }
        return digits.empty() ? std::nullopt : std::optional<long>(std::stol(digits));
    }

    // The names at the image's root (unmounted), as mdir lists them in their long form.
    std::optional<std::vector<std::string>> RootNames() const {
        const std::optional<std::string> listing =
            devsim::RunProgram({"mdir", "-a", "-b", "-i", image_, "::"});
        if (!listing) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        std::istringstream lines(*listing);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("::/", 0) == 0) {
                names.push_back(line.substr(3));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Mounts the image, for its mounter or for every user; empty on success, else why neither
    // way works here.
    std::string Mount(bool readOnly, bool forEveryUser = false) {
        mountPoint_ = work_ + "/mnt";
        std::filesystem::create_directories(mountPoint_);
        const std::string everyUser = forEveryUser ? ",uid=0,gid=0,umask=000" : "";
        if (devsim::RunProgram({"mount", "-o", (readOnly ? "loop,ro" : "loop") + everyUser, image_,
                                mountPoint_})) {
            fuse_ = false;
        } else {
            // fusefat writes only when asked with "rw+"; without it, a read-only mount. Other
            // users reach a FUSE mount only with allow_other.
            const std::string options =
                (readOnly ? "ro" : "rw+") + (forEveryUser ? ",allow_other" + everyUser : "");
            const std::vector<std::string> argv = {"fusefat", "-o", options, image_, mountPoint_};
            if (!devsim::RunProgram(argv)) {
                return "neither a loop mount nor fusefat can mount the FAT image";
            }
            fuse_ = true;
        }
        mounted_ = true;
        if (!WaitUntil([this] { return Mounted(); })) {
            return "the FAT image was not mounted in time";
        }
        return {};
    }

    void Unmount() {
        if (!mounted_) {
            return;
        }
        // A busy mount is tried again until it is free.
        WaitUntil([this] {
            return devsim::RunProgram(
                       fuse_ ? std::vector<std::string>{"fusermount", "-u", mountPoint_}
                             : std::vector<std::string>{"umount", mountPoint_})
                .has_value();
        });
        mounted_ = false;
    }

    // Shows the mount as the volume "Velmora" of `volumesFolder`, in one step.
    bool Plug(const std::string& volumesFolder) {
        const std::string staging = work_ + "/Velmora.link";
        std::error_code ec;
        std::filesystem::remove(staging, ec);
        std::filesystem::create_directory_symlink(mountPoint_, staging, ec);
        if (ec) {
            return false;
        }
        link_ = volumesFolder + "/Velmora";
        std::filesystem::rename(staging, link_, ec);
        return !ec;
    }

    // Takes the volume away again (one unlink).
    void Unplug() {
        if (!link_.empty()) {
            std::error_code ec;
            std::filesystem::remove(link_, ec);
            link_.clear();
        }
    }

    // The bytes of `name` in the image, copied out with mcopy (unmount first).
    std::optional<std::string> CopyOut(const std::string& name) const {
        const std::string out = work_ + "/copied.bin";
        std::filesystem::remove(out);
        if (!devsim::RunProgram({"mcopy", "-n", "-i", image_, "::" + name, out})) {
            return std::nullopt;
        }
        std::ifstream in(out, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    const std::string& MountPoint() const { return mountPoint_; }
    bool UsesFuse() const { return fuse_; }

private:
    bool Mounted() const {
        std::ifstream info("/proc/self/mountinfo");
        std::string line;
        while (std::getline(info, line)) {
            if (line.find(" " + mountPoint_ + " ") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    template <class Done> static bool WaitUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string work_;
    std::string image_;
    std::string mountPoint_;
    std::string link_;
    bool mounted_ = false;
    bool fuse_ = false;
};

} // namespace cgtest
