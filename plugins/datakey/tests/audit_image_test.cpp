// The audit memory decoder against blocks made by the simulator's own block builder: block
// lengths and padding, check bytes summed from where the search started, the offset table,
// the sections and their bounds, and where parsing goes on after a damaged block.
#include "datakey/audit_block_builder.h"
#include "model/AuditBytes.h"
#include "model/AuditImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tallivon {
namespace {

using Bytes = std::vector<std::uint8_t>;
using devsim::BlockShape;
using devsim::BuildBlock;
using devsim::SampleAudit;
using devsim::SimAudit;

AuditParseResult Parse(const Bytes& image) {
    return ParseAuditImage(image.data(), image.size());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

void ExpectRecordIs(const HJAuditRecord& r, const SimAudit& a) {
    EXPECT_EQ(std::string(r.modelCode.begin(), r.modelCode.end()), a.model);
    EXPECT_EQ(r.serialNumber, a.serial);
    EXPECT_EQ(r.machineSerial, a.machineSerial);
    EXPECT_EQ(r.auditDate, a.auditDate);
    EXPECT_EQ(r.machineNumber, a.machineNumber);
    EXPECT_EQ(r.currencyIndex, a.currency);
    EXPECT_EQ(r.decimalPlaces, a.decimals);
    EXPECT_EQ(r.partialCounters, a.partial);
    EXPECT_EQ(r.partialResetDate, a.partialReset);
    EXPECT_EQ(r.totalCounters, a.total);
    EXPECT_EQ(r.totalCountersDate, a.totalDate);
    ASSERT_EQ(r.ProductLines(), a.cashSales.size());
    ASSERT_EQ(r.PriceLines(), a.cashPrices.size());
    for (std::size_t i = 0; i < a.cashSales.size(); ++i) {
        EXPECT_EQ(r.cashSalesByProduct[i], a.cashSales[i]) << i;
        EXPECT_EQ(r.keySalesByProduct[i], a.keySales[i]) << i;
        EXPECT_EQ(r.cashPrices[i], a.cashPrices[i]) << i;
        EXPECT_EQ(r.keyPrices[i], a.keyPrices[i]) << i;
    }
    EXPECT_EQ(r.productResetDate, a.productReset);
    EXPECT_EQ(r.noteCounts, a.noteCounts);
    EXPECT_EQ(r.noteCountsDate, a.noteDate);
    EXPECT_EQ(r.coinCounts, a.coinCounts);
    EXPECT_EQ(r.coinCountsDate, a.coinDate);
    EXPECT_EQ(r.vendCounters, a.vends);
    EXPECT_EQ(r.vendCountersDate, a.vendDate);
    EXPECT_EQ(r.precharge, a.precharge);
    EXPECT_EQ(r.prechargeKeys, a.prechargeKeys);
    EXPECT_EQ(r.prechargeResetDate, a.prechargeReset);
    EXPECT_EQ(r.noteValues, a.noteValues);
    EXPECT_EQ(r.coinValues, a.coinValues);
}

TEST(AuditBytes, PaddingMarkersAndByteOrder) {
    EXPECT_EQ(PaddedBlockLength(200), 208u);
    EXPECT_EQ(PaddedBlockLength(208), 208u);
    EXPECT_EQ(PaddedBlockLength(209), 224u);
    EXPECT_EQ(PaddedBlockLength(65535), 65536u);

    const std::string text = "xxS_VLMyyE_VLM";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    EXPECT_EQ(FindMarker(bytes, text.size(), "S_VLM"), 2u);
    EXPECT_EQ(FindMarker(bytes, text.size(), "E_VLM"), 9u);
    EXPECT_FALSE(FindMarker(bytes, 13, "E_VLM")); // would reach past the range
    const Bytes abc{0x61, 0x62, 0x63};
    EXPECT_TRUE(CheckBlockBytes(abc.data(), abc.size(), 0x26, 0x4A));
    EXPECT_FALSE(CheckBlockBytes(abc.data(), abc.size(), 0x26, 0x4B));
    std::uint32_t v = 0x01020304;
    SwapBytes32(v);
    EXPECT_EQ(v, 0x04030201u);
}

TEST(AuditImage, GoodBlocksDecodeEveryField) {
    const SimAudit a = SampleAudit(12, 10);
    SimAudit b = SampleAudit(4000000000u, 3);
    b.model = "TLEE";
    b.partial[kNotes] = 0xFFFFFFFF;
    const Bytes image = Join({BuildBlock(a), BuildBlock(b)});
    const AuditParseResult result = Parse(image);
    EXPECT_FALSE(result.corrupt);
    ASSERT_EQ(result.records.size(), 2u);
    ExpectRecordIs(result.records[0], a);
    ExpectRecordIs(result.records[1], b);
}

TEST(AuditImage, BlockLengthAndItsPadding) {
    const SimAudit a = SampleAudit(1, 2);
    const std::uint16_t minimum = devsim::MinimumBlockLength(a);
    // A length on a multiple of 16 is not padded further; one byte more pads to the next.
    const std::uint16_t even = static_cast<std::uint16_t>((minimum + 15) / 16 * 16);
    for (std::uint16_t length : {even, static_cast<std::uint16_t>(even + 1)}) {
        BlockShape shape;
        shape.length = length;
        const Bytes block = BuildBlock(a, shape);
        EXPECT_EQ(block.size(), PaddedBlockLength(length));
        EXPECT_EQ(Bytes(block.end() - 5, block.end()), (Bytes{'E', '_', 'V', 'L', 'M'}));
        const AuditParseResult result = Parse(block);
        EXPECT_FALSE(result.corrupt) << length;
        ASSERT_EQ(result.records.size(), 1u);
        EXPECT_EQ(result.records[0].blockLength, length);
    }
}

TEST(AuditImage, BadBlockThenGoodBlock) {
    BlockShape bad;
    bad.badCheckBytes = true;
    const SimAudit second = SampleAudit(2, 4);
    const AuditParseResult result =
        Parse(Join({BuildBlock(SampleAudit(1, 4), bad), BuildBlock(second)}));
    EXPECT_TRUE(result.corrupt);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].serialNumber, 2u);
}

TEST(AuditImage, FillerBetweenBlocksCountsIntoTheNextCheckBytes) {
    const Bytes filler(9, 0xAA); // zeros at the start would leave the sums as they are
    const Bytes first = BuildBlock(SampleAudit(1, 2));
    // Check bytes over the block alone: the filler makes it corrupt.
    AuditParseResult result = Parse(Join({first, filler, BuildBlock(SampleAudit(2, 2))}));
    EXPECT_TRUE(result.corrupt);
    EXPECT_EQ(result.records.size(), 1u);
    // Check bytes that include the filler: both blocks are good.
    result = Parse(Join({first, filler, BuildBlock(SampleAudit(2, 2), {}, filler)}));
    EXPECT_FALSE(result.corrupt);
    EXPECT_EQ(result.records.size(), 2u);
}

TEST(AuditImage, TrailingBytesOrNoStartMarkerStopParsing) {
    const Bytes good = BuildBlock(SampleAudit(1, 2));
    AuditParseResult result = Parse(Join({good, Bytes{0xFF, 0xFF, 0xFF}}));
    EXPECT_TRUE(result.corrupt);
    EXPECT_EQ(result.records.size(), 1u);
    // The start marker lies beyond the 1000-byte window.
    result = Parse(Join({Bytes(996, 0x00), good}));
    EXPECT_TRUE(result.corrupt);
    EXPECT_TRUE(result.records.empty());
    // At the window's last position it is found (and the lead-in must be in the sums).
    result = Parse(Join({Bytes(995, 0x00), BuildBlock(SampleAudit(1, 2), {}, Bytes(995, 0x00))}));
    EXPECT_FALSE(result.corrupt);
    EXPECT_EQ(result.records.size(), 1u);
}

TEST(AuditImage, WrongTableEntryResumesAtThatEntry) {
    BlockShape shape;
    shape.wrongEntry = 4; // the fifth entry carries the number 5
    const Bytes first = BuildBlock(SampleAudit(1, 2), shape);
    // Entries start after "ADD" at block offset 36; the fifth is 4 entries further.
    const std::size_t fifthEntry = 36 + 3 + 4 * 3;
    ASSERT_EQ(first[fifthEntry], 5);

    AuditParseResult result = Parse(Join({first, BuildBlock(SampleAudit(2, 2))}));
    EXPECT_TRUE(result.corrupt);
    EXPECT_TRUE(result.records.empty()); // the next block's sums start at that entry

    const Bytes rest(first.begin() + fifthEntry, first.end());
    result = Parse(Join({first, BuildBlock(SampleAudit(2, 2), {}, rest)}));
    EXPECT_TRUE(result.corrupt);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].serialNumber, 2u);
}

TEST(AuditImage, CoinCountsAreBigEndian) {
    SimAudit a = SampleAudit(1, 1);
    a.coinCounts[0] = 0x0102;
    a.coinCounts[14] = 0x0102;
    const AuditParseResult result = Parse(BuildBlock(a));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].coinCounts[0], 258);
    EXPECT_EQ(result.records[0].coinCounts[14], 258);
}

TEST(AuditImage, SalesSectionOf46BytesHoldsTenLines) {
    const SimAudit a = SampleAudit(1, 10);
    const AuditParseResult result = Parse(BuildBlock(a));
    ASSERT_EQ(result.records.size(), 1u);
    const HJAuditRecord& r = result.records[0];
    EXPECT_EQ(r.sectionOffsets[4] - r.sectionOffsets[3], 46);
    EXPECT_EQ(r.productBytes, 20);
    EXPECT_EQ(r.ProductLines(), 10u);
    EXPECT_EQ(r.keySalesByProduct[9], a.keySales[9]);
    EXPECT_EQ(r.productResetDate, a.productReset);
}

// Damaged blocks whose check bytes are right: never read beyond the block, never a record.
TEST(AuditImage, StructuralDamageIsCorruptNotRead) {
    const struct {
        const char* what;
        BlockShape shape;
        std::size_t lines;
    } cases[] = {
        {"no ADD",
         [] {
             BlockShape s;
             s.noAdd = true;
             return s;
         }(),
         2},
        {"no DAT",
         [] {
             BlockShape s;
             s.noDat = true;
             return s;
         }(),
         2},
        {"section 1 beyond",
         [] {
             BlockShape s;
             s.sectionPastBlock = 1;
             return s;
         }(),
         2},
        {"section 3 beyond",
         [] {
             BlockShape s;
             s.sectionPastBlock = 3;
             return s;
         }(),
         2},
        {"section 8 beyond",
         [] {
             BlockShape s;
             s.sectionPastBlock = 8;
             return s;
         }(),
         2},
        {"section 10 beyond",
         [] {
             BlockShape s;
             s.sectionPastBlock = 10;
             return s;
         }(),
         2},
        {"256 product lines", {}, 256},
    };
    for (const auto& c : cases) {
        const Bytes image =
            Join({BuildBlock(SampleAudit(1, c.lines), c.shape), BuildBlock(SampleAudit(2, 1))});
        const AuditParseResult result = Parse(image);
        EXPECT_TRUE(result.corrupt) << c.what;
        for (const HJAuditRecord& r : result.records) {
            EXPECT_NE(r.serialNumber, 1u) << c.what;
        }
    }
    // 255 lines are the most a record holds.
    const AuditParseResult full = Parse(BuildBlock(SampleAudit(1, 255)));
    EXPECT_FALSE(full.corrupt);
    ASSERT_EQ(full.records.size(), 1u);
    EXPECT_EQ(full.records[0].ProductLines(), 255u);
}

TEST(AuditImage, MisplacedEndMarkerStops) {
    Bytes block = BuildBlock(SampleAudit(1, 2));
    block[6] = static_cast<std::uint8_t>(block[6] + 16); // L one row of 16 longer
    AuditParseResult result = Parse(Join({block, Bytes(16, 0)}));
    EXPECT_TRUE(result.corrupt);
    EXPECT_TRUE(result.records.empty());
    // An L that runs past the image.
    result = Parse(block);
    EXPECT_TRUE(result.corrupt);
    EXPECT_TRUE(Parse(Bytes{}).records.empty());
    EXPECT_FALSE(Parse(Bytes{}).corrupt);
}

// Every shortened image parses without reading outside it (the sanitizer checks the reads).
TEST(AuditImage, EveryTruncationIsSafe) {
    const Bytes image = Join({BuildBlock(SampleAudit(1, 3)), BuildBlock(SampleAudit(2, 3))});
    for (std::size_t n = 0; n < image.size(); ++n) {
        const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
        const AuditParseResult result = Parse(cut);
        EXPECT_LE(result.records.size(), 1u);
        EXPECT_EQ(result.corrupt, n != 0 && n != image.size() / 2) << n;
    }
}

} // namespace
} // namespace tallivon
