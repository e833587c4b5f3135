// Writing the configuration image onto a FAT disk, as a change-giver's disk is: nearly full, as
// it can be with its audit files, the image is written where the file has room to be written
// in place; where it has not, the disk is said to be full and the file left as it was; no
// temporary file stays on the disk. With room, the image goes through a copy, also on a disk
// mounted for every user, so a write cut part way leaves the old image whole.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fat_disk.h"
#include "files/ConfigFile.h"
#include "image_files.h"
#include "model/KGTexts.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unprivileged.h"

namespace {

using namespace cambiora;

constexpr std::uint32_t kOnDisk = 1000;

// The work folder (image and mount) reachable by the user the tests become.
void OpenToEveryUser(const testsupport::TempDir& work) {
    namespace fs = std::filesystem;
    fs::permissions(work.Path(), fs::perms::others_exec, fs::perm_options::add);
}

// What a write of `file` said: whether it wrote and its message.
std::string Said(const FileOutcome& outcome) {
    return std::to_string(outcome.ok) + " " + std::to_string(outcome.message.value_or(0));
}

TEST(FullDisk, AnImageIsWrittenInPlaceWhereACopyHasNoRoomOrTheDiskIsSaidFull) {
    const struct {
        const char* what;
        long free;             // bytes free on the disk before the write
        std::size_t existing;  // size of the file already there; 0: none
        const char* name;      // the window's file
        std::uint32_t message; // what the write says
        bool written;          // the file holds the window's image afterwards
        bool everyUser;        // mounted for every user and written by another than root
    } cases[] = {
        {"room for less than a copy", 4096, kImageSize, "Config.KG6", kIdsSavedConfiguration, true,
         false},
        {"no room at all", 0, kImageSize, "Config.KG6", kIdsSavedConfiguration, true, false},
        // A longer file (accepted on reading) cannot take the image in place.
        {"a longer file", 4096, 6000, "Config.KG6", kIdsDiskFull, false, false},
        {"a new file", 4096, 0, "New.kg6", kIdsDiskFull, false, false},
        {"room for less than a copy, for every user", 4096, kImageSize, "Config.KG6",
         kIdsSavedConfiguration, true, true},
        {"a new file, for every user", 4096, 0, "New.kg6", kIdsDiskFull, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir work;
        OpenToEveryUser(work);
        cgtest::CFatDisk disk(work.Path());
        std::string old = cgtest::Bytes(cgtest::MakeImage(kOnDisk));
        old.resize(c.existing, 'x');
        cgtest::CFatDisk::Files files;
        if (c.existing != 0) {
            files.emplace_back("Config.KG6", old);
        }
        const std::string why = disk.MakeNearlyFull(files, c.free, c.everyUser);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }

        CKGConfigFile file(disk.MountPoint() + "/" + c.name);
        file.Image() = cgtest::MakeImage(2000);
        file.Image().SetU8(image::kLocation, 'N');
        const std::optional<std::string> said =
            c.everyUser
                ? testsupport::AsUnprivileged([&] { return Said(file.WriteConfiguration()); })
                : Said(file.WriteConfiguration());
        if (!said) {
            GTEST_SKIP() << "runs as root and cannot become another user here";
        }
        EXPECT_EQ(*said, Said({c.written, c.message, std::nullopt}));
        disk.Unmount();

        // The disk holds what it held, nothing beside it, and as much room as before.
        std::vector<std::string> names = {"FILLER.BIN"};
        if (c.existing != 0) {
            names.insert(names.begin(), "Config.KG6");
        }
        EXPECT_EQ(disk.RootNames(), names);
        EXPECT_EQ(disk.FreeBytes(), c.free);
        const std::optional<std::string> bytes = disk.CopyOut(c.name);
        if (c.written) {
            CKGImage expected = file.Image(); // the device's own fields are the file's
            expected.SetU32(image::kSerialNumber, kOnDisk);
            expected.StoreChecksum();
            EXPECT_TRUE(bytes == cgtest::Bytes(expected)) << "the image is not in the file";
        } else if (c.existing != 0) {
            EXPECT_TRUE(bytes == old) << "the file changed";
        } else {
            EXPECT_EQ(bytes, std::nullopt);
        }
    }
}

// A disk mounted for every user shows every file as root's with every permission, whoever
// wrote it: a copy renamed over the image keeps all of that, so a user with room on it gets
// the copy, and a write cut part way (the program killed, the disk pulled) leaves the old image
// whole; the next write takes away what the cut one left.
TEST(FullDisk, OnADiskMountedForEveryUserACutWriteLeavesTheOldImageWhole) {
    testsupport::TempDir work;
    OpenToEveryUser(work);
    cgtest::CFatDisk disk(work.Path());
    const std::string old = cgtest::Bytes(cgtest::MakeImage(kOnDisk));
    std::string why = disk.Make({{"Config.KG6", old}});
    if (why.empty()) {
        why = disk.Mount(/*readOnly=*/false, /*forEveryUser=*/true);
    }
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string path = disk.MountPoint() + "/Config.KG6";
    CKGConfigFile file(path);
    file.Image() = cgtest::MakeImage(2000);
    file.Image().SetU8(image::kLocation, 'N');

    const std::optional<std::string> cut = testsupport::AsUnprivileged([&] {
        if (::access(path.c_str(), R_OK | W_OK) != 0) {
            return std::string("cannot reach the disk");
        }
        // Cut once the new location is written, before the checksum.
        const bool killed = testsupport::KilledWhileWriting([&] { file.WriteConfiguration(); },
                                                            image::kLocation + 1);
        return std::string(killed ? "killed" : "finished");
    });
    if (!cut || *cut == "cannot reach the disk") {
        GTEST_SKIP() << "no other user can write the disk here";
    }
    ASSERT_EQ(*cut, "killed");
    EXPECT_TRUE(testsupport::ReadWholeFile(path) == old) << "a cut write tore the image";

    const std::optional<std::string> whole =
        testsupport::AsUnprivileged([&] { return Said(file.WriteConfiguration()); });
    EXPECT_EQ(whole, Said({true, kIdsSavedConfiguration, std::nullopt}));
    disk.Unmount();
    CKGImage expected = file.Image();
    expected.SetU32(image::kSerialNumber, kOnDisk);
    expected.StoreChecksum();
    EXPECT_TRUE(disk.CopyOut("Config.KG6") == cgtest::Bytes(expected));
    EXPECT_EQ(disk.RootNames(), std::vector<std::string>{"Config.KG6"});
}

} // namespace
