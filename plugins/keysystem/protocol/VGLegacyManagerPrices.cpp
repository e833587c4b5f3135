// Prices, the discounts, happy hours, bonus records and the price-period blocks of 120-line
// readers.
#include "protocol/VGLegacyManagerCore.h"

#include <platform/sync.h>

#include <algorithm>

namespace tolvane {

using namespace legacy_cmd;
using namespace legacy_manager;

namespace {

// Ten lines mean 20 words on the reader: cash prices at entries 0-9 and key prices at entries
// 10-19, in the layout of ReadPriceEntries.
constexpr int kPriceLines = 10;                      // of a reader without extended prices
constexpr int kPriceAttempts = 2;                    // writes per price entry
constexpr std::uint8_t kExtendedDiscountEntry = 120; // the key price of line 1 on 120-line readers
constexpr std::uint8_t kDiscountEntry = 10;          // the key price of line 1

// Happy-hour record: the word F, then the 32-bit value T.
constexpr int kHappyHourPeriods = 3; // the reader keeps three; callers use 1 and 2
constexpr int kHappyHourLines = 10;  // lines whose flags F carries
constexpr int kFirstLineFlagBit = 3;
// Elements of the caller's line-flag array: two per line of a legacy reader.
constexpr int kLineFlagElements = 2 * kHappyHourLines;

// Price-period blocks: period 1 of lines 11-74 and 75-138, then the same for period 2. Only
// lines up to 120 exist on the reader and in the caller's array.
constexpr int kPeriodBlocks = 4;
constexpr int kBlockBytes = 8;

// Blocks 0 and 1 give period 1; blocks 2 and 3 give period 2.
int BlockPeriod(int block) {
    return 1 + block / 2;
}

int BlockFirstLine(int block) {
    return block % 2 == 0 ? 11 : 75;
}

// The element of the line-flag array for 1-based `line` and `period`.
int FlagElement(int line, int period) {
    return 2 * (line - 1) + period - 1;
}

// The buffer is zeroed first because bits are only ever ORed in. Lines past kExtendedPriceLines
// keep their bits 0 and are never looked up in the caller's array.
void EncodeBlock(const std::uint32_t* lineFlags, int block, std::uint8_t* bytes) {
    std::fill_n(bytes, kBlockBytes, 0);
    for (int bit = 0; bit < 8 * kBlockBytes; ++bit) {
        const int line = BlockFirstLine(block) + bit;
        if (line <= kExtendedPriceLines && lineFlags[FlagElement(line, BlockPeriod(block))] != 0) {
            // Word w = bit / 16 (high byte first), bit k = bit % 16 of that word.
            const int word = bit / 16;
            const int k = bit % 16;
            bytes[2 * word + (k < 8 ? 1 : 0)] |= static_cast<std::uint8_t>(1u << (k % 8));
        }
    }
}

// Each in-range element of the block's period is overwritten with the bit's value, so a call fully
// replaces those flags. Bits for lines beyond kExtendedPriceLines are ignored.
void DecodeBlock(const std::uint8_t* bytes, int block, std::uint32_t* lineFlags) {
    for (int bit = 0; bit < 8 * kBlockBytes; ++bit) {
        const int line = BlockFirstLine(block) + bit;
        if (line <= kExtendedPriceLines) {
            const std::uint16_t word = Word(bytes + 2 * (bit / 16));
            lineFlags[FlagElement(line, BlockPeriod(block))] = Bit(word, bit % 16);
        }
    }
}

} // namespace

bool CVGLegacyManagerTL::ReadPriceEntries(std::uint8_t command, int lines, PriceLine* out) {
    std::uint16_t values[2 * kExtendedPriceLines] = {};
    const bool ok = ReadIndexedWords(command, 0, 2 * lines, OnFailure::SkipRest, values);
    for (int k = 0; k < lines; ++k) {
        out[k].cashPrice = values[k];
        out[k].keyPrice = values[lines + k];
    }
    return ok;
}

// Uses the same layout as ReadPriceEntries, each entry truncated to a word and given up to
// kPriceAttempts tries. The write comes before `&& ok`, so a failed entry does not stop later
// ones. The result is false if any entry failed.
bool CVGLegacyManagerTL::WritePriceEntries(std::uint8_t writeCommand, std::uint8_t readCommand,
                                           int lines, const PriceLine* in) {
    bool ok = true;
    for (int entry = 0; entry < 2 * lines; ++entry) {
        const double price = entry < lines ? in[entry].cashPrice : in[entry - lines].keyPrice;
        ok = WriteIndexedWord(writeCommand, readCommand, static_cast<std::uint8_t>(entry),
                              TruncateToWord(price), kPriceAttempts) &&
             ok;
    }
    return ok;
}

int CVGLegacyManagerTL::ReadDiscountKeyDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                                std::uint16_t* value) {
    // W69 holds the enabled flag, policy and value in one word; enabled is passed before policy
    // here.
    return ReadFlaggedWord(kReadW69, enabled, policy, value);
}

int CVGLegacyManagerTL::WriteDiscountKeyDiscount(std::uint32_t policy, std::uint32_t enabled,
                                                 std::uint16_t value) {
    return Locked([&] {
        // The word is read back through kReadW69 before success is reported.
        return WriteWordVerified(kWriteW69, JoinFlagged(enabled, policy, value), kReadW69);
    });
}

int CVGLegacyManagerTL::ReadPrices(PriceLine* lines) {
    if (lines == nullptr) {
        return 0;
    }
    // Only the 10-line layout is read here: 20 words, cash prices then key prices.
    return Locked([&] { return ReadPriceEntries(kReadPrice, kPriceLines, lines); });
}

int CVGLegacyManagerTL::WritePrices(const PriceLine* lines) {
    if (lines == nullptr) {
        return 0;
    }
    return Locked([&] { return WritePriceEntries(kWritePrice, kReadPrice, kPriceLines, lines); });
}

int CVGLegacyManagerTL::ReadExtendedPrice(std::uint8_t priceNumber) {
    if (priceNumber >= kExtendedPriceLines) {
        return 0;
    }
    return Locked([&] {
        std::uint16_t value = 0;
        // Checks that both the cash-price entry and its key-price entry, kExtendedPriceLines
        // further on, can be read. The second read is tried only if the first succeeds, and the
        // result is just whether both succeeded.
        return ReadWordAt(kReadExtendedPrice, priceNumber, value) &&
               ReadWordAt(kReadExtendedPrice,
                          static_cast<std::uint8_t>(priceNumber + kExtendedPriceLines), value);
    });
}

int CVGLegacyManagerTL::ReadExtendedPrices(PriceLine* lines) {
    if (lines == nullptr) {
        return 0;
    }
    return Locked([&] { return ReadPriceEntries(kReadExtendedPrice, kExtendedPriceLines, lines); });
}

int CVGLegacyManagerTL::WriteExtendedPrices(const PriceLine* lines) {
    if (lines == nullptr) {
        return 0;
    }
    return Locked([&] {
        return WritePriceEntries(kWriteExtendedPrice, kReadExtendedPrice, kExtendedPriceLines,
                                 lines);
    });
}

int CVGLegacyManagerTL::WriteDiscountAll(std::uint32_t policy, std::uint16_t value,
                                         std::uint8_t lines120) {
    if (policy > 1) {
        return 1; // no discount this reader can keep: nothing to write
    }
    // Policy 1 keeps the value in entry 0, policy 0 in the key price of line 1.
    const std::uint16_t first = policy == 1 ? value : 0;
    const std::uint16_t second = policy == 1 ? 0 : value;
    return Locked([&] {
        // Each write is tried once. On 10-line readers the second write runs even after the first
        // failed; on 120-line readers it is skipped. Either way, success needs both writes.
        const bool firstOk = WriteIndexedWord(kWritePrice, kReadPrice, 0, first, 1);
        if (lines120 == 0) {
            return WriteIndexedWord(kWritePrice, kReadPrice, kDiscountEntry, second, 1) && firstOk;
        }
        return firstOk && WriteIndexedWord(kWriteExtendedPrice, kReadExtendedPrice,
                                           kExtendedDiscountEntry, second, 1);
    });
}

int CVGLegacyManagerTL::ReadDiscountAll(std::uint32_t* policy, std::uint16_t* value,
                                        std::uint8_t lines120) {
    return Locked([&] {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        // The second slot is read only after entry 0 was read, and which slot is read follows
        // lines120, as in WriteDiscountAll.
        const bool ok =
            ReadWordAt(kReadPrice, 0, first) &&
            (lines120 == 0 ? ReadWordAt(kReadPrice, kDiscountEntry, second)
                           : ReadWordAt(kReadExtendedPrice, kExtendedDiscountEntry, second));
        // Entry 0 wins when both slots are nonzero. First 0 and second 25 gives policy 0, value
        // 25; both 0 gives policy 1, value 0. Outputs are set even when a read failed, from
        // whatever the zeroed locals hold.
        if (first != 0) {
            Put(policy, 1);
            Put(value, first);
        } else if (second != 0) {
            Put(policy, 0);
            Put(value, second);
        } else {
            Put(policy, 1);
            Put(value, 0);
        }
        return ok;
    });
}

int CVGLegacyManagerTL::ReadHappyHour(std::uint32_t period, std::uint32_t* enabled,
                                      std::uint32_t* keyOnly, std::uint32_t* discountPolicy,
                                      std::uint16_t* discountValue, std::uint8_t* startHour,
                                      std::uint8_t* startMinute, std::uint8_t* endHour,
                                      std::uint8_t* endMinute, std::uint32_t* lineFlags) {
    // The reader index is period - 1.
    if (period < 1 || period > kHappyHourPeriods) {
        return 0;
    }
    return Locked([&] {
        std::uint8_t r[6] = {};
        const bool ok = ReadAt(kReadHappyHour, static_cast<std::uint8_t>(period - 1), r, 6);
        // F is in the first two bytes and T in the next four.
        const std::uint16_t f = Word(r);
        const std::uint32_t t = Long(r + 2);
        Put(enabled, Bit(f, 0));
        Put(keyOnly, Bit(f, 1));
        // A set bit 2 means policy 0 and a clear bit means policy 1.
        Put(discountPolicy, Bit(f, 2) != 0 ? 0 : 1);
        // T packs the value in bits 0-7, start hour in 8-12, start minute in 13-18, end hour in
        // 19-23 and end minute in 24-29. For example, 7:30 to 9:15 at value 20 is T = 0x0F4BC714.
        Put(discountValue, t & 0xFF);
        Put(startHour, t >> 8 & 0x1F);
        Put(startMinute, t >> 13 & 0x3F);
        Put(endHour, t >> 19 & 0x1F);
        Put(endMinute, t >> 24 & 0x3F);
        if (lineFlags != nullptr) {
            for (int k = 0; k < kHappyHourLines; ++k) {
                const int element = 2 * k + int(period) - 1;
                if (element < kLineFlagElements) {
                    lineFlags[element] = Bit(f, kFirstLineFlagBit + k);
                }
            }
        }
        return ok;
    });
}

int CVGLegacyManagerTL::WriteHappyHour(std::uint32_t period, std::uint32_t enabled,
                                       std::uint32_t keyOnly, std::uint32_t discountPolicy,
                                       std::uint16_t discountValue, std::uint8_t startHour,
                                       std::uint8_t startMinute, std::uint8_t endHour,
                                       std::uint8_t endMinute, const std::uint32_t* lineFlags) {
    // Line flags are required here because F is always rebuilt from them.
    if (period < 1 || period > kHappyHourPeriods || lineFlags == nullptr) {
        return 0;
    }
    // discountPolicy 0 sets bit 2; any other value leaves it clear.
    std::uint16_t f = static_cast<std::uint16_t>(Field(enabled, 0, 1) | Field(keyOnly, 1, 1) |
                                                 Field(discountPolicy == 0 ? 1 : 0, 2, 1));
    for (int k = 0; k < kHappyHourLines; ++k) {
        const int element = 2 * k + int(period) - 1;
        if (element < kLineFlagElements && lineFlags[element] != 0) {
            f = static_cast<std::uint16_t>(f | 1u << (kFirstLineFlagBit + k));
        }
    }
    // Each field is masked to its width, so out-of-range inputs wrap: start hour 33 is stored as
    // 1, and the read-back still matches.
    const std::uint32_t t =
        std::uint32_t(discountValue & 0xFF) | std::uint32_t(startHour & 0x1F) << 8 |
        std::uint32_t(startMinute & 0x3F) << 13 | std::uint32_t(endHour & 0x1F) << 19 |
        std::uint32_t(endMinute & 0x3F) << 24;
    // Seven bytes: the period index, then F and T as ReadHappyHour decodes them.
    std::uint8_t params[7] = {static_cast<std::uint8_t>(period - 1)};
    PutWord(params + 1, f);
    PutLong(params + 3, t);
    return Locked([&] {
        std::uint8_t status = 0;
        if (!Write(kWriteHappyHour, params, 7, status)) {
            return false;
        }
        // The reader gets kVerifyPauseMs before the six bytes are read back and compared with F
        // and T as sent. The status byte is not examined.
        platform::Sleep(kVerifyPauseMs);
        std::uint8_t back[6] = {};
        return ReadAt(kReadHappyHour, params[0], back, 6) && std::equal(back, back + 6, params + 1);
    });
}

int CVGLegacyManagerTL::ReadBonusRecord(std::uint8_t command, std::uint32_t* cumulate,
                                        std::uint32_t* frequency, std::uint32_t* enable,
                                        float* value, float* maximum) {
    return Locked([&] {
        std::uint8_t r[6] = {};
        const bool ok = Read(command, r, 6);
        // Byte 0 is not decoded. Byte 1 holds enable in bits 0-1, frequency in bits 2-3 and
        // cumulate in bit 4. Value and maximum are whole words handed over as floats.
        Put(enable, r[1] & 3u);
        Put(frequency, r[1] >> 2 & 3u);
        Put(cumulate, r[1] >> 4 & 1u);
        Put(value, Word(r + 2));
        Put(maximum, Word(r + 4));
        return ok;
    });
}

int CVGLegacyManagerTL::WriteBonusRecord(std::uint8_t command, std::uint8_t verify,
                                         std::uint32_t cumulate, std::uint32_t frequency,
                                         std::uint32_t enable, float value, float maximum) {
    std::uint8_t params[6] = {
        0, static_cast<std::uint8_t>((enable & 3u) | (frequency & 3u) << 2 | (cumulate & 1u) << 4)};
    PutWord(params + 2, TruncateToWord(value));
    PutWord(params + 4, TruncateToWord(maximum));
    // The record is read back through `verify` before success is reported.
    return Locked([&] { return WriteVerified(command, params, 6, verify, true); });
}

int CVGLegacyManagerTL::ReadBonusPolicy(std::uint32_t* cumulate, std::uint32_t* frequencyAll,
                                        std::uint32_t* enableAll, float* valueAll,
                                        float* maximumAll, std::uint32_t* frequencyBonus,
                                        std::uint32_t* enableBonus, float* valueBonus,
                                        float* maximumBonus) {
    // The bonus key has a record of its own on these readers (ReadBonusKeyPolicy).
    Put(frequencyBonus, 0);
    Put(enableBonus, 0);
    Put(valueBonus, 0);
    Put(maximumBonus, 0);
    // Only the all-keys record is read; the bonus-key outputs are zeroed above.
    return ReadBonusRecord(kReadBonus, cumulate, frequencyAll, enableAll, valueAll, maximumAll);
}

int CVGLegacyManagerTL::WriteBonusPolicy(std::uint32_t cumulate, std::uint32_t frequencyAll,
                                         std::uint32_t enableAll, float valueAll, float maximumAll,
                                         std::uint32_t, std::uint32_t, float, float) {
    // The four bonus-key arguments are ignored; WriteBonusKeyPolicy writes that record.
    return WriteBonusRecord(kWriteBonus, kReadBonus, cumulate, frequencyAll, enableAll, valueAll,
                            maximumAll);
}

int CVGLegacyManagerTL::WriteBonusKeyPolicy(std::uint32_t cumulate, std::uint32_t frequency,
                                            std::uint32_t enable, float value, float maximum) {
    return WriteBonusRecord(kWriteBonusKey, kReadBonusKey, cumulate, frequency, enable, value,
                            maximum);
}

int CVGLegacyManagerTL::ReadBonusKeyPolicy(std::uint32_t* cumulate, std::uint32_t* frequency,
                                           std::uint32_t* enable, float* value, float* maximum) {
    return ReadBonusRecord(kReadBonusKey, cumulate, frequency, enable, value, maximum);
}

int CVGLegacyManagerTL::WritePricePeriods(const std::uint32_t* lineFlags) {
    if (lineFlags == nullptr) {
        return 0;
    }
    return Locked([&] {
        for (int block = 0; block < kPeriodBlocks; ++block) {
            std::uint8_t params[1 + kBlockBytes] = {static_cast<std::uint8_t>(block)};
            EncodeBlock(lineFlags, block, params + 1);
            std::uint8_t status = 0;
            if (!Write(kWritePricePeriods, params, sizeof params, status)) {
                return false;
            }
            platform::Sleep(kVerifyPauseMs);
            std::uint8_t back[kBlockBytes] = {};
            if (!ReadAt(kReadPricePeriods, params[0], back, kBlockBytes) ||
                !std::equal(back, back + kBlockBytes, params + 1)) {
                return false;
            }
        }
        return true;
    });
}

int CVGLegacyManagerTL::ReadPricePeriods(std::uint32_t* lineFlags) {
    if (lineFlags == nullptr) {
        return 0;
    }
    return Locked([&] {
        // Once a block failed the rest are not read; their lines read as 0, so no flag the
        // caller had before survives as if the reader had sent it.
        bool ok = true;
        for (int block = 0; block < kPeriodBlocks; ++block) {
            std::uint8_t r[kBlockBytes] = {};
            ok = ok && ReadAt(kReadPricePeriods, static_cast<std::uint8_t>(block), r, kBlockBytes);
            DecodeBlock(r, block, lineFlags);
        }
        return ok;
    });
}

} // namespace tolvane
