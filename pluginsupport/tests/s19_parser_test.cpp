/*
 * Exercises CS19Parser, which reads Motorola S-record text from a caller's buffer. Init validates
 * the whole text up front, GetImageInfo reports the total data bytes and the first address, and
 * GetNextBlock hands out data one block at a time. The Blocks helper calls GetNextBlock until it
 * returns false, so each test compares the complete sequence of addresses and byte runs. The cases
 * establish that only S1 records give data, that a block never spans two records and that
 * checksums are ignored. They also show that an S1 record without data stops the iteration, and
 * that after a refused Init every call fails.
 */
#include "pluginsupport/S19Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One block as GetNextBlock reported it; defaulted equality lets whole sequences be compared with
// EXPECT_EQ.
struct Block {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Block&) const = default;
};

// Collects every block the parser still has, asking for at most maximum bytes each time.
std::vector<Block> Blocks(CS19Parser& p, std::uint32_t maximum) {
    std::vector<Block> blocks;
    std::uint8_t buffer[64];
    for (;;) {
        // Reset before every call because GetNextBlock reads count as the limit and writes back
        // the number of bytes it delivered.
        std::uint32_t count = maximum;
        std::uint32_t address = 0;
        if (!p.GetNextBlock(buffer, count, address)) {
            return blocks;
        }
        blocks.push_back({address, {buffer, buffer + count}});
    }
}

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::uint32_t Len(const std::string& s) {
    return static_cast<std::uint32_t>(s.size());
}

// Consecutive byte values starting at from; e.g. Range(0x10, 5) is 10 11 12 13 14, matching the
// data of kTwoRecords.
std::vector<std::uint8_t> Range(std::uint8_t from, std::uint8_t count) {
    std::vector<std::uint8_t> v;
    for (std::uint8_t i = 0; i < count; ++i) {
        v.push_back(static_cast<std::uint8_t>(from + i));
    }
    return v;
}

// Two records of 16 data bytes at 0x0000 and 0x0010 (checksums as written, not checked).
const std::string kTwoRecords = "S1130000000102030405060708090A0B0C0D0E0F64\r\n"
                                "S1130010101112131415161718191A1B1C1D1E1F54\r\n";

} // namespace

TEST(S19Parser, BlocksNeverCrossARecordAndTheAddressAdvances) {
    CS19Parser p;
    ASSERT_TRUE(p.Init(Bytes(kTwoRecords), Len(kTwoRecords)));
    EXPECT_EQ(Blocks(p, 32),
              (std::vector<Block>{{0x0000, Range(0x00, 16)}, {0x0010, Range(0x10, 16)}}));

    ASSERT_TRUE(p.Init(Bytes(kTwoRecords), Len(kTwoRecords)));
    EXPECT_EQ(Blocks(p, 8), (std::vector<Block>{{0x0000, Range(0x00, 8)},
                                                {0x0008, Range(0x08, 8)},
                                                {0x0010, Range(0x10, 8)},
                                                {0x0018, Range(0x18, 8)}}));
    // A maximum that does not divide the record: the rest of the record comes alone.
    ASSERT_TRUE(p.Init(Bytes(kTwoRecords), Len(kTwoRecords)));
    // With a maximum of 5, each 16-byte record splits into 5, 5, 5 and 1 bytes, giving four blocks
    // per record and eight in all. The fourth block is the lone byte at 0x000F, and the fifth
    // restarts at the second record's address, 0x0010.
    const auto blocks = Blocks(p, 5);
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[3], (Block{0x000F, {0x0F}}));
    EXPECT_EQ(blocks[4], (Block{0x0010, Range(0x10, 5)}));
}

TEST(S19Parser, OtherRecordTypesAreSkipped) {
    const std::string text =
        "S00F000068656C6C6F202020202000003C\r\n" + kTwoRecords + "S5030002FA\r\nS9030000FC\r\n";
    CS19Parser p;
    ASSERT_TRUE(p.Init(Bytes(text), Len(text)));
    std::uint32_t total = 0;
    // Starts non-zero so the check below proves GetImageInfo actually wrote 0.
    std::uint32_t start = 0xFFFF;
    ASSERT_TRUE(p.GetImageInfo(total, start));
    EXPECT_EQ(total, 32u);
    EXPECT_EQ(start, 0u);
    // Calling GetImageInfo first does not use up blocks: iteration afterwards still yields both
    // records.
    EXPECT_EQ(Blocks(p, 32).size(), 2u);
}

TEST(S19Parser, ImageInfoGivesTotalAndFirstAddress) {
    // Count 07 is two address bytes, four data bytes and a checksum; 05 leaves two data bytes; 03
    // leaves none. So the records give 4 bytes at 0x1234, 2 at 0x2000 and nothing at 0x2100.
    const std::string text = "S1071234AABBCCDD12\r\nS1052000EEFF00\r\nS1032100DB";
    CS19Parser p;
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    EXPECT_FALSE(p.GetImageInfo(total, start)); // before Init
    ASSERT_TRUE(p.Init(Bytes(text), Len(text)));
    ASSERT_TRUE(p.GetImageInfo(total, start));
    // The total is 4 + 2 + 0 = 6, and the start is the first record's address.
    EXPECT_EQ(total, 6u);
    EXPECT_EQ(start, 0x1234u);
    // The last record may end without a line end.
    EXPECT_EQ(Blocks(p, 32),
              (std::vector<Block>{{0x1234, {0xAA, 0xBB, 0xCC, 0xDD}}, {0x2000, {0xEE, 0xFF}}}));
}

TEST(S19Parser, RecordWithoutDataEndsTheIteration) {
    const std::string first = "S1030000FC\r\n" + kTwoRecords;
    CS19Parser p;
    ASSERT_TRUE(p.Init(Bytes(first), Len(first)));
    // An empty record at the front ends the iteration at once, even though valid records follow.
    EXPECT_TRUE(Blocks(p, 32).empty());

    // Cuts after the first record's 44 characters (42 of record plus CR LF) and inserts an empty
    // record at 0x0020 there.
    const std::string middle =
        kTwoRecords.substr(0, 44) + "S1030020DC\r\n" + kTwoRecords.substr(44);
    ASSERT_TRUE(p.Init(Bytes(middle), Len(middle)));
    // Only the block before the empty record is delivered.
    EXPECT_EQ(Blocks(p, 32).size(), 1u);
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    ASSERT_TRUE(p.GetImageInfo(total, start));
    EXPECT_EQ(total, 32u); // the image still counts every record: the engine sees the gap
}

TEST(S19Parser, WrongChecksumIsNotChecked) {
    std::string text = kTwoRecords;
    // Characters 40 and 41 are the first record's checksum digits; overwriting them still leaves
    // both records readable.
    text[40] = '0';
    text[41] = '0';
    CS19Parser p;
    ASSERT_TRUE(p.Init(Bytes(text), Len(text)));
    EXPECT_EQ(Blocks(p, 32).size(), 2u);
}

TEST(S19Parser, RefusesTextItCannotReadSafely) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no S1 record", "S00600004844521B\r\nS9030000FC\r\n"},
        {"count runs past the end", "S1130000000102030405\r\n"},
        {"count runs past the end, last record", kTwoRecords + "S1FF0020AABB"},
        {"header cut off", "S113"},
        {"count below 3", "S1020000FD\r\n"},
        {"count 0", "S100\r\n"},
        {"lower-case digit", "S1070000aabbccdd00\r\n"},
        {"lower-case digit in a later record", kTwoRecords + "S1050020ab0000\r\n"},
        {"non-hex digit in the data", "S1070000AABBGGDD00\r\n"},
        {"non-hex digit in the count", "S1G70000AABBCCDD00\r\n"},
        {"non-hex digit in the address", "S10700Z0AABBCCDD00\r\n"},
        {"line feed alone", "S1070000AABBCCDD00\nS1070004AABBCCDD00\n"},
        {"line feed alone after the last record", "S1070000AABBCCDD00\n"},
        {"carriage return alone", "S1070000AABBCCDD00\rS1070004AABBCCDD00\r\n"},
        {"S1 not at the start of a line", "S1070000AABBCCDD00\r\nxS1070004AABBCCDD00\r\n"},
        {"record runs past address FFFF", "S107FFFEAABBCCDD00\r\n"},
    };
    // A fresh parser for each text, so that a failure is caused by this text alone; after the
    // refused Init, GetNextBlock and GetImageInfo must fail too.
    for (const auto& c : cases) {
        CS19Parser p;
        EXPECT_FALSE(p.Init(Bytes(c.text), Len(c.text))) << c.what;
        std::uint8_t buffer[32];
        std::uint32_t count = 32;
        std::uint32_t address = 0;
        EXPECT_FALSE(p.GetNextBlock(buffer, count, address)) << c.what;
        std::uint32_t total = 0;
        EXPECT_FALSE(p.GetImageInfo(total, address)) << c.what;
    }
}

TEST(S19Parser, MissingTextOrBuffer) {
    CS19Parser p;
    // A null text or a zero length is refused.
    EXPECT_FALSE(p.Init(nullptr, 10));
    EXPECT_FALSE(p.Init(Bytes(kTwoRecords), 0));
    ASSERT_TRUE(p.Init(Bytes(kTwoRecords), Len(kTwoRecords)));
    std::uint32_t count = 32;
    std::uint32_t address = 0;
    // A null destination makes GetNextBlock fail even after a good Init.
    EXPECT_FALSE(p.GetNextBlock(nullptr, count, address));
    // The length given to Init bounds the text: a cut inside the second record is refused.
    EXPECT_FALSE(p.Init(Bytes(kTwoRecords), Len(kTwoRecords) - 10));
    // The record reaching exactly to address FFFF is fine.
    const std::string top = "S107FFFCAABBCCDD00\r\n";
    // 0xFFFC plus 4 data bytes ends exactly at 0xFFFF, whereas 0xFFFE plus 4 in the refused case
    // would pass it.
    EXPECT_TRUE(p.Init(Bytes(top), Len(top)));
}

// HexByte and HexWord accept upper-case hex digits only: lower case, a space and ':' (just after
// '9') all fail.
TEST(S19Parser, HexDigits) {
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    EXPECT_TRUE(HexByte("A5", b));
    EXPECT_EQ(b, 0xA5);
    EXPECT_TRUE(HexWord("12EF", w));
    EXPECT_EQ(w, 0x12EF);
    EXPECT_FALSE(HexByte("a5", b));
    EXPECT_FALSE(HexByte("5 ", b));
    EXPECT_FALSE(HexWord("12E:", w));
}
