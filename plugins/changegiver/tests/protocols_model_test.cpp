// The Protocols page's values on an image: every field at its offset and width, and list
// bytes beyond their lists left as read.
#include <gtest/gtest.h>

#include "model/ProtocolsModel.h"

namespace {

using namespace cambiora;
using namespace cambiora::image;

// Reading a default image and storing the result back changes no byte.
TEST(ProtocolsModel, ANewImageReadAndStoredIsUnchanged) {
    CKGImage image;
    image.SetDefaults();
    image.SetU8(kChangeOptimization, 1);
    image.SetU8(kReportLevel, 0);
    const CKGImage before = image;
    const KGProtocols v = ReadProtocols(image);
    EXPECT_EQ(v.mdbLevel, 0); // byte 2: "Level 2"
    EXPECT_EQ(v.priceMode, 1);
    EXPECT_EQ(v.maximumCredit, 5000u);
    EXPECT_EQ(v.currencyCode, 978);
    StoreProtocols(image, v);
    EXPECT_EQ(image, before);
}

TEST(ProtocolsModel, FieldsGoToTheirOffsetsInTheirWidths) {
    CKGImage image;
    KGProtocols v;
    v.displayPrice = 1;
    v.escrow = 0;
    v.overpay = 1;
    v.priceMode = 2;
    v.vendMode = 2;
    v.multiDelay = 600;
    v.timeVendLimit = 999;
    v.maximumCredit = 0x01020304;
    v.changeOptimization = 1;
    v.reportLevel = 1;
    v.mdbLevel = 1;
    v.currencyCode = 9999;
    StoreProtocols(image, v);
    // Wider fields are stored low byte first: multiDelay 600 is 0x0258, giving 0x58 at 22 and 0x02
    // at 23, and maximumCredit 0x01020304 fills 16 to 19 as 4, 3, 2, 1.
    const std::pair<std::size_t, int> bytes[] = {
        {8, 1},     {9, 0},  {10, 1}, {16, 4},    {17, 3},    {18, 2},
        {19, 1},    {20, 2}, {21, 2}, {22, 0x58}, {23, 0x02}, {24, 0xE7},
        {25, 0x03}, {28, 1}, {29, 3}, {30, 1},    {32, 0x0F}, {33, 0x27}};
    for (const auto& [at, value] : bytes) {
        EXPECT_EQ(image.U8(at), value) << at;
    }
}

// Bytes beyond each list, including MDB level byte 1, read as -1, and storing -1 leaves each byte
// as read.
TEST(ProtocolsModel, ChoicesOutsideTheirListsKeepTheirBytes) {
    CKGImage image;
    image.SetDefaults();
    image.SetU8(kOverpay, 9);
    image.SetU8(kPriceMode, 3);
    image.SetU8(kVendMode, 200);
    image.SetU8(kMdbLevel, 1);
    const KGProtocols v = ReadProtocols(image);
    EXPECT_EQ(v.overpay, -1);
    EXPECT_EQ(v.priceMode, -1);
    EXPECT_EQ(v.vendMode, -1);
    EXPECT_EQ(v.mdbLevel, -1);
    const CKGImage before = image;
    StoreProtocols(image, v);
    EXPECT_EQ(image, before);
}

} // namespace
