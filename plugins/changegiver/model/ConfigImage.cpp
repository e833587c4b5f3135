/*
 * Reads and writes the little-endian fields of the image's byte array and fills a new image with
 * its defaults. Every access goes through at(), so an offset past 5119 throws std::out_of_range.
 */
#include "model/ConfigImage.h"

namespace cambiora {

using namespace image;

std::uint16_t CKGImage::U16(std::size_t offset) const {
    // Low byte first: bytes 0x34 then 0x12 read as 0x1234.
    return static_cast<std::uint16_t>(bytes_.at(offset) | (bytes_.at(offset + 1) << 8));
}

std::uint32_t CKGImage::U32(std::size_t offset) const {
    return static_cast<std::uint32_t>(bytes_.at(offset)) |
           (static_cast<std::uint32_t>(bytes_.at(offset + 1)) << 8) |
           (static_cast<std::uint32_t>(bytes_.at(offset + 2)) << 16) |
           (static_cast<std::uint32_t>(bytes_.at(offset + 3)) << 24);
}

void CKGImage::SetU16(std::size_t offset, std::uint16_t value) {
    bytes_.at(offset) = static_cast<std::uint8_t>(value);
    bytes_.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void CKGImage::SetU32(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t CKGImage::ComputeChecksum() const {
    std::uint32_t sum = 0;
    // Starts after the start word and stops before the checksum at 5112, so neither the checksum
    // itself nor the start and end words affect it; bytes 1, 5, 2, 0 at 4 to 7, as a new image has
    // them, make the word 0x00020501.
    for (std::size_t offset = 4; offset < kChecksum; offset += 4) {
        sum ^= U32(offset);
    }
    return sum;
}

namespace {

struct NewTube {
    std::uint8_t coin;
    std::uint16_t value;
    std::uint8_t maxLevel, maxUserLevel, mediumLevel, minLevel;
};

// The tube table of a new image, tubes 1 to 6; the coin numbers stand as they are, they are
// not derived from the coin table.
constexpr NewTube kNewTubes[kTubeCount] = {
    {1, 200, 72, 68, 34, 3}, {3, 50, 66, 66, 33, 3}, {3, 5, 96, 96, 48, 3},
    {5, 10, 82, 82, 41, 3},  {4, 20, 74, 74, 37, 3}, {2, 100, 68, 68, 34, 3},
};

struct NewCoin {
    std::uint32_t value;
    std::uint8_t maxLevel;
    std::uint8_t enable;
    std::uint8_t tube; // 0: cash box
};

// Coins 1 to 8 of a new image; coins 9 to 64 are empty.
constexpr NewCoin kNewCoins[] = {
    {1, 96, 0, 0},  {2, 96, 0, 0},  {5, 96, 1, 3},   {10, 82, 1, 4},
    {20, 74, 1, 5}, {50, 66, 1, 2}, {100, 68, 1, 6}, {200, 72, 1, 1},
};

// Notes 1 to 4 of a new image take these values and are enabled; notes 5 to 16 stay zero and
// disabled.
constexpr std::uint16_t kNewNoteValues[] = {5, 10, 20, 50};

void SetNewPriceLine(CKGImage& img, std::size_t line, std::uint8_t day, std::uint8_t month) {
    for (std::size_t r = 1; r <= kSelectionCount; ++r) {
        // All 100 selections of a line get cash price 100 and cashless price 200.
        img.SetU32(line + CashPrice(r), 100);
        img.SetU32(line + CashlessPrice(r), 200);
    }
    img.SetU32(line + kCashTableField32, 0);
    img.SetU8(line + kCashTableField8, 0);
    img.SetU32(line + kDiscountAmount, 0);
    img.SetU8(line + kDiscountPercent, 0);
    img.SetU8(line + kPeriodDay, day);
    img.SetU8(line + kPeriodMonth, month);
}

} // namespace

void CKGImage::SetDefaults() {
    // Zeroing first leaves every field not written below at zero, whatever the image held before.
    bytes_.fill(0);
    SetU32(kStartWord, kStartWordValue);
    SetU8(kReserved4, 1);
    SetU8(kScaleFactor, 5);
    SetU8(kDecimals, 2);
    SetU8(kDisplayPrice, 1);
    SetU8(kEscrow, 1);
    SetU8(kOverpay, 0);
    SetU32(kReserved12, 100);
    SetU32(kMaximumCredit, 5000);
    SetU8(kPriceMode, 1);
    SetU8(kVendMode, 0);
    SetU16(kMultiVendDelay, 30);
    SetU16(kTimeVendLimit, 60);
    SetU8(kChangeOptimization, 1);
    SetU8(kMdbLevel, 2);
    SetU8(kReportLevel, 1);
    SetU16(kCurrencyCode, 978);
    SetU8(kNoteReaderType, 0);
    SetU8(kKeyForNotes, 1);
    for (std::size_t n = 1; n <= kNoteCount; ++n) {
        const bool preset = n <= std::size(kNewNoteValues);
        SetU16(NoteValue(n), preset ? kNewNoteValues[n - 1] : 0);
        SetU8(NoteEnable(n), preset ? 1 : 0);
    }
    SetU8(kReserved84, 0);
    SetU32(kBonusAmount, 100);
    SetU32(kMinimumCharge, 1000);
    SetU8(kDisplayLanguage, 0);
    for (std::size_t n = 1; n <= kTubeCount; ++n) {
        const NewTube& t = kNewTubes[n - 1];
        const std::size_t at = Tube(n);
        // Each tube record holds its own index 1 to 6 as its number, which the Coins page's tube
        // click searches for.
        SetU8(at + kTubeNumber, static_cast<std::uint8_t>(n));
        SetU8(at + kTubeCoin, t.coin);
        SetU16(at + kTubeValue, t.value);
        SetU8(at + kTubeMaxLevel, t.maxLevel);
        SetU8(at + kTubeMaxUserLevel, t.maxUserLevel);
        SetU8(at + kTubeMediumLevel, t.mediumLevel);
        SetU8(at + kTubeMinLevel, t.minLevel);
        SetU8(at + kTubeActualLevel, 0);
        SetU8(at + kTubeChargeLevel, 0);
    }
    SetU8(kPayoutPriority, 0);
    for (std::size_t n = 1; n <= std::size(kNewCoins); ++n) {
        const NewCoin& c = kNewCoins[n - 1];
        const std::size_t at = Coin(n);
        SetU8(at + kCoinNumber, static_cast<std::uint8_t>(n));
        SetU32(at + kCoinValue, c.value);
        SetU8(at + kCoinMaxLevel, c.maxLevel);
        SetU8(at + kCoinEnable, c.enable);
        // A coin's route byte is the tube number for a tube or 7 for the cash box, as
        // StoreCoinRows writes it.
        if (c.tube == 0) {
            SetU8(at + kCoinRouteToCashBox, kCashBoxRoute);
        } else {
            SetU8(at + CoinRouteToTube(c.tube), c.tube);
        }
        // The change value repeats the coin value, cut to 16 bits.
        SetU16(at + kCoinChangeValue, static_cast<std::uint16_t>(c.value));
    }
    // Coins 9 to 64 and both tokens are all zero, as are the reserved fields at 3088, the
    // identification, the firmware version and the reserved block at 3760.
    SetNewPriceLine(*this, kPriceLineA, 1, 4);
    // Line A's period starts on day 1 of month 4, and line B's ends on day 1 of month 9.
    SetNewPriceLine(*this, kPriceLineB, 1, 9);
    SetU8(kDantrixOption, 1);
    SetU32(kEndWord, kEndWordValue);
    // Last, so the checksum covers every field written above.
    StoreChecksum();
}

} // namespace cambiora
