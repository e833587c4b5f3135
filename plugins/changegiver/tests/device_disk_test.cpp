// The change-giver's disk among the removable volumes, the window's checks on its file, and
// the device link's messages when the disk goes and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fat_disk.h"
#include "files/DeviceDisk.h"
#include "image_files.h"
#include "model/DeviceLink.h"
#include "model/KGTexts.h"
#include "model/StatusPanes.h"
#include "testsupport/TempDir.h"

using namespace cambiora;

namespace {

// Volume folders of a test; each is a stand-in removable volume.
class Volumes {
public:
    std::string Add(const std::string& mount, const std::string& label) {
        const std::string path = dir.File(mount);
        std::filesystem::create_directories(path);
        list.push_back(platform::RemovableVolume{path, "", label, "", 0});
        return path;
    }
    testsupport::TempDir dir;
    std::vector<platform::RemovableVolume> list;
};

// Holds an exclusive lock on a file from another process until destroyed.
class LockingChild {
public:
    explicit LockingChild(const std::string& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release[1]);
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 1 : 0;
            [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
            char c;
            n = ::read(release[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char ok = 0;
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockingChild() {
        if (pid_ > 0) {
            ::close(releaseFd_);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};

} // namespace

TEST(DeviceDisk, FirstLabelledVolumeWithTheFileInVolumeOrder) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, const char*, const char*>>
            volumes;          // mount, label, file
        const char* expected; // mount/file, or nullptr
    };
    const Case cases[] = {
        {"exact label and name", {{"a", "Velmora", "Config.KG6"}}, "a/Config.KG6"},
        {"label in other case", {{"a", "velmora", "Config.KG6"}}, nullptr},
        {"label with more", {{"a", "Velmora2", "Config.KG6"}}, nullptr},
        {"name in other case, as the disk spells it",
         {{"a", "Velmora", "CONFIG.kg6"}},
         "a/CONFIG.kg6"},
        {"volume without the file is skipped",
         {{"a", "Velmora", "Other.KG6"}, {"b", "Velmora", "Config.KG6"}},
         "b/Config.KG6"},
        {"two labelled volumes: the first",
         {{"a", "Velmora", "Config.KG6"}, {"b", "Velmora", "Config.KG6"}},
         "a/Config.KG6"},
        {"unlabelled before labelled",
         {{"a", "", "Config.KG6"}, {"b", "Velmora", "config.kg6"}},
         "b/config.kg6"},
        {"no volumes", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volumes v;
        for (const auto& [mount, label, file] : c.volumes) {
            cgtest::WriteImage(v.Add(mount, label) + "/" + file, 1);
        }
        const std::optional<std::string> found = FindDeviceFile(v.list);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, v.dir.File(c.expected));
        }
    }
}

// A device disk nobody mounted is mounted on the way, in drive-letter order, and a refused
// mount is neither tried nor reported again until the disk is plugged in anew.
TEST(DeviceDisk, SearchMountsAnUnmountedDeviceDiskAndReportsARefusalOnce) {
    testsupport::TempDir dir;
    std::vector<std::string> asked; // the devices the search asked to mount
    std::vector<std::pair<std::string, platform::MountOutcome>> answers;
    CDeviceDiskSearch search([&](const platform::RemovableVolume& v) {
        asked.push_back(v.device);
        for (const auto& [device, outcome] : answers) {
            if (device == v.device) {
                return outcome;
            }
        }
        return platform::MountOutcome{};
    });
    const auto Mounted = [&](const std::string& folder) {
        std::filesystem::create_directories(dir.File(folder));
        cgtest::WriteImage(dir.File(folder + "/Config.KG6"), 1);
        return platform::MountOutcome{platform::MountRefusal::None, dir.File(folder), ""};
    };
    const platform::MountOutcome refused{platform::MountRefusal::NotAuthorized, "", "policy"};
    const platform::RemovableVolume sdb{"", "/dev/sdb1", "Velmora", "usb", 100};
    const platform::RemovableVolume sdc{"", "/dev/sdc1", "Velmora", "usb", 200};
    const platform::RemovableVolume other{"", "/dev/sdd1", "OTHER", "usb", 50};

    // The first disk refuses, the second mounts and holds the file; the unlabelled disk is
    // never mounted.
    answers = {{"/dev/sdb1", refused}, {"/dev/sdc1", Mounted("c")}};
    DeviceSearch found = search.Search({other, sdb, sdc});
    EXPECT_EQ(found.path, dir.File("c/Config.KG6"));
    ASSERT_EQ(found.refused.size(), 1u);
    EXPECT_EQ(found.refused[0].volume.device, "/dev/sdb1");
    EXPECT_EQ(found.refused[0].outcome.refusal, platform::MountRefusal::NotAuthorized);
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/sdb1", "/dev/sdc1"}));

    // Looked at again: the refused disk is left alone, and nothing is reported.
    asked.clear();
    found = search.Search({sdb});
    EXPECT_FALSE(found.path);
    EXPECT_TRUE(found.refused.empty());
    EXPECT_TRUE(asked.empty());

    // Pulled out and plugged in again (a new arrival): tried again, and the mount works now.
    platform::RemovableVolume again = sdb;
    again.arrival = 900;
    answers = {{"/dev/sdb1", Mounted("b")}};
    found = search.Search({again});
    EXPECT_EQ(found.path, dir.File("b/Config.KG6"));
    EXPECT_TRUE(found.refused.empty());
    EXPECT_EQ(asked, std::vector<std::string>{"/dev/sdb1"});

    // A disk that is mounted already is only looked at.
    asked.clear();
    platform::RemovableVolume mounted = sdb;
    mounted.mountPoint = dir.File("b");
    EXPECT_EQ(search.Search({mounted}).path, dir.File("b/Config.KG6"));
    EXPECT_TRUE(asked.empty());
}

TEST(DeviceDisk, ExactSpellingWinsOverOtherCases) {
    Volumes v;
    const std::string root = v.Add("a", "Velmora");
    cgtest::WriteImage(root + "/CONFIG.KG6", 1);
    cgtest::WriteImage(root + "/Config.KG6", 2);
    EXPECT_EQ(FindEntryIgnoringCase(root, "Config.KG6"), "Config.KG6");
    EXPECT_EQ(FindEntryIgnoringCase(root, "config.KG6"), "CONFIG.KG6"); // first in name order
    EXPECT_FALSE(FindEntryIgnoringCase(root + "/none", "Config.KG6"));
}

TEST(DeviceDisk, FileHeldByAnotherProcessIsPassedOver) {
    Volumes v;
    const std::string first = v.Add("a", "Velmora") + "/Config.KG6";
    cgtest::WriteImage(first, 1);
    cgtest::WriteImage(v.Add("b", "Velmora") + "/Config.KG6", 2);
    {
        LockingChild child(first);
        ASSERT_TRUE(child.Locked());
        EXPECT_EQ(FindDeviceFile(v.list), v.dir.File("b/Config.KG6"));
        EXPECT_FALSE(CanOpenFile(first));
        EXPECT_FALSE(ReadFileSerial(first));
    }
    EXPECT_EQ(FindDeviceFile(v.list), first);
    EXPECT_TRUE(CanOpenFile(first));
}

// A device file the caller takes as taken (one that already has a window) is passed over, and
// the search goes on with the next disk.
TEST(DeviceDisk, SearchPassesOverATakenDeviceFile) {
    Volumes v;
    const std::string first = v.Add("a", "Velmora") + "/Config.KG6";
    const std::string second = v.Add("b", "Velmora") + "/Config.KG6";
    cgtest::WriteImage(first, 1);
    cgtest::WriteImage(second, 2);
    CDeviceDiskSearch search(nullptr);
    std::vector<std::string> taken;
    const auto isTaken = [&](const std::string& path) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& t) { return SameFile(t, path); });
    };
    EXPECT_EQ(search.Search(v.list, isTaken).path, first);
    taken = {v.dir.File("a/../a/Config.KG6")}; // the same file under another spelling
    EXPECT_EQ(search.Search(v.list, isTaken).path, second);
    taken.push_back(second);
    EXPECT_FALSE(search.Search(v.list, isTaken).path);
    EXPECT_EQ(search.Search(v.list).path, first);
}

TEST(DeviceDisk, SerialOnlyFromAWholeField) {
    testsupport::TempDir dir;
    const std::string path = dir.File("Config.KG6");
    cgtest::WriteImage(path, 0x12345678);
    EXPECT_EQ(ReadFileSerial(path), 0x12345678u);
    // 3099 bytes hold three of the serial's four.
    std::filesystem::resize_file(path, 3099);
    EXPECT_FALSE(ReadFileSerial(path));
    std::filesystem::resize_file(path, 3100); // the lost byte comes back as 0
    EXPECT_EQ(ReadFileSerial(path), 0x00345678u);
    EXPECT_FALSE(ReadFileSerial(dir.File("missing")));
    EXPECT_FALSE(CanOpenFile(dir.File("missing")));
}

TEST(DeviceDisk, ReadOnlyFatMountIsNotTheDevice) {
    testsupport::TempDir work;
    cgtest::CFatDisk disk(work.Path());
    const std::string made = disk.Make({{"Config.KG6", cgtest::Bytes(cgtest::MakeImage(7))}});
    if (!made.empty()) {
        GTEST_SKIP() << made;
    }
    const std::string mounted = disk.Mount(/*readOnly=*/true);
    if (!mounted.empty()) {
        GTEST_SKIP() << mounted;
    }
    const std::vector<platform::RemovableVolume> volumes = {
        {disk.MountPoint(), "", "Velmora", "", 0}};
    EXPECT_FALSE(FindDeviceFile(volumes)); // it must open for writing too
    EXPECT_TRUE(CanOpenFile(disk.MountPoint() + "/Config.KG6"));
    EXPECT_EQ(ReadFileSerial(disk.MountPoint() + "/config.kg6"), 7u); // FAT ignores case
}

namespace {

// The window's file as a volume event finds it, for a device whose serial is kSerial.
constexpr std::uint32_t kSerial = 1000;
const FileProbe gone{false, std::nullopt};
const FileProbe same{true, kSerial};
const FileProbe other{true, 2000};
const FileProbe shortFile{true, std::nullopt};

} // namespace

TEST(DeviceLink, MessagesOfRemovalAndArrival) {
    CKGDeviceLink link(true, kSerial);
    EXPECT_TRUE(link.AsksBeforeWriting());
    EXPECT_FALSE(link.OnArrival(same)) << "connected: an arrival says nothing";
    EXPECT_FALSE(link.OnRemoval(same)) << "the file is still there";
    EXPECT_EQ(link.OnRemoval(gone), kIdsDeviceRemoved);
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.AsksBeforeWriting());
    EXPECT_FALSE(link.OnRemoval(gone)) << "said once";
    EXPECT_FALSE(link.OnArrival(gone));
    EXPECT_EQ(link.OnArrival(other), kIdsOtherDeviceReconnected);
    EXPECT_EQ(link.OnArrival(other), kIdsOtherDeviceReconnected) << "again at every arrival";
    EXPECT_EQ(link.OnArrival(shortFile), kIdsOtherDeviceReconnected);
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(link.OnArrival(same), kIdsDeviceReconnected);
    EXPECT_TRUE(link.Connected());
    // Connected, and another device's file found (its disk swapped faster than its removal
    // was seen): a different device, no longer connected.
    EXPECT_EQ(link.OnArrival(other), kIdsOtherDeviceReconnected);
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(link.OnArrival(same), kIdsDeviceReconnected);

    CKGDeviceLink file(false, kSerial);
    EXPECT_FALSE(file.OnRemoval(gone));
    EXPECT_FALSE(file.OnArrival(same));
    EXPECT_FALSE(file.OnArrival(other));

    link.BecomeFileWindow();
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.OpenedFromDevice());
    EXPECT_FALSE(link.OnArrival(same));
}

// A message that waited for its turn is shown only when it still says what the disk is.
TEST(DeviceLink, AWaitingMessageHoldsOnlyWhileTheDiskIsAsItSays) {
    const struct {
        std::uint32_t message;
        bool connected;
        FileProbe file;
        bool holds;
    } cases[] = {
        {kIdsDeviceRemoved, false, gone, true},
        {kIdsDeviceRemoved, false, same, false},  // back meanwhile, not heard of yet
        {kIdsDeviceRemoved, true, same, false},   // back and reconnected
        {kIdsDeviceRemoved, false, other, false}, // another one in its place
        {kIdsDeviceReconnected, true, same, true},
        {kIdsDeviceReconnected, false, gone, false},
        {kIdsDeviceReconnected, false, other, false},
        {kIdsOtherDeviceReconnected, false, other, true},
        {kIdsOtherDeviceReconnected, false, shortFile, true},
        {kIdsOtherDeviceReconnected, false, gone, false},
        {kIdsOtherDeviceReconnected, true, same, false},
    };
    for (const auto& c : cases) {
        CKGDeviceLink link(true, kSerial);
        if (!c.connected) {
            ASSERT_EQ(link.OnRemoval(gone), kIdsDeviceRemoved);
        }
        EXPECT_EQ(link.StillHolds(c.message, c.file), c.holds)
            << c.message << " connected " << c.connected << " readable " << c.file.readable;
    }
}

TEST(StatusPanes, TextsOfDeviceAndFileWindows) {
    const CKGImage image = cgtest::MakeImage(4294967295u, 2, 5, 17);
    const auto device = StatusPaneTexts(image, true, "/media/Velmora/Config.KG6", BuiltInLookup());
    EXPECT_EQ(device[0], "ChangeGiver on File");
    EXPECT_EQ(device[1], "Serial : 4294967295");
    EXPECT_EQ(device[2], "FW : 2.05.17");
    EXPECT_EQ(device[3], "/media/Velmora/Config.KG6");
    const auto file =
        StatusPaneTexts(cgtest::MakeImage(0, 255, 100, 0), false, "", BuiltInLookup());
    EXPECT_EQ(file[0], "Configuration File");
    EXPECT_EQ(file[1], "Serial : 0");
    EXPECT_EQ(file[2], "FW : 255.100.00");
}
