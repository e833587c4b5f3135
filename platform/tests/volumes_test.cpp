// Removable volumes from a mount table and a /sys tree built in a temporary folder, the
// $PANTEGRA_VOLUMES stand-ins, and the watcher's arrival and removal reports.
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::RemovableVolume;
using platform::VolumeEvent;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::WriteFile;

// A /sys/dev/block link to a disk or partition folder, as the kernel lays them out.
void AddBlockDevice(const TempDir& root, const std::string& majorMinor, const std::string& disk,
                    const std::string& partition, bool removable) {
    const fs::path diskDir = fs::path(root.Path()) / "sys/devices/pci/block" / disk;
    fs::create_directories(diskDir);
    WriteFile((diskDir / "removable").string(), removable ? "1\n" : "0\n");
    fs::path device = diskDir;
    if (!partition.empty()) {
        device = diskDir / partition;
        fs::create_directories(device);
        WriteFile((device / "partition").string(), "1\n");
    }
    fs::create_directories(fs::path(root.Path()) / "sys/dev/block");
    fs::create_symlink(device, fs::path(root.Path()) / "sys/dev/block" / majorMinor);
    fs::create_directories(fs::path(root.Path()) / "dev");
    WriteFile(root.File("dev/" + (partition.empty() ? disk : partition)), "");
}

TEST(VolumesTest, MountTableGivesTheRemovableMountsWithTheirLabels) {
    TempDir root;
    AddBlockDevice(root, "8:1", "sda", "sda1", false);
    AddBlockDevice(root, "8:17", "sdb", "sdb1", true);
    AddBlockDevice(root, "8:32", "sdc", "", true);
    fs::create_directories(root.File("by-label"));
    // Labels are escaped in the link names.
    fs::create_symlink("../dev/sdb1", root.File("by-label/MY\\x20DISK"));
    fs::create_symlink("../dev/sda1", root.File("by-label/SYSTEM"));

    const std::string dev = root.File("dev/");
    WriteFile(root.File("mountinfo"),
              "21 1 8:1 / / rw,relatime shared:1 - ext4 " + dev + "sda1 rw\n" +
                  "40 21 0:45 / /run/user/1000 rw shared:20 - tmpfs tmpfs rw\n" +
                  "52 21 8:17 / /media/u/MY\\040DISK rw,nosuid shared:30 master:2 - vfat " + dev +
                  "sdb1 rw\n" + "53 21 8:32 / /media/u/whole rw - vfat " + dev + "sdc rw\n" +
                  "garbage line\n" + "54 21 8:17 / /mnt/broken rw no-separator\n");

    const auto volumes = platform::ListMountedRemovableVolumes(
        {root.File("mountinfo"), root.File("sys"), root.File("by-label")});
    const std::vector<RemovableVolume> expected = {
        {"/media/u/MY DISK", dev + "sdb1", "MY DISK"},
        {"/media/u/whole", dev + "sdc", ""},
    };
    EXPECT_EQ(volumes, expected);
}

TEST(VolumesTest, StandInFolderListsItsSubdirectoriesAndOverridesTheMachine) {
    TempDir root;
    fs::create_directories(root.File("KEYDISK"));
    fs::create_directories(root.File("Another One"));
    WriteFile(root.File("not-a-volume.txt"), "x");

    const std::vector<RemovableVolume> expected = {
        {root.File("Another One"), "", "Another One"},
        {root.File("KEYDISK"), "", "KEYDISK"},
    };
    EXPECT_EQ(platform::ListStandInVolumes(root.Path()), expected);
    ScopedEnv env("PANTEGRA_VOLUMES", root.Path());
    EXPECT_EQ(platform::ListRemovableVolumes(), expected);

    ScopedEnv missing("PANTEGRA_VOLUMES", root.File("absent"));
    EXPECT_TRUE(platform::ListRemovableVolumes().empty());
}

// Collects the watcher's reports and lets the test wait for a number of them.
class Reports {
public:
    void Add(VolumeEvent event, const RemovableVolume& volume) {
        std::lock_guard lock(m_);
        events_.emplace_back(event, volume.label);
        cv_.notify_all();
    }
    std::vector<std::pair<VolumeEvent, std::string>> WaitFor(std::size_t count) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::pair<VolumeEvent, std::string>> events_;
};

TEST(VolumesTest, WatcherReportsArrivalThenRemovalButNotWhatWasThereAtStart) {
    TempDir root;
    fs::create_directories(root.File("PRESENT"));
    ScopedEnv env("PANTEGRA_VOLUMES", root.Path());
    Reports reports;
    platform::CVolumeWatcher watcher(
        [&](VolumeEvent e, const RemovableVolume& v) { reports.Add(e, v); },
        std::chrono::milliseconds(20));
    ASSERT_TRUE(watcher.Start());

    fs::create_directories(root.File("STICK"));
    auto events = reports.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(VolumeEvent::Arrival, std::string("STICK")));

    fs::remove(root.File("STICK"));
    events = reports.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(VolumeEvent::Removal, std::string("STICK")));

    watcher.Stop();
    EXPECT_FALSE(watcher.IsRunning());
}

} // namespace
