// The configuration image: its new values against an image built from the field tables by an
// independent script, the checksum's reach, and little-endian fields.
#include <gtest/gtest.h>

#include "cg_test_util.h"
#include "model/ConfigImage.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

namespace {

using cambiora::CKGImage;
using cambiora::kImageSize;
namespace image = cambiora::image;

// The script writes the expected image to a temporary file, and the check fails if the script
// cannot be run.
TEST(ConfigImage, NewImageEqualsTheOneBuiltFromTheTables) {
    testsupport::TempDir dir;
    const std::string expectedPath = dir.File("expected.kg6");
    ASSERT_TRUE(cgtest::RunPython("new_image.py", {expectedPath}).has_value());
    const std::string expected = testsupport::ReadWholeFile(expectedPath);
    ASSERT_EQ(expected.size(), kImageSize);

    CKGImage img;
    // Filling with 0xAA first means any byte that SetDefaults leaves unwritten still shows as 0xAA
    // and fails the comparison below.
    img.Raw().fill(0xAA); // whatever the image held before
    img.SetDefaults();
    for (std::size_t i = 0; i < kImageSize; ++i) {
        ASSERT_EQ(img.Raw()[i], static_cast<std::uint8_t>(expected[i])) << "offset " << i;
    }
    EXPECT_TRUE(img.ChecksumMatches());
    // The fixed first and last four bytes lie outside the checksum, so they are compared on their
    // own.
    const std::uint8_t start[] = {0x67, 0x45, 0x23, 0x01};
    const std::uint8_t end[] = {0x56, 0x34, 0x12, 0x89};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), img.Raw().begin()));
    EXPECT_TRUE(std::equal(std::begin(end), std::end(end), img.Raw().end() - 4));
}

TEST(ConfigImage, ChecksumCoversEveryByteFrom4To5115AndNotTheStartOrEndWord) {
    CKGImage img;
    img.SetDefaults();
    for (std::size_t i = 0; i < kImageSize; ++i) {
        CKGImage changed = img;
        // XOR with 0x5A changes every byte it touches, so each offset is really altered.
        changed.Raw()[i] ^= 0x5A;
        // Offsets 0 to 3 hold the start word and kEndWord onward holds the end word; the checksum
        // must not notice a change in either.
        const bool outside = i < 4 || i >= image::kEndWord;
        EXPECT_EQ(changed.ChecksumMatches(), outside) << "offset " << i;
    }
}

TEST(ConfigImage, ChecksumIsTheExclusiveOrOfTheInnerWords) {
    CKGImage img;
    // 0x11111111 XOR 0x01010101 gives 0x10101010, and the all-ones start and end words would flip
    // every bit if they were counted.
    img.SetU32(4, 0x11111111);
    img.SetU32(5108, 0x01010101);
    img.SetU32(image::kStartWord, 0xFFFFFFFF); // not counted
    img.SetU32(image::kEndWord, 0xFFFFFFFF);
    EXPECT_EQ(img.ComputeChecksum(), 0x10101010U);
    img.StoreChecksum();
    EXPECT_EQ(img.U32(image::kChecksum), 0x10101010U);
    EXPECT_TRUE(img.ChecksumMatches());
}

TEST(ConfigImage, FieldsAreLittleEndian) {
    CKGImage img;
    // 978 is 0x03D2, so its low byte 0xD2 comes first at offset 32.
    img.SetU16(image::kCurrencyCode, 978);
    // 12345 is 0x3039, which gives the bytes 0x39, 0x30, 0x00 from offset 3096.
    img.SetU32(image::kSerialNumber, 12345);
    EXPECT_EQ(img.Raw()[32], 0xD2);
    EXPECT_EQ(img.Raw()[33], 0x03);
    EXPECT_EQ(img.Raw()[3096], 0x39);
    EXPECT_EQ(img.Raw()[3097], 0x30);
    EXPECT_EQ(img.Raw()[3098], 0x00);
    EXPECT_EQ(img.SerialNumber(), 12345U);
    // The offset helpers are pinned to fixed byte positions, so any change to the field layout
    // shows up here.
    EXPECT_EQ(image::NoteValue(1), 36U);
    EXPECT_EQ(image::NoteEnable(16), 83U);
    EXPECT_EQ(image::Tube(6), 148U);
    EXPECT_EQ(image::Coin(64), 1420U);
    EXPECT_EQ(image::Token(2), 1444U);
    EXPECT_EQ(image::kPriceLineA + image::kPeriodDay, 2264U);
    EXPECT_EQ(image::kPriceLineB + image::kPeriodMonth, 3085U);
    EXPECT_EQ(image::kPriceLineB + image::kDiscountAmount, 3076U);
}

} // namespace
