// The machine's volumes as udev describes them, on a fake /sys and udev database (umockdev):
// which drives count, the labels and mount points, the drive-letter order, and the watcher's
// reports of udev's events. The program runs itself again under umockdev's preload, which
// redirects libudev's reads and events to the test bed each test builds.
#include "platform/file_replace.h"
#include "platform/volumes.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <unistd.h>

#include "../test_support.h"
#include "../volume_reports.h"

namespace {

namespace fs = std::filesystem;
using platform::RemovableVolume;
using platform::VolumeEvent;
using platform_test::TempDir;
using platform_test::WriteFile;

// A fake device tree: drives (with their controllers) and the filesystems on them.
class FakeDevices {
public:
    FakeDevices() : bed_(umockdev_testbed_new()) {}
    ~FakeDevices() {
        for (gchar* path : paths_) {
            g_free(path);
        }
        g_object_unref(bed_);
    }
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    // A controller the drive hangs on ("usb", "mmc", "pci").
    std::string Controller(const std::string& subsystem, const std::string& name) {
        return Keep(umockdev_testbed_add_device(bed_, subsystem.c_str(), name.c_str(), nullptr,
                                                nullptr, nullptr));
    }
    // A disk; a `label` gives it a filesystem of its own (no partition table) with that label.
    std::string Disk(const std::string& parent, const std::string& name, int minor, bool removable,
                     const std::string& bus, const char* label = nullptr,
                     const char* arrival = "100") {
        return Block(parent, name, "disk", minor, removable, bus, label, arrival);
    }
    // An optical drive with a labelled disc in it.
    std::string Optical(const std::string& parent, const std::string& name, int minor,
                        const char* label) {
        return Block(parent, name, "disk", minor, true, "usb", label, "50", {"ID_CDROM", "1"});
    }
    std::string Partition(const std::string& disk, const std::string& name, int minor,
                          const std::string& bus, const char* label, const char* arrival) {
        return Block(disk, name, "partition", minor, false, bus, label, arrival);
    }
    void Event(const std::string& path, const char* action) {
        umockdev_testbed_uevent(bed_, path.c_str(), action);
    }
    void Remove(const std::string& path) { umockdev_testbed_remove_device(bed_, path.c_str()); }

private:
    std::string Keep(gchar* path) {
        paths_.push_back(path);
        return path;
    }
    std::string Block(const std::string& parent, const std::string& name, const char* type,
                      int minor, bool removable, const std::string& bus, const char* label,
                      const char* arrival, std::vector<const char*> extra = {}) {
        const std::string node = "/dev/" + name;
        const std::string minorText = std::to_string(minor);
        const std::string number = "8:" + minorText;
        // Attributes (name, value, ..., null), then udev's properties.
        std::vector<const char*> attributes = {"dev", number.c_str(), "removable",
                                               removable ? "1" : "0"};
        if (std::string(type) == "partition") {
            attributes = {"dev", number.c_str(), "partition", "1"};
        }
        attributes.push_back(nullptr);
        std::vector<const char*> properties = {
            "DEVTYPE", type,    "DEVNAME",         node.c_str(),       "MAJOR",
            "8",       "MINOR", minorText.c_str(), "USEC_INITIALIZED", arrival};
        if (!bus.empty()) {
            properties.insert(properties.end(), {"ID_BUS", bus.c_str()});
        }
        properties.insert(properties.end(), extra.begin(), extra.end());
        std::string encoded;
        if (label != nullptr) {
            // udev keeps the label twice: made safe ("MY_DISK") and escaped ("MY\x20DISK").
            std::string safe = label;
            for (char& c : safe) {
                if (c == ' ') {
                    c = '_';
                }
            }
            for (const char c : std::string(label)) {
                encoded += c == ' ' ? std::string("\\x20") : std::string(1, c);
            }
            labels_.push_back(safe);
            properties.insert(properties.end(),
                              {"ID_FS_USAGE", "filesystem", "ID_FS_TYPE", "vfat", "ID_FS_LABEL",
                               labels_.back().c_str(), "ID_FS_LABEL_ENC", encoded.c_str()});
        }
        properties.push_back(nullptr);
        return Keep(umockdev_testbed_add_devicev(
            bed_, "block", name.c_str(), parent.empty() ? nullptr : parent.c_str(),
            const_cast<gchar**>(attributes.data()), const_cast<gchar**>(properties.data())));
    }

    UMockdevTestbed* bed_;
    std::vector<gchar*> paths_;
    std::list<std::string> labels_;
};

TEST(UdevVolumes, PluggedDrivesInArrivalOrderMountedOrNot) {
    FakeDevices devices;
    ASSERT_TRUE(umockdev_in_mock_environment()) << "umockdev's preload is not active";
    const std::string usb = devices.Controller("usb", "1-1");
    const std::string usb2 = devices.Controller("usb", "1-2");
    const std::string sata = devices.Controller("pci", "0000:00:17.0");
    const std::string mmc = devices.Controller("mmc", "mmc0:0001");
    // The system disk: fixed, on SATA. Not offered.
    const std::string sda = devices.Disk(sata, "sda", 0, false, "ata");
    devices.Partition(sda, "sda1", 1, "ata", "SYSTEM", "5");
    // Two sticks with one label; the one on sdc came first.
    const std::string sdb = devices.Disk(usb, "sdb", 16, true, "usb");
    devices.Partition(sdb, "sdb1", 17, "usb", "Velmora", "300");
    const std::string sdc = devices.Disk(usb2, "sdc", 32, true, "usb");
    devices.Partition(sdc, "sdc1", 33, "usb", "Velmora", "200");
    // A USB enclosure the kernel calls fixed, with a label of two words; and a partition of it
    // without a filesystem.
    const std::string sdd = devices.Disk(usb, "sdd", 48, false, "usb");
    devices.Partition(sdd, "sdd1", 49, "usb", "MY DISK", "400");
    devices.Partition(sdd, "sdd2", 50, "usb", nullptr, "400");
    // A card in a built-in reader: no removable media, no bus id; formatted without partitions.
    devices.Disk(mmc, "mmcblk0", 64, false, "", "CARD", "500");
    // A disc in a USB optical drive: no removable disk, as on Windows.
    devices.Optical(usb2, "sr0", 80, "Velmora");

    TempDir dir;
    WriteFile(dir.File("mountinfo"),
              "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              "52 21 8:17 / /media/u/Velmora1 rw,nosuid shared:30 - vfat /dev/sdb1 rw\n"
              "53 21 8:17 /Audit /mnt/audit rw - vfat /dev/sdb1 rw\n"
              "54 21 8:49 / /media/u/MY\\040DISK rw - vfat /dev/sdd1 rw\n"
              "garbage line\n");

    // sdc1 nobody mounted: it is listed all the same.
    const std::vector<RemovableVolume> expected = {
        {"", "/dev/sdc1", "Velmora", "usb", 200},
        {"/media/u/Velmora1", "/dev/sdb1", "Velmora", "usb", 300},
        {"/media/u/MY DISK", "/dev/sdd1", "MY DISK", "usb", 400},
        {"", "/dev/mmcblk0", "CARD", "mmc", 500},
    };
    EXPECT_EQ(platform::ListMachineVolumes(dir.File("mountinfo")), expected);
}

TEST(UdevVolumes, WatcherReportsArrivalAndARemovalDuringAWrite) {
    FakeDevices devices;
    ASSERT_TRUE(umockdev_in_mock_environment()) << "umockdev's preload is not active";
    const std::string usb = devices.Controller("usb", "1-1");
    const std::string present = devices.Disk(usb, "sdb", 16, true, "usb", "PRESENT");
    (void)present;
    platform_test::VolumeReports reports(&RemovableVolume::device);
    platform::CVolumeWatcher watcher(
        [&](VolumeEvent e, const RemovableVolume& v) { reports.Add(e, v); });
    ASSERT_TRUE(watcher.Start());

    const std::string stick = devices.Disk(usb, "sdc", 32, true, "usb", "Velmora", "700");
    devices.Event(stick, "add");
    auto events = reports.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(VolumeEvent::Arrival, std::string("/dev/sdc")));

    TempDir dir;
    fs::create_directories(dir.File("disk"));
    platform::CAtomicFile file;
    ASSERT_TRUE(file.Create(dir.File("disk/Config.KG6")));
    ASSERT_TRUE(file.Write("KG6", 3));
    devices.Event(stick, "remove");
    devices.Remove(stick);
    fs::rename(dir.File("disk"), dir.File("gone"));
    events = reports.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(VolumeEvent::Removal, std::string("/dev/sdc")));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(fs::is_empty(dir.File("gone")));
    EXPECT_FALSE(fs::exists(dir.File("disk")));

    watcher.Stop();
}

} // namespace

int main(int argc, char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "libumockdev-preload") == nullptr) {
        const std::string with = std::string("libumockdev-preload.so.0") +
                                 (preload != nullptr ? std::string(":") + preload : "");
        ::setenv("LD_PRELOAD", with.c_str(), 1);
        // AddressSanitizer wants to be the first library loaded; the preload comes first here.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        std::perror("cannot run again under umockdev's preload");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
