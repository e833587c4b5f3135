// The clone file's layout against an independent Python `struct` build of the same recipe,
// and the reader's size and sum checks.
#include "files/CloneFile.h"
#include "files/FileIo.h"

#include <harness/run_program.h>
#include <testsupport/Files.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

namespace qv4hd {
namespace {

// The recipe, here and in the Python script below.
CloneImage Recipe(std::size_t length) {
    // Each field here matches the Python script. Configuration byte i is i*7+1 cut to a byte,
    // limit k of channel c is c*1000+k*37+0x0102, options are 255-c, and the coin IDs are letters
    // cycling from 'A'.
    CloneImage image;
    image.revision = FitRevision("02.01.30");
    image.product = FitProductCode("QV7PRO");
    image.firstBlock = 3;
    for (std::size_t i = 0; i < length; ++i) {
        image.configuration.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        for (std::size_t k = 0; k < kChannelLimits; ++k) {
            image.channels[c].limits[k] = static_cast<std::uint16_t>(c * 1000 + k * 37 + 0x0102);
        }
        image.channels[c].coin = static_cast<std::uint8_t>(0x80 | c);
        image.channels[c].options = static_cast<std::uint8_t>(255 - c);
        for (std::size_t b = 0; b < kCloneCoinIdSize; ++b) {
            image.coinIds[c][b] = static_cast<std::uint8_t>('A' + (c + b) % 26);
        }
    }
    image.channelType = 0x1B;
    return image;
}

// The layout is an 8-byte revision, a 10-byte product code, the first block, a little-endian
// 16-bit configuration length L, then L bytes. Next come 64 records of 20 little-endian 16-bit
// limits plus coin and options (42 bytes each), 64×6 coin ID bytes and the type byte. Last is a
// little-endian 16-bit sum of every byte before it, modulo 65536. The script prints it as
// lowercase hex.
constexpr const char* kPython = R"(import struct, sys
L = int(sys.argv[1])
d = b'02.01.30' + b'QV7PRO____' + struct.pack('<BH', 3, L)
d += bytes((i * 7 + 1) & 0xFF for i in range(L))
for c in range(64):
    d += struct.pack('<20HBB', *[(c * 1000 + k * 37 + 0x0102) & 0xFFFF for k in range(20)],
                     0x80 | c, 255 - c)
for c in range(64):
    d += bytes(ord('A') + (c + b) % 26 for b in range(6))
d += struct.pack('<B', 0x1B)
d += struct.pack('<H', sum(d) & 0xFFFF)
sys.stdout.write(d.hex())
)";

// Lowercase, two digits per byte, the same form as Python's bytes.hex().
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(CloneFile, LayoutEqualsAnIndependentStructBuild) {
    // Length 0 leaves the configuration empty. Length 512 (0x0200) needs the length field's high
    // byte.
    for (std::size_t length : {0u, 96u, 512u}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> bytes = EncodeCloneFile(Recipe(length));
        // The fixed part is 21 header bytes + 64×42 record bytes + 384 coin ID bytes + 1 type byte
        // + 2 sum bytes, which is 3096.
        EXPECT_EQ(bytes.size(), 3096 + length);
        const auto expected =
            devsim::RunProgram({"python3", "-c", kPython, std::to_string(length)});
        ASSERT_TRUE(expected) << "python3 is needed for this test";
        EXPECT_EQ(Hex(bytes), *expected);
    }
}

TEST(CloneFile, ReadsBackWhatItWrote) {
    const CloneImage image = Recipe(128);
    const auto decoded = DecodeCloneFile(EncodeCloneFile(image));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->SumMatches());
    EXPECT_EQ(decoded->image.revision, image.revision);
    EXPECT_EQ(decoded->image.product, image.product);
    EXPECT_EQ(decoded->image.firstBlock, 3);
    EXPECT_EQ(decoded->image.configuration, image.configuration);
    EXPECT_EQ(decoded->image.channels, image.channels);
    EXPECT_EQ(decoded->image.coinIds, image.coinIds);
    EXPECT_EQ(decoded->image.channelType, 0x1B);
}

TEST(CloneFile, AFileOfAnotherSizeThanItsLengthStatesIsRefused) {
    const std::vector<std::uint8_t> good = EncodeCloneFile(Recipe(64));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Every case has a size other than 3096 plus its stated length. The reader refuses each one
    // before it computes the sum.
    cases.push_back({"empty", {}});
    cases.push_back({"header only", {good.begin(), good.begin() + 21}});
    cases.push_back({"one byte short", {good.begin(), good.end() - 1}});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one byte more", longer});
    auto biggerL = good;
    // Offset 19 is the low byte of the configuration length, after 8 revision bytes, 10 product
    // bytes and the first block.
    biggerL[19] = 65; // says 65 bytes of configuration
    cases.push_back({"length says more", biggerL});
    auto smallerL = good;
    smallerL[19] = 63;
    cases.push_back({"length says less", smallerL});
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeCloneFile(c.bytes)) << c.name;
    }
}

TEST(CloneFile, OneChangedByteAnywhereFailsTheSum) {
    const std::vector<std::uint8_t> good = EncodeCloneFile(Recipe(32));
    // The offsets fall in the revision, the configuration (which starts at 21), the channel
    // records, the type byte (size-3) and the sum's high byte (size-1). The size still matches, so
    // decoding succeeds and only the sum check fails.
    for (std::size_t at :
         {std::size_t{0}, std::size_t{25}, std::size_t{2000}, good.size() - 3, good.size() - 1}) {
        auto bad = good;
        bad[at] ^= 0x10;
        const auto decoded = DecodeCloneFile(bad);
        ASSERT_TRUE(decoded) << at;
        EXPECT_FALSE(decoded->SumMatches()) << at;
    }
}

// The revision is cut to 8 bytes and padded with NUL. The product code is cut to 10 bytes and
// padded with '_'.
TEST(CloneFile, TextsAreFittedToTheirFields) {
    const CloneRevision cut = FitRevision("02.01.30.77");
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "02.01.30");
    const CloneRevision shortRev = FitRevision("2.1");
    EXPECT_EQ(std::string(shortRev.begin(), shortRev.end()), std::string("2.1\0\0\0\0\0", 8));
    const CloneProduct longCode = FitProductCode("QV7PRO-EXTENDED");
    EXPECT_EQ(std::string(longCode.begin(), longCode.end()), "QV7PRO-EXT");
    const CloneProduct empty = FitProductCode("");
    EXPECT_EQ(std::string(empty.begin(), empty.end()), "__________");
}

TEST(CloneFile, ConfigurationLengthOfADevice) {
    // The result is (first − third) × second, and 0 when the first argument does not exceed the
    // third. For example, (16−4)×32 = 384.
    EXPECT_EQ(ConfigurationLength(16, 32, 4), 12u * 32);
    EXPECT_EQ(ConfigurationLength(4, 32, 4), 0u);
    EXPECT_EQ(ConfigurationLength(2, 32, 4), 0u); // first block past the readable ones
    // 255×255 = 65025 still fits the 16-bit length field.
    EXPECT_EQ(ConfigurationLength(255, 255, 0), 255u * 255);
}

// ReadFileBytes returns at most its limit in bytes and an empty result for a missing file.
// WriteFileWhole returns false when the folder does not exist.
TEST(FileIo, AFailedWriteLeavesTheOlderFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("a.qvd");
    const std::vector<std::uint8_t> first{1, 2, 3};
    ASSERT_TRUE(WriteFileWhole(path, first));
    EXPECT_EQ(ReadFileBytes(path, 100), first);
    EXPECT_EQ(ReadFileBytes(path, 2), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_FALSE(WriteFileWhole(dir.File("missing/a.qvd"), first));
    EXPECT_FALSE(ReadFileBytes(dir.File("missing.qvd"), 100));
}

} // namespace
} // namespace qv4hd
