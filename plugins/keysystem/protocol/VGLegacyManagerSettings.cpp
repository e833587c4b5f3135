// Mode settings: single words and the bit fields of the shared words W25 and W73, the bail
// word W83 and the change record.
#include "protocol/VGLegacyManagerCore.h"

namespace tolvane {

using namespace legacy_cmd;
using namespace legacy_manager;

namespace {

// W25
constexpr int kSellingModeBit = 0;
// W25 bits: 0 selling mode, 1 multi-vend, 2-3 price management, 4 price error, 5 vending failure,
// 6 signal empty key. Each Write method passes a mask of just its own bits.
constexpr int kMultiVendBit = 1;
constexpr int kPriceManagementShift = 2; // two bits
constexpr int kPriceErrorBit = 4;
constexpr int kVendingFailureBit = 5;
constexpr int kSignalEmptyKeyBit = 6;
// W73
constexpr int kMdbSellingModeBit = 1;
// W73 bits: 1 MDB selling mode, 4 address selector, 8-15 timeout, so a timeout is at most 255.
constexpr int kMdbSelectorBit = 4;
constexpr int kMdbTimeoutShift = 8; // eight bits

} // namespace

int CVGLegacyManagerTL::ReadEnabledKeys(std::uint16_t* bitMap) {
    // The whole word is handed over as the key bit map.
    return ReadWordThen(kReadEnabledKeys, [&](std::uint16_t w) { Put(bitMap, w); });
}

int CVGLegacyManagerTL::WriteEnabledKeys(std::uint16_t bitMap) {
    return Locked([&] { return WriteWordVerified(kWriteEnabledKeys, bitMap, kReadEnabledKeys); });
}

int CVGLegacyManagerTL::ReadMaxRechargeAndBaseValue(double* maxRecharge, double* baseValue) {
    return Locked([&] {
        std::uint16_t max = 0;
        std::uint16_t base = 0;
        // The base value is read only after the maximum recharge was read; a value not read
        // reaches the caller as 0.
        const bool ok = ReadWord(kReadMaxRecharge, max) && ReadWord(kReadBaseValue, base);
        Put(maxRecharge, max);
        Put(baseValue, base);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteMaxRechargeAndBaseValue(std::uint16_t maxRecharge,
                                                     std::uint16_t baseValue) {
    return Locked([&] {
        // The base value is written only once the maximum recharge has been verified.
        return WriteWordVerified(kWriteMaxRecharge, maxRecharge, kReadMaxRecharge) &&
               WriteWordVerified(kWriteBaseValue, baseValue, kReadBaseValue);
    });
}

int CVGLegacyManagerTL::ReadIsoCurrencyCode(std::uint32_t* isoCode) {
    return Locked([&] {
        std::uint16_t word = 0;
        const bool ok = ReadWord(kReadIsoCurrency, word);
        // A failed read reports code 0 rather than converting a word that was never filled.
        Put(isoCode, ok ? IsoCodeOfWord(word) : 0u);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteIsoCurrencyCode(std::uint32_t isoCode) {
    const auto word = WordOfIsoCode(isoCode);
    // A code that WordOfIsoCode cannot turn into a word returns 0 before the reader is touched.
    if (!word) {
        return 0;
    }
    return Locked([&] {
        std::uint8_t params[2];
        PutWord(params, *word);
        return WriteVerified(kWriteIsoCurrency, params, 2, kReadIsoCurrency, true);
    });
}

int CVGLegacyManagerTL::ReadVendingMode(std::uint32_t* executiveSellingMode,
                                        std::uint16_t* multiVendTime) {
    return Locked([&] {
        std::uint16_t w25 = 0;
        std::uint16_t time = 0;
        // The time word is read only after W25 was read.
        const bool ok = ReadWord(kReadW25, w25) && ReadWord(kReadMultiVendTime, time);
        Put(executiveSellingMode, Bit(w25, kSellingModeBit));
        // The time is reported only while the multi-vend bit is set; otherwise it is 0, whatever
        // the time word holds.
        Put(multiVendTime, Bit(w25, kMultiVendBit) != 0 ? time : 0);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteVendingMode(std::uint32_t executiveSellingMode,
                                         std::uint16_t multiVendTime) {
    return Locked([&] {
        // A time of 0 switches multi-vend off; the time itself is written either way.
        const std::uint16_t bits = Field(executiveSellingMode, kSellingModeBit, 1) |
                                   Field(multiVendTime != 0 ? 1 : 0, kMultiVendBit, 1);
        // The time is written only after the W25 update succeeds. executiveSellingMode 1 with time
        // 0 sets bit 0, clears bit 1 and writes 0 to the time word.
        return ModifyWord(kReadW25, Mask(kSellingModeBit, 1) | Mask(kMultiVendBit, 1), bits) &&
               WriteWordVerified(kWriteMultiVendTime, multiVendTime, kReadMultiVendTime);
    });
}

int CVGLegacyManagerTL::ReadSignalEmptyKey(std::uint32_t* flag) {
    return ReadWordThen(kReadW25, [&](std::uint16_t w) { Put(flag, Bit(w, kSignalEmptyKeyBit)); });
}

int CVGLegacyManagerTL::WriteSignalEmptyKey(std::uint32_t flag) {
    return WriteBits(kReadW25, Mask(kSignalEmptyKeyBit, 1), Field(flag, kSignalEmptyKeyBit, 1));
}

int CVGLegacyManagerTL::ReadRechargeUnit(double* rechargeUnit) {
    return ReadWordThen(kReadRechargeUnit, [&](std::uint16_t w) { Put(rechargeUnit, w); });
}

int CVGLegacyManagerTL::WriteRechargeUnit(double rechargeUnit) {
    return Locked([&] {
        return WriteWordVerified(kWriteRechargeUnit, TruncateToWord(rechargeUnit),
                                 kReadRechargeUnit);
    });
}

int CVGLegacyManagerTL::ReadMdbAddressAndTimeout(std::uint16_t* addressSelector,
                                                 std::uint32_t* mdbTimeout) {
    return ReadWordThen(kReadW73, [&](std::uint16_t w) {
        Put(addressSelector, Bit(w, kMdbSelectorBit));
        // The upper byte is the timeout: w = 0x1E10 gives timeout 30 and selector 1.
        Put(mdbTimeout, w >> kMdbTimeoutShift);
    });
}

int CVGLegacyManagerTL::WriteMdbAddressAndTimeout(std::uint16_t addressSelector,
                                                  std::uint8_t mdbTimeout) {
    // Both fields go into W73 in one masked write.
    return WriteBits(kReadW73, Mask(kMdbTimeoutShift, 8) | Mask(kMdbSelectorBit, 1),
                     Field(mdbTimeout, kMdbTimeoutShift, 8) |
                         Field(addressSelector, kMdbSelectorBit, 1));
}

int CVGLegacyManagerTL::ReadVendingFailure(std::uint32_t* flag) {
    return ReadWordThen(kReadW25, [&](std::uint16_t w) { Put(flag, Bit(w, kVendingFailureBit)); });
}

int CVGLegacyManagerTL::WriteVendingFailure(std::uint32_t flag) {
    return WriteBits(kReadW25, Mask(kVendingFailureBit, 1), Field(flag, kVendingFailureBit, 1));
}

int CVGLegacyManagerTL::ReadPriceManagement(std::uint32_t* priceManagement,
                                            std::uint32_t* priceError) {
    return ReadWordThen(kReadW25, [&](std::uint16_t w) {
        // The two bits give price-management values 0 to 3.
        Put(priceManagement, (w >> kPriceManagementShift) & 3u);
        Put(priceError, Bit(w, kPriceErrorBit));
    });
}

int CVGLegacyManagerTL::WritePriceManagement(std::uint32_t priceManagement,
                                             std::uint32_t priceError) {
    return WriteBits(kReadW25, Mask(kPriceManagementShift, 2) | Mask(kPriceErrorBit, 1),
                     Field(priceManagement, kPriceManagementShift, 2) |
                         Field(priceError, kPriceErrorBit, 1));
}

int CVGLegacyManagerTL::ReadMdbSellingMode(std::uint32_t* flag) {
    return ReadWordThen(kReadW73, [&](std::uint16_t w) { Put(flag, Bit(w, kMdbSellingModeBit)); });
}

int CVGLegacyManagerTL::WriteMdbSellingMode(std::uint32_t flag) {
    return WriteBits(kReadW73, Mask(kMdbSellingModeBit, 1), Field(flag, kMdbSellingModeBit, 1));
}

int CVGLegacyManagerTL::ReadBailSettings(std::uint32_t* enable, std::uint8_t* mode,
                                         std::uint16_t* value) {
    // This is the same flagged-word layout as W69, with mode in the policy's place.
    return ReadFlaggedWord(kReadW83, enable, mode, value);
}

int CVGLegacyManagerTL::WriteBailSettings(std::uint32_t enable, std::uint8_t mode,
                                          std::uint16_t value) {
    return Locked([&] {
        std::uint8_t params[2];
        PutWord(params, JoinFlagged(enable, mode, value));
        // The word is written with status, and no read-back follows here, unlike the W69 write.
        return WriteWithStatus(kWriteW83, params, 2);
    });
}

int CVGLegacyManagerTL::ReadChangeSettings(std::uint32_t* first, std::uint32_t* second,
                                           std::uint32_t* third, std::uint32_t*) {
    // Change type, multiplier, change value; the fourth pointer has no legacy meaning.
    if (first == nullptr || second == nullptr || third == nullptr) {
        return 0;
    }
    return Locked([&] {
        std::uint8_t r[4] = {};
        // r[0] is the first value and the high nibble of r[1] the second. The low nibble of r[1],
        // together with r[2] and r[3], forms the 20-bit third value. Outputs are set even after a
        // failed read.
        const bool ok = Read(kReadChange, r, 4);
        *first = r[0];
        *second = r[1] >> 4;
        *third = std::uint32_t(r[1] & 0x0F) << 16 | std::uint32_t(r[2]) << 8 | r[3];
        return ok;
    });
}

int CVGLegacyManagerTL::WriteChangeSettings(const std::uint32_t* first, const std::uint32_t* second,
                                            const std::uint32_t* third, const std::uint32_t*) {
    if (first == nullptr || second == nullptr || third == nullptr) {
        return 0;
    }
    const std::uint32_t value = *third;
    // This reverses ReadChangeSettings: first keeps its low byte, second its low nibble and third
    // its low 20 bits. Second 3 and third 0x12345 give the bytes first, 0x31, 0x23, 0x45.
    const std::uint8_t params[4] = {
        static_cast<std::uint8_t>(*first),
        static_cast<std::uint8_t>((*second & 0x0F) << 4 | (value >> 16 & 0x0F)),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Locked([&] { return WriteWithStatus(kWriteChange, params, 4); });
}

} // namespace tolvane
