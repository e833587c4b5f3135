// The raw dump: its proposed name and the image written unchanged.
#include "files/RawDump.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace tallivon {
namespace {

TEST(RawDump, ProposedNameAndExtension) {
    // TZ is pinned to UTC, and tzset makes the C library read it again, so the timestamp in the
    // name does not depend on the machine's zone.
    testsupport::ScopedEnv tz("TZ", std::string("UTC"));
    ::tzset();
    // 1299315423 seconds in UTC is 2011-03-05 08:57:03, and the largest 32-bit serial is printed
    // in full.
    EXPECT_EQ(ProposedDumpName(4294967295u, 1299315423), "TALLIVON_4294967295_DUMP_20110305085703");
    EXPECT_STREQ(kDumpExtension, "dmp");
    EXPECT_STREQ(kDumpFilter, "Tallivon Dumps (*.dmp)|*.dmp||");
}

// The pre-filled text is longer than the later empty write, so the empty-file check below shows
// the file is truncated.
TEST(RawDump, ImageWrittenByteForByte) {
    testsupport::TempDir dir;
    std::vector<std::uint8_t> image(70000);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 31);
    }
    const std::string path = dir.File("TALLIVON_1_DUMP_x.dmp");
    testsupport::WriteWholeFile(path, "older and longer content than nothing");
    ASSERT_TRUE(WriteRawDump(path, image.data(), image.size()));
    EXPECT_EQ(testsupport::ReadWholeFile(path), std::string(image.begin(), image.end()));
    ASSERT_TRUE(WriteRawDump(path, nullptr, 0));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "");
    // Fails because the folder "gone" does not exist in the temporary directory.
    EXPECT_FALSE(WriteRawDump(dir.File("gone/x.dmp"), image.data(), image.size()));
}

} // namespace
} // namespace tallivon
