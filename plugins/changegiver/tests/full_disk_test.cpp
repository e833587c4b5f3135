// Writing the configuration image onto a FAT disk that is nearly full, as a change-giver's disk
// can be with its audit files: the image is written where the file has room to be written in
// place; where it has not, the disk is said to be full and the file left as it was; no
// temporary file stays on the disk.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fat_disk.h"
#include "files/ConfigFile.h"
#include "image_files.h"
#include "model/KGTexts.h"
#include "testsupport/TempDir.h"

namespace {

using namespace cambiora;

constexpr std::uint32_t kOnDisk = 1000;

TEST(FullDisk, AnImageIsWrittenInPlaceWhereACopyHasNoRoomOrTheDiskIsSaidFull) {
    const struct {
        const char* what;
        long free;             // bytes free on the disk before the write
        std::size_t existing;  // size of the file already there; 0: none
        const char* name;      // the window's file
        std::uint32_t message; // what the write says
        bool written;          // the file holds the window's image afterwards
    } cases[] = {
        {"room for less than a copy", 4096, kImageSize, "Config.KG6", kIdsSavedConfiguration, true},
        {"no room at all", 0, kImageSize, "Config.KG6", kIdsSavedConfiguration, true},
        // A longer file (accepted on reading) cannot take the image in place.
        {"a longer file", 4096, 6000, "Config.KG6", kIdsDiskFull, false},
        {"a new file", 4096, 0, "New.kg6", kIdsDiskFull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir work;
        cgtest::CFatDisk disk(work.Path());
        std::string old = cgtest::Bytes(cgtest::MakeImage(kOnDisk));
        old.resize(c.existing, 'x');
        cgtest::CFatDisk::Files files;
        if (c.existing != 0) {
            files.emplace_back("Config.KG6", old);
        }
        const std::string why = disk.MakeNearlyFull(files, c.free);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }

        CKGConfigFile file(disk.MountPoint() + "/" + c.name);
        file.Image() = cgtest::MakeImage(2000);
        file.Image().SetU8(image::kLocation, 'N');
        const FileOutcome outcome = file.WriteConfiguration();
        EXPECT_EQ(outcome.ok, c.written);
        EXPECT_EQ(outcome.message, c.message);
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

} // namespace
