// The mount table's reading, the $PANTEGRA_VOLUMES stand-ins, and the watcher's arrival and
// removal reports on them. The machine's volumes from udev: udev/volumes_udev_test.cpp.
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "test_support.h"
#include "volume_reports.h"

namespace {

namespace fs = std::filesystem;
using platform::RemovableVolume;
using platform::VolumeEvent;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::WriteFile;

// Keys are the major:minor field. 8:1 maps to "/". 8:17 is mounted twice with root "/", and the
// first mount wins with \040 turned into a space. 8:33 has only the /Audit root, so it is absent.
// The garbage line and the short line are skipped.
TEST(VolumesTest, MountTableGivesEachDeviceItsFirstMountOfTheWholeFilesystem) {
    const std::map<std::string, std::string> mounts = platform::ParseMountTable(
        "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "52 21 8:17 / /media/u/MY\\040DISK rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
        "53 21 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n"
        // A folder of the volume bound elsewhere is not where the volume is.
        "54 21 8:33 /Audit /mnt/audit rw - vfat /dev/sdc1 rw\n"
        "garbage line\n"
        "55 21 8:48\n");
    const std::map<std::string, std::string> expected = {{"8:1", "/"},
                                                         {"8:17", "/media/u/MY DISK"}};
    EXPECT_EQ(mounts, expected);
}

TEST(VolumesTest, StandInFolderListsItsSubdirectoriesAndOverridesTheMachine) {
    TempDir root;
    fs::create_directories(root.File("KEYDISK"));
    fs::create_directories(root.File("Another One"));
    WriteFile(root.File("not-a-volume.txt"), "x");

    // Each subdirectory is one volume labelled with its folder name, with the other fields empty
    // or zero; the text file is not a volume. The comparison fixes the order shown.
    const std::vector<RemovableVolume> expected = {
        {root.File("Another One"), "", "Another One", "", 0},
        {root.File("KEYDISK"), "", "KEYDISK", "", 0},
    };
    EXPECT_EQ(platform::ListStandInVolumes(root.Path()), expected);
    // With the variable set, the list from the folder replaces the machine's volumes.
    ScopedEnv env("PANTEGRA_VOLUMES", root.Path());
    EXPECT_EQ(platform::ListRemovableVolumes(), expected);

    // A variable naming a missing folder gives an empty list instead of the machine's volumes.
    ScopedEnv missing("PANTEGRA_VOLUMES", root.File("absent"));
    EXPECT_TRUE(platform::ListRemovableVolumes().empty());
}

TEST(VolumesTest, WatcherReportsArrivalThenRemovalButNotWhatWasThereAtStart) {
    TempDir root;
    fs::create_directories(root.File("PRESENT"));
    ScopedEnv env("PANTEGRA_VOLUMES", root.Path());
    platform_test::VolumeReports reports(&RemovableVolume::label);
    // The watcher checks the folder every 20 ms. PRESENT existed before Start, so the first report
    // must be STICK.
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
    // Stop has ended the watcher once it returns.
    EXPECT_FALSE(watcher.IsRunning());
}

} // namespace
