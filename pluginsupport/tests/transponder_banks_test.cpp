/*
 * Checks the byte layouts that DecodeBank and EncodeBank apply to a 16-byte transponder bank. Each
 * LayoutCase gives, for one layout, which source byte lands where when decoding and when encoding.
 * The parameterised tests run both directions on a known sequence and check that each undoes the
 * other and leaves its source alone. They also check that the result is the same when source and
 * destination are the same bank. Unknown layout numbers make both calls fail without writing, and
 * CTransponderBanks starts with every bank zeroed.
 */
#include <gtest/gtest.h>

#include "pluginsupport/TransponderBanks.h"

namespace {

// Fills the bank with first, first+1, ...; e.g. Sequence(0x40) holds 0x40..0x4F, so each byte's
// value shows where it came from.
TransponderBank Sequence(std::uint8_t first) {
    TransponderBank bank{};
    for (std::size_t i = 0; i < bank.size(); ++i) {
        bank[i] = static_cast<std::uint8_t>(first + i);
    }
    return bank;
}

// Decoding puts device byte perm[i] at image byte i.
struct LayoutCase {
    int layout;
    // For the bank 4 layout, image byte 4 is device byte decodeFrom[4] = 5.
    TransponderBank decodeFrom;
    TransponderBank encodeFrom; // device byte i comes from image byte encodeFrom[i]
};

// Three layouts only swap pairs, so each table is its own inverse and appears twice. For the bank
// 4 layout the encode table inverts the decode table: decoding puts device byte 7 at image byte 5,
// so encodeFrom[7] is 5.
const LayoutCase kLayouts[] = {
    {kLayoutBank2,
     {2, 3, 0, 1, 5, 4, 7, 6, 8, 9, 10, 11, 13, 12, 14, 15},
     {2, 3, 0, 1, 5, 4, 7, 6, 8, 9, 10, 11, 13, 12, 14, 15}},
    {kLayoutBank3,
     {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 12, 13, 14, 15},
     {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 12, 13, 14, 15}},
    {kLayoutBank4,
     {1, 0, 3, 2, 5, 7, 4, 9, 6, 11, 8, 10, 12, 13, 14, 15},
     {1, 0, 3, 2, 6, 4, 8, 5, 10, 7, 11, 9, 12, 13, 14, 15}},
    {kLayoutBank3Alt,
     {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13},
     {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "layout " << c.layout;
}

class BankLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BankLayout, DecodeAndEncodeFollowTheLayoutAndRoundTrip) {
    const LayoutCase& c = GetParam();
    const TransponderBank device = Sequence(0x40);
    TransponderBank image{};
    ASSERT_TRUE(DecodeBank(image, c.layout, device));
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(image[i], device[c.decodeFrom[i]]) << "image byte " << i;
    }
    EXPECT_EQ(device, Sequence(0x40)); // source untouched

    const TransponderBank imageCopy = image;
    TransponderBank back{};
    // Encoding the decoded image must restore the device bytes exactly and leave the image as it
    // was.
    ASSERT_TRUE(EncodeBank(image, c.layout, back));
    EXPECT_EQ(back, device);
    EXPECT_EQ(image, imageCopy);

    // Encoding on its own follows the inverse table, and decoding undoes it.
    const TransponderBank freshImage = Sequence(0x80);
    TransponderBank encoded{};
    ASSERT_TRUE(EncodeBank(freshImage, c.layout, encoded));
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(encoded[i], freshImage[c.encodeFrom[i]]) << "device byte " << i;
    }
    TransponderBank decoded{};
    ASSERT_TRUE(DecodeBank(decoded, c.layout, encoded));
    EXPECT_EQ(decoded, freshImage);
}

TEST_P(BankLayout, ConvertsInPlace) {
    const LayoutCase& c = GetParam();
    TransponderBank bank = Sequence(0);
    TransponderBank expected{};
    // The out-of-place result is the reference; decoding in place must match it, so no byte may be
    // overwritten before it has been read.
    DecodeBank(expected, c.layout, bank);
    ASSERT_TRUE(DecodeBank(bank, c.layout, bank));
    EXPECT_EQ(bank, expected);
    ASSERT_TRUE(EncodeBank(bank, c.layout, bank));
    // Encoding in place then gives the original sequence back.
    EXPECT_EQ(bank, Sequence(0));
}

// Names each instance after its layout constant's value.
INSTANTIATE_TEST_SUITE_P(Layouts, BankLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    return "Layout" + std::to_string(info.param.layout);
});

TEST(TransponderBanks, Layout2DecodesTheDocumentedExample) {
    TransponderBank image{};
    // Decoding 00..0F with the bank 4 layout, written out as literal bytes that must agree with
    // that layout's table row.
    ASSERT_TRUE(DecodeBank(image, kLayoutBank4, Sequence(0)));
    const TransponderBank expected = {0x01, 0x00, 0x03, 0x02, 0x05, 0x07, 0x04, 0x09,
                                      0x06, 0x0B, 0x08, 0x0A, 0x0C, 0x0D, 0x0E, 0x0F};
    EXPECT_EQ(image, expected);
}

TEST(TransponderBanks, UnknownLayoutLeavesTheDestination) {
    // Layout numbers not covered by the table, including a negative one: both calls return false
    // and the destination keeps its 0xA0 sequence.
    for (const int layout : {3, -1, 28, 30, 255}) {
        TransponderBank dest = Sequence(0xA0);
        EXPECT_FALSE(DecodeBank(dest, layout, Sequence(0)));
        EXPECT_EQ(dest, Sequence(0xA0));
        EXPECT_FALSE(EncodeBank(Sequence(0), layout, dest));
        EXPECT_EQ(dest, Sequence(0xA0));
    }
}

TEST(TransponderBanks, EveryBankStartsZeroed) {
    // Construct over dirty memory so a bank the constructor forgets shows up.
    alignas(CTransponderBanks) unsigned char storage[sizeof(CTransponderBanks)];
    std::fill(std::begin(storage), std::end(storage), 0xCC);
    // Placement new builds the object over the 0xCC bytes, so a bank still holding 0xCC was never
    // cleared.
    auto* banks = new (storage) CTransponderBanks();
    const TransponderBank zero{};
    for (const TransponderBank* bank :
         {&banks->bank0, &banks->bank1, &banks->bank2, &banks->bank3, &banks->bank3Alt,
          &banks->bank4, &banks->bank5, &banks->bank6, &banks->bank7}) {
        EXPECT_EQ(*bank, zero);
    }
    // The storage is a plain array, so the destructor is called explicitly and no delete follows.
    banks->~CTransponderBanks();
}

} // namespace
