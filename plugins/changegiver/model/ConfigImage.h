// The change-giver's configuration image: 5120 bytes, every multi-byte field little-endian,
// guarded by the exclusive OR of its inner 32-bit words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cambiora {

inline constexpr std::size_t kImageSize = 5120;

// Field offsets. Records are numbered from 1 as the pages number them.
namespace image {
inline constexpr std::size_t kStartWord = 0;
inline constexpr std::size_t kReserved4 = 4;
inline constexpr std::size_t kScaleFactor = 5;
inline constexpr std::size_t kDecimals = 6;
inline constexpr std::size_t kDisplayPrice = 8;
inline constexpr std::size_t kEscrow = 9;
inline constexpr std::size_t kOverpay = 10;
inline constexpr std::size_t kReserved12 = 12;
inline constexpr std::size_t kMaximumCredit = 16;
inline constexpr std::size_t kPriceMode = 20;
inline constexpr std::size_t kVendMode = 21;
inline constexpr std::size_t kMultiVendDelay = 22;
inline constexpr std::size_t kTimeVendLimit = 24;
inline constexpr std::size_t kChangeOptimization = 28;
inline constexpr std::size_t kMdbLevel = 29;
inline constexpr std::size_t kReportLevel = 30;
inline constexpr std::size_t kCurrencyCode = 32;
inline constexpr std::size_t kNoteReaderType = 34;
inline constexpr std::size_t kKeyForNotes = 35;
inline constexpr std::size_t kNoteCount = 16;
constexpr std::size_t NoteValue(std::size_t n) {
    return 34 + 2 * n;
} // 16 bits, money
constexpr std::size_t NoteEnable(std::size_t n) {
    return 67 + n;
} // flag
inline constexpr std::size_t kReserved84 = 84;
inline constexpr std::size_t kBonusAmount = 88;
inline constexpr std::size_t kMinimumCharge = 92;
inline constexpr std::size_t kDisplayLanguage = 96;
inline constexpr std::size_t kTubeCount = 6;
constexpr std::size_t Tube(std::size_t n) {
    return 88 + 10 * n;
}
inline constexpr std::size_t kPayoutPriority = 158;
inline constexpr std::size_t kCoinCount = 64;
constexpr std::size_t Coin(std::size_t n) {
    return 140 + 20 * n;
}
inline constexpr std::size_t kTokenCount = 2;
constexpr std::size_t Token(std::size_t t) {
    return 1436 + 4 * t;
}
inline constexpr std::size_t kReserved3088 = 3088;
inline constexpr std::size_t kReserved3090 = 3090; // six bytes
inline constexpr std::size_t kSerialNumber = 3096;
inline constexpr std::size_t kDescription = 3100;
inline constexpr std::size_t kLocation = 3120;
inline constexpr std::size_t kTextFieldSize = 20;
inline constexpr std::size_t kAssetNumber = 3140;
inline constexpr std::size_t kFactoryValidatorSerial = 3144;
inline constexpr std::size_t kActualValidatorSerial = 3148;
inline constexpr std::size_t kFirmwareVersion = 3152; // major, minor, release
inline constexpr std::size_t kDantrixOption = 3155;
inline constexpr std::size_t kReservedBlock = 3760;
inline constexpr std::size_t kReservedBlockSize = 112;
inline constexpr std::size_t kChecksum = 5112;
inline constexpr std::size_t kEndWord = 5116;

inline constexpr std::uint32_t kStartWordValue = 0x01234567;
inline constexpr std::uint32_t kEndWordValue = 0x89123456;

// Tube record.
inline constexpr std::size_t kTubeNumber = 0;
inline constexpr std::size_t kTubeCoin = 1;
inline constexpr std::size_t kTubeValue = 2; // 16 bits, money
inline constexpr std::size_t kTubeMaxLevel = 4;
inline constexpr std::size_t kTubeMaxUserLevel = 5;
inline constexpr std::size_t kTubeMediumLevel = 6;
inline constexpr std::size_t kTubeMinLevel = 7;
inline constexpr std::size_t kTubeActualLevel = 8;
inline constexpr std::size_t kTubeChargeLevel = 9;

// Coin record.
inline constexpr std::size_t kCoinNumber = 0;
inline constexpr std::size_t kCoinValue = 4; // 32 bits, money
inline constexpr std::size_t kCoinMaxLevel = 8;
inline constexpr std::size_t kCoinEnable = 9;
constexpr std::size_t CoinRouteToTube(std::size_t t) {
    return 9 + t;
} // holds t or 0
inline constexpr std::size_t kCoinRouteToCashBox = 16; // holds 7 or 0
inline constexpr std::uint8_t kCashBoxRoute = 7;
inline constexpr std::size_t kCoinChangeValue = 18; // 16 bits, money

// Token record.
inline constexpr std::size_t kTokenType = 0;
inline constexpr std::size_t kTokenLine = 1;
inline constexpr std::size_t kTokenValue = 2; // 16 bits, money

// Price area: two price lines of 820 bytes, A then B.
inline constexpr std::size_t kPriceLineA = 1448;
inline constexpr std::size_t kPriceLineB = 2268;
inline constexpr std::size_t kSelectionCount = 100;
// Offsets within a price line.
constexpr std::size_t CashPrice(std::size_t r) {
    return 4 * (r - 1);
} // 32 bits
inline constexpr std::size_t kCashTableField32 = 400;
inline constexpr std::size_t kCashTableField8 = 404;
constexpr std::size_t CashlessPrice(std::size_t r) {
    return 408 + 4 * (r - 1);
} // 32 bits
inline constexpr std::size_t kDiscountAmount = 808; // 32 bits, money
inline constexpr std::size_t kDiscountPercent = 812;
inline constexpr std::size_t kPeriodDay = 816; // line A: From, line B: To
inline constexpr std::size_t kPeriodMonth = 817;
} // namespace image

// One configuration image. A new object is all zero bytes.
class CKGImage {
public:
    using Bytes = std::array<std::uint8_t, kImageSize>;

    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

    std::uint8_t U8(std::size_t offset) const { return bytes_.at(offset); }
    std::uint16_t U16(std::size_t offset) const;
    std::uint32_t U32(std::size_t offset) const;
    void SetU8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }
    void SetU16(std::size_t offset, std::uint16_t value);
    void SetU32(std::size_t offset, std::uint32_t value);

    // The exclusive OR of the 1277 words from 4 to 5108: every word but the start word, the
    // checksum and the end word.
    std::uint32_t ComputeChecksum() const;
    bool ChecksumMatches() const { return ComputeChecksum() == U32(image::kChecksum); }
    void StoreChecksum() { SetU32(image::kChecksum, ComputeChecksum()); }

    std::uint32_t SerialNumber() const { return U32(image::kSerialNumber); }
    std::uint8_t Decimals() const { return U8(image::kDecimals); }

    // Makes this the image a new file holds: every value of a new image, zero where a new
    // image leaves a byte unset, the start and end words and a matching checksum.
    void SetDefaults();

    friend bool operator==(const CKGImage&, const CKGImage&) = default;

private:
    Bytes bytes_{};
};

} // namespace cambiora
