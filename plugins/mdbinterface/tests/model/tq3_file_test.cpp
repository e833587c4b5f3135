// .tq3 files: the 42 device-order bytes, checked by an independent reader (Python's struct
// module), and loads of short, exact and long files.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/Tq3File.h"
#include "harness/run_program.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/TempDir.h"

using namespace tq3mdb;

namespace {

TQ3ConfigBlock Sample() {
    TQ3ConfigBlock block;
    block.firstByte = 0x5A;
    block.serialNumber = 0x01020304;
    block.mode = kModeBinary;
    block.currencyCode = 0x1978;
    block.scalingFactor = 5;
    block.decimalPlaces = 2;
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        block.coinValues[i] = static_cast<std::uint16_t>(0x0100 * i + i + 1);
    }
    return block;
}

} // namespace

TEST(Tq3File, SavedBytesAreBigEndianAsAnIndependentReaderSeesThem) {
    testsupport::TempDir dir;
    const std::string path = dir.File("config.tq3");
    ASSERT_TRUE(SaveTq3File(path, Sample()));
    EXPECT_EQ(testsupport::ReadWholeFile(path).size(), kBlockSize);
    const auto out =
        devsim::RunProgram({"python3", "-c",
                            "import struct,sys\n"
                            "d=open(sys.argv[1],'rb').read()\n"
                            "assert len(d)==42\n"
                            "print(' '.join(str(v) for v in struct.unpack('>BIBHBB16H', d)))\n",
                            path});
    ASSERT_TRUE(out) << "python3 is needed for this test";
    std::string expected = "90 16909060 1 6520 5 2";
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        expected += " " + std::to_string(0x0100 * i + i + 1);
    }
    EXPECT_EQ(*out, expected + "\n");
}

TEST(Tq3File, LoadTakesTheFirst42BytesAndKeepsTheShownSerial) {
    testsupport::TempDir dir;
    const std::string path = dir.File("other.tq3");
    ASSERT_TRUE(SaveTq3File(path, Sample()));
    const std::string saved = testsupport::ReadWholeFile(path);

    struct Case {
        std::size_t size;
        Tq3LoadStatus status;
    };
    for (const Case c : {Case{41, Tq3LoadStatus::TooShort}, Case{42, Tq3LoadStatus::Ok},
                         Case{50, Tq3LoadStatus::Ok}, Case{0, Tq3LoadStatus::TooShort}}) {
        std::string bytes = saved.substr(0, std::min(c.size, saved.size()));
        bytes.resize(c.size, '\xEE');
        testsupport::WriteWholeFile(path, bytes);
        const Tq3LoadResult loaded = LoadTq3File(path);
        ASSERT_EQ(loaded.status, c.status) << c.size;
        if (c.status == Tq3LoadStatus::Ok) {
            TQ3ConfigBlock expected = Sample();
            expected.serialNumber = 99;
            EXPECT_EQ(LoadedConfiguration(loaded.image, 99), expected) << c.size;
        }
    }
    EXPECT_EQ(LoadTq3File(dir.File("missing.tq3")).status, Tq3LoadStatus::CannotOpen);
}

TEST(Tq3File, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    testsupport::TempDir dir;
    EXPECT_FALSE(SaveTq3File(dir.File("no/such.tq3"), Sample()));
    EXPECT_TRUE(dir.Entries().empty());
}

// A save killed in the middle of its write leaves the old file whole and a temporary file
// beside it; the next save removes that.
TEST(Tq3File, NextSaveRemovesWhatAKilledSaveLeft) {
    testsupport::TempDir dir;
    const std::string path = dir.File("config.tq3");
    testsupport::WriteWholeFile(path, "old");
    ASSERT_TRUE(testsupport::KilledWhileWriting([&] { SaveTq3File(path, Sample()); }));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "old");
    ASSERT_EQ(testsupport::TemporariesBeside(path).size(), 1u);

    ASSERT_TRUE(SaveTq3File(path, Sample()));
    EXPECT_EQ(testsupport::ReadWholeFile(path).size(), kBlockSize);
    EXPECT_EQ(testsupport::TemporariesBeside(path), std::vector<std::string>{});
}

// A FIFO typed into the file dialog is refused at once (a blocking open waits for a writer for
// ever); the file loads, and so does a link to it the user chose, and a save through that link
// updates the file and keeps the link.
TEST(Tq3File, AFifoIsRefusedAtOnceAndAUsersLinkIsFollowed) {
    testsupport::TempDir dir;
    const std::string fifo = dir.File("typed.tq3");
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    Tq3LoadResult fromFifo;
    fromFifo.status = Tq3LoadStatus::Ok;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(fifo, [&] { fromFifo = LoadTq3File(fifo); }));
    EXPECT_EQ(fromFifo.status, Tq3LoadStatus::CannotOpen);

    const std::string file = dir.File("saved.tq3");
    ASSERT_TRUE(SaveTq3File(file, Sample()));
    const std::string link = dir.File("link.tq3");
    std::filesystem::create_symlink(file, link);
    EXPECT_EQ(LoadTq3File(link).status, Tq3LoadStatus::Ok);
    EXPECT_EQ(LoadTq3File(file).status, Tq3LoadStatus::Ok);
    testsupport::WriteWholeFile(file, "short");
    ASSERT_TRUE(SaveTq3File(link, Sample()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testsupport::ReadWholeFile(file).size(), kBlockSize);
}
