/*
 * Checks both Crc16Update overloads. One folds count bytes into a value held by reference, and the
 * other takes a start value and returns the result. The tests cover the standard check string,
 * folding in two pieces against one fold, and a zero count, which leaves the value unchanged even
 * with a null pointer.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "pluginsupport/Crc16.h"

namespace {

const std::uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(Crc16, CatalogueCheckValues) {
    constexpr std::string_view check = "123456789";
    std::uint16_t modbus = 0xFFFF;
    Crc16Update(check.size(), modbus, Bytes(check));
    EXPECT_EQ(modbus, 0x4B37);                                          // CRC-16/MODBUS
    EXPECT_EQ(Crc16Update(0x0000, Bytes(check), check.size()), 0xBB3D); // CRC-16/ARC
}

TEST(Crc16, FoldingInPiecesEqualsOneFold) {
    constexpr std::string_view text = "ST*001*0001\r\nVA1*100**2*3***4*\r\n";
    const std::uint16_t whole = Crc16Update(0, Bytes(text), text.size());
    // split runs up to text.size() inclusive, so both the empty first piece and the empty second
    // piece are covered.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        std::uint16_t crc = 0;
        Crc16Update(split, crc, Bytes(text));
        Crc16Update(text.size() - split, crc, Bytes(text) + split);
        EXPECT_EQ(crc, whole) << "split at " << split;
    }
}

TEST(Crc16, CountZeroLeavesTheValue) {
    std::uint16_t crc = 0x1234;
    Crc16Update(0, crc, nullptr);
    EXPECT_EQ(crc, 0x1234);
    EXPECT_EQ(Crc16Update(0xBEEF, nullptr, 0), 0xBEEF);
}

} // namespace
