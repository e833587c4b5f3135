// Names typed into a file dialog reach the loaders as they are: a FIFO (whose blocking open
// waits for a writer for ever) is refused at once by every loader, while the file itself loads,
// and so does a link to it the user chose; a save through that link keeps the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "files/CoinIdFile.h"
#include "files/FileIo.h"
#include "files/ToleranceFile.h"
#include "model/ChannelFiles.h"
#include "model/ValidatorTextIds.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

namespace qv4hd {
namespace {

TEST(FileLoads, EveryLoaderRefusesAFifoAtOnce) {
    testsupport::TempDir dir;
    const std::string fifo = dir.File("typed.csv");
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    std::vector<std::uint32_t> told;
    const ChannelFileUi ui{[](std::uint32_t) { return true; },
                           [&](std::uint32_t m) { told.push_back(m); }};
    const struct {
        const char* loader;
        std::function<bool()> loads; // true unless it refused the file as one it cannot open
    } cases[] = {
        {"channels (.csv)",
         [&] {
             return LoadChannelFile(fifo, 27, {}, ui).has_value() ||
                    told != std::vector<std::uint32_t>{kIdsErrorOpeningFile};
         }},
        {"clone (.qvd)", [&] { return ReadFileBytes(fifo, 0x10000).has_value(); }},
        {"normalisation",
         [&] {
             std::uint32_t message = 0;
             return ReadNrxFile(fifo, 1, message).has_value() || message != kIdsErrorOpeningFile;
         }},
        {"tolerances", [&] { return ReadToleranceFile(fifo).has_value(); }},
        {"coin identifiers",
         [&] {
             std::array<CoinId, kCoinCount> ids{};
             return LoadCoinIdFile(fifo, ids);
         }},
    };
    for (const auto& c : cases) {
        told.clear();
        bool loaded = true;
        EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(fifo, [&] { loaded = c.loads(); }))
            << c.loader << " waits on the FIFO";
        EXPECT_FALSE(loaded) << c.loader;
    }
}

TEST(FileLoads, AUsersLinkLoadsAndASaveThroughItKeepsIt) {
    testsupport::TempDir dir;
    const std::string file = dir.File("clone.qvd");
    testsupport::WriteWholeFile(file, "QV4 clone bytes");
    std::filesystem::create_symlink(file, dir.File("link.qvd"));
    for (const std::string& path : {file, dir.File("link.qvd")}) {
        const auto bytes = ReadFileBytes(path, 100);
        ASSERT_TRUE(bytes) << path;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "QV4 clone bytes");
    }
    EXPECT_FALSE(ReadFileBytes(dir.Path(), 100)); // a folder

    const std::string channels = dir.File("channels.csv");
    const std::vector<std::uint8_t> saved = {'1', ';', '2', '\r', '\n'};
    testsupport::WriteWholeFile(channels, "older");
    std::filesystem::create_symlink(channels, dir.File("link.csv"));
    ASSERT_TRUE(WriteFileWhole(dir.File("link.csv"), saved));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.csv")));
    EXPECT_EQ(testsupport::ReadWholeFile(channels), "1;2\r\n");
    EXPECT_EQ(ReadFileBytes(dir.File("link.csv"), 100), saved);
}

} // namespace
} // namespace qv4hd
