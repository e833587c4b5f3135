// Validators and the parallel modes. Both live in W31 (the parallel mono-price mode reuses its
// bits 3-11) and in the note-value slots; the parallel multi-price mode uses W25 bits 7-12,
// the base-value word as its reset time, and the line-time slots.
#include "protocol/VGLegacyManagerCore.h"

#include <platform/sync.h>

namespace tolvane {

using namespace legacy_cmd;
using namespace legacy_manager;

namespace {

// W31, validators
constexpr int kCoinOutputShift = 0; // two bits
// Coin output takes bits 0-1 and coin enable bit 2, so the note fields start at bit 3 and the two
// validators fill bits 0-6 of W31.
constexpr int kCoinEnableBit = 2;
constexpr int kNoteOutputShift = 3; // two bits
constexpr int kNoteEnableBit = 5;
constexpr int kNotesRequireKeyBit = 6;
// W31, parallel mono price
constexpr int kMonoModeShift = 3; // two bits
// The mono fields overlap the note fields: the mode shift equals kNoteOutputShift, the enabling
// bit is kNoteEnableBit and the button bit is kNotesRequireKeyBit, so a mono settings write and a
// validator settings write overwrite each other's values.
constexpr int kMonoEnablingBit = 5;
constexpr int kMonoEnableButtonBit = 6;
constexpr int kMonoResetLevelBit = 7;
constexpr int kMonoCountDownBit = 8;
// The options are bits 9, 10 and 11, addressed as this bit plus 0, 1 and 2 by the option reader
// and writer.
constexpr int kMonoOptionFirstBit = 9; // three bits
// W31 bits 0-2 and 9-11 survive a mono settings write; 3-8 are written, 12-15 cleared.
constexpr std::uint16_t kMonoSettingsMask = 0xF1F8;
// Note-value slots of the mono settings.
constexpr std::uint8_t kImpulseSlot = 0;
// These slots use the same write and read commands and indices 0-2 as WriteNoteValues, so writing
// note values also rewrites impulse, reset delay and timer.
constexpr std::uint8_t kResetDelaySlot = 1;
constexpr std::uint8_t kTimerSlot = 2;
// Price entries of the mono price.
constexpr std::uint8_t kMonoCashEntry = 0;
// Cash price, max cash without key and key price are all entries of the same price table reached
// through kWritePrice and kReadPrice.
constexpr std::uint8_t kMonoMaxCashEntry = 1;
constexpr std::uint8_t kMonoKeyEntry = 10;
// W25, parallel multi price
constexpr int kMultiModeBit = 7;
// Bits 7 to 12 add up to 0x1F80, the literal used in the write mask of WriteParallelMultiSettings.
constexpr int kMultiResetModeBit = 8;
constexpr int kMultiResetLevelBit = 9;
// The button level is the lower bit although the setters list outputLevel first; every Field and
// Bit call names its bit, so the argument order does not matter.
constexpr int kMultiButtonLevelBit = 10;
constexpr int kMultiOutputLevelBit = 11;
constexpr int kMultiOutputTimerBit = 12;
// Price management: bits 2 and 3 are set whenever the multi-price settings are written.
constexpr std::uint16_t kMultiPriceManagement = 0x000C;

// The price and line-time writes pass 1 attempt instead.
constexpr int kValueAttempts = 2; // writes per coin or note value

} // namespace

// Both callers run this inside Locked and pass the coin or note count as count.
bool CVGLegacyManagerTL::WriteValueRun(std::uint8_t writeCommand, std::uint8_t readCommand,
                                       int count, const std::uint16_t* values) {
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        // WriteIndexedWord is evaluated before ok, so a failed index does not stop the later ones;
        // the result is true only if every index was written.
        ok = WriteIndexedWord(writeCommand, readCommand, static_cast<std::uint8_t>(i), values[i],
                              kValueAttempts, true) &&
             ok;
    }
    return ok;
}

// ReadWordThen hands the read word to the lambda. Example: W31 = 0x0019 gives coinOutput 1 and
// noteOutput 3 from the shifts and & 3u.
int CVGLegacyManagerTL::ReadValidatorSettings(std::uint32_t* coinOutput, std::uint32_t* coinEnable,
                                              std::uint32_t* noteOutput, std::uint32_t* noteEnable,
                                              std::uint32_t* notesRequireKey) {
    return ReadWordThen(kReadW31, [&](std::uint16_t w) {
        Put(coinOutput, (w >> kCoinOutputShift) & 3u);
        Put(coinEnable, Bit(w, kCoinEnableBit));
        Put(noteOutput, (w >> kNoteOutputShift) & 3u);
        Put(noteEnable, Bit(w, kNoteEnableBit));
        Put(notesRequireKey, Bit(w, kNotesRequireKeyBit));
    });
}

int CVGLegacyManagerTL::WriteValidatorSettings(std::uint32_t coinOutput, std::uint32_t coinEnable,
                                               std::uint32_t noteOutput, std::uint32_t noteEnable,
                                               std::uint32_t notesRequireKey) {
    // The whole word is written: its high byte, the parallel mono options, becomes 0.
    std::uint8_t params[2];
    // The result replaces the whole word rather than going through ModifyWord or WriteBits as the
    // other W31 writers do, and WriteVerified checks it through kReadW31.
    PutWord(params, Field(coinOutput, kCoinOutputShift, 2) | Field(coinEnable, kCoinEnableBit, 1) |
                        Field(noteOutput, kNoteOutputShift, 2) |
                        Field(noteEnable, kNoteEnableBit, 1) |
                        Field(notesRequireKey, kNotesRequireKeyBit, 1));
    return Locked([&] { return WriteVerified(kWriteW31, params, 2, kReadW31, true); });
}

int CVGLegacyManagerTL::ReadCoinValues(std::uint16_t* values) {
    // A null buffer returns 0 before any command is sent.
    if (values == nullptr) {
        return 0;
    }
    return Locked([&] {
        return ReadIndexedWords(kReadCoinValue, 0, kCoinCount, OnFailure::SkipRest, values);
    });
}

// Null values return 0; otherwise every coin value is attempted even after one fails.
int CVGLegacyManagerTL::WriteCoinValues(const std::uint16_t* values) {
    if (values == nullptr) {
        return 0;
    }
    return Locked(
        [&] { return WriteValueRun(kWriteCoinValue, kReadCoinValue, kCoinCount, values); });
}

int CVGLegacyManagerTL::ReadNoteValues(std::uint16_t* values) {
    if (values == nullptr) {
        return 0;
    }
    return Locked([&] {
        return ReadIndexedWords(kReadNoteValue, 0, kNoteCount, OnFailure::SkipRest, values);
    });
}

// Null values return 0; indices 0-2 of this run are the same slots the mono settings use.
int CVGLegacyManagerTL::WriteNoteValues(const std::uint16_t* values) {
    if (values == nullptr) {
        return 0;
    }
    return Locked(
        [&] { return WriteValueRun(kWriteNoteValue, kReadNoteValue, kNoteCount, values); });
}

int CVGLegacyManagerTL::ReadParallelMonoSettings(
    std::uint32_t* monoMode, std::uint32_t* resetType, std::uint32_t* enabling,
    std::uint32_t* resetLevel, std::uint32_t* enableButton, std::uint32_t* countDownType,
    std::uint16_t* resetDelay, std::uint16_t* impulseDuration, std::uint16_t* timer) {
    return Locked([&] {
        std::uint16_t w = 0;
        std::uint16_t slots[3] = {};
        // The note slots are read only after W31 was read; the outputs are filled either way, so a
        // failed read hands out the zero-initialized w and slots and returns false.
        const bool ok = ReadWord(kReadW31, w) &&
                        ReadIndexedWords(kReadNoteValue, 0, 3, OnFailure::SkipRest, slots, 0);
        Put(monoMode, (w >> kMonoModeShift) & 3u);
        // One bit serves as reset type or as enabling, after the mono mode.
        Put(resetType, Bit(w, kMonoEnablingBit));
        Put(enabling, Bit(w, kMonoEnablingBit));
        Put(resetLevel, Bit(w, kMonoResetLevelBit));
        // The enable button comes from bit 6 and the reset level from bit 7, although the
        // parameters list them the other way round.
        Put(enableButton, Bit(w, kMonoEnableButtonBit));
        Put(countDownType, Bit(w, kMonoCountDownBit));
        Put(impulseDuration, slots[kImpulseSlot]);
        Put(resetDelay, slots[kResetDelaySlot]);
        Put(timer, slots[kTimerSlot]);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteParallelMonoSettings(
    std::uint32_t monoMode, std::uint32_t resetType, std::uint32_t enabling,
    std::uint32_t resetLevel, std::uint32_t enableButton, std::uint32_t countDownType,
    std::uint16_t resetDelay, std::uint16_t impulseDuration, std::uint16_t timer) {
    // Bit 5 means enabling in the mono modes and the reset type without one.
    const std::uint32_t sharedBit = monoMode != 0 ? enabling : resetType;
    // Example: monoMode 0 with resetType 1 puts resetType into bit 5 and ignores enabling;
    // monoMode 2 takes bit 5 from enabling instead.
    const std::uint16_t bits =
        Field(monoMode, kMonoModeShift, 2) | Field(sharedBit, kMonoEnablingBit, 1) |
        Field(enableButton, kMonoEnableButtonBit, 1) | Field(resetLevel, kMonoResetLevelBit, 1) |
        Field(countDownType, kMonoCountDownBit, 1);
    return Locked([&] {
        // The && chain stops at the first failure, so the slots after a failed step are not
        // written; the masked word write comes first.
        return ModifyWord(kReadW31, kMonoSettingsMask, bits) &&
               WriteIndexedWord(kWriteNoteValue, kReadNoteValue, kImpulseSlot, impulseDuration,
                                kValueAttempts, true) &&
               WriteIndexedWord(kWriteNoteValue, kReadNoteValue, kResetDelaySlot, resetDelay,
                                kValueAttempts, true) &&
               WriteIndexedWord(kWriteNoteValue, kReadNoteValue, kTimerSlot, timer, kValueAttempts,
                                true);
    });
}

int CVGLegacyManagerTL::WriteCoinValidatorSettings(std::uint32_t enable, std::uint32_t output) {
    // Only bits 0-2 are masked, so the note and mono fields in W31 keep their values, unlike
    // WriteValidatorSettings.
    return WriteBits(kReadW31, Mask(kCoinOutputShift, 2) | Mask(kCoinEnableBit, 1),
                     Field(output, kCoinOutputShift, 2) | Field(enable, kCoinEnableBit, 1));
}

int CVGLegacyManagerTL::ReadCoinValidatorSettings(std::uint32_t* enable, std::uint32_t* output) {
    return ReadWordThen(kReadW31, [&](std::uint16_t w) {
        Put(enable, Bit(w, kCoinEnableBit));
        Put(output, (w >> kCoinOutputShift) & 3u);
    });
}

// A single attempt with no trailing flag, unlike the kValueAttempts writes of the coin and note
// values.
int CVGLegacyManagerTL::WriteParallelMonoMaxCash(std::uint16_t maxCashWithoutKey) {
    return Locked([&] {
        return WriteIndexedWord(kWritePrice, kReadPrice, kMonoMaxCashEntry, maxCashWithoutKey, 1);
    });
}

int CVGLegacyManagerTL::ReadParallelMonoMaxCash(std::uint16_t* maxCashWithoutKey) {
    return Locked([&] {
        std::uint16_t value = 0;
        // value starts at 0 and is handed out whether or not the read succeeded.
        const bool ok = ReadWordAt(kReadPrice, kMonoMaxCashEntry, value);
        Put(maxCashWithoutKey, value);
        return ok;
    });
}

int CVGLegacyManagerTL::WriteParallelMonoPrice(const PriceLine* price) {
    if (price == nullptr) {
        return 0;
    }
    const std::uint16_t cash = TruncateToWord(price->cashPrice);
    const std::uint16_t key = TruncateToWord(price->keyPrice);
    return Locked([&] {
        // The key price is written even after the cash price failed; it is read back only
        // while everything before it succeeded.
        std::uint8_t params[3] = {kMonoCashEntry};
        PutWord(params + 1, cash);
        std::uint8_t status = 0;
        bool ok = Write(kWritePrice, params, 3, status);
        platform::Sleep(kVerifyPauseMs);
        std::uint16_t back = 0;
        // A mismatch counts as failure. Example: writing 500 and reading back 499 makes ok false.
        ok = ok && ReadWordAt(kReadPrice, kMonoCashEntry, back) && back == cash;
        params[0] = kMonoKeyEntry;
        PutWord(params + 1, key);
        // Write is placed before && ok so the key price is sent whatever ok holds.
        ok = Write(kWritePrice, params, 3, status) && ok;
        platform::Sleep(kVerifyPauseMs);
        return ok && ReadWordAt(kReadPrice, kMonoKeyEntry, back) && back == key;
    });
}

int CVGLegacyManagerTL::ReadParallelMonoPrice(PriceLine* price) {
    return Locked([&] {
        std::uint16_t cash = 0;
        std::uint16_t key = 0;
        // The key entry is read only after the cash read succeeded, and a pause follows each read.
        bool ok = ReadWordAt(kReadPrice, kMonoCashEntry, cash);
        platform::Sleep(kIndexedReadPauseMs);
        ok = ok && ReadWordAt(kReadPrice, kMonoKeyEntry, key);
        platform::Sleep(kIndexedReadPauseMs);
        // A null price still performs the reads and returns their result; key stays 0 when its
        // read was skipped.
        if (price != nullptr) {
            price->cashPrice = cash;
            price->keyPrice = key;
        }
        return ok;
    });
}

int CVGLegacyManagerTL::WriteParallelMultiSettings(
    std::uint32_t multiMode, std::uint16_t resetTime, std::uint32_t resetMode,
    std::uint32_t resetLevel, std::uint32_t outputLevel, std::uint32_t buttonLevel,
    std::uint32_t outputTimer, const std::uint16_t* lineTimes) {
    // Null lineTimes returns 0 before W25 or the reset time is touched.
    if (lineTimes == nullptr) {
        return 0;
    }
    // With bits 2-3 added the mask is 0x1F8C.
    constexpr std::uint16_t kMask = 0x1F80 | kMultiPriceManagement; // bits 2-3 and 7-12
    const std::uint16_t bits =
        Field(multiMode, kMultiModeBit, 1) | Field(resetMode, kMultiResetModeBit, 1) |
        Field(resetLevel, kMultiResetLevelBit, 1) | Field(buttonLevel, kMultiButtonLevelBit, 1) |
        Field(outputLevel, kMultiOutputLevelBit, 1) | Field(outputTimer, kMultiOutputTimerBit, 1) |
        kMultiPriceManagement;
    return Locked([&] {
        // The order is W25, then the reset time through the base-value word, then each line time;
        // the first failure returns false and leaves the later ones unwritten.
        if (!ModifyWord(kReadW25, kMask, bits) ||
            !WriteWordVerified(kWriteBaseValue, resetTime, kReadBaseValue)) {
            return false;
        }
        for (int slot = 0; slot < kParallelLineTimes; ++slot) {
            if (!WriteIndexedWord(kWriteLineTime, kReadLineTime, static_cast<std::uint8_t>(slot),
                                  lineTimes[slot], 1)) {
                return false;
            }
        }
        return true;
    });
}

int CVGLegacyManagerTL::ReadParallelMultiSettings(
    std::uint32_t* multiMode, std::uint16_t* resetTime, std::uint32_t* resetMode,
    std::uint32_t* resetLevel, std::uint32_t* outputLevel, std::uint32_t* buttonLevel,
    std::uint32_t* outputTimer, std::uint16_t* lineTimes) {
    if (lineTimes == nullptr) {
        return 0;
    }
    return Locked([&] {
        std::uint16_t w = 0;
        std::uint16_t time = 0;
        // The base value is read only after W25 succeeded; the bit outputs come from w either way,
        // so a failed W25 read yields zeros.
        bool ok = ReadWord(kReadW25, w) && ReadWord(kReadBaseValue, time);
        Put(multiMode, Bit(w, kMultiModeBit));
        Put(resetTime, time);
        Put(resetMode, Bit(w, kMultiResetModeBit));
        Put(resetLevel, Bit(w, kMultiResetLevelBit));
        Put(outputLevel, Bit(w, kMultiOutputLevelBit));
        Put(buttonLevel, Bit(w, kMultiButtonLevelBit));
        Put(outputTimer, Bit(w, kMultiOutputTimerBit));
        // On failure the line times are zeroed instead of read, so the buffer holds zeros rather
        // than what the caller left in it.
        if (!ok) {
            std::fill_n(lineTimes, kParallelLineTimes, std::uint16_t{0});
            return false;
        }
        // Once both words were read, the line-time read alone decides the result.
        return ReadIndexedWords(kReadLineTime, 0, kParallelLineTimes, OnFailure::SkipRest,
                                lineTimes, 0);
    });
}

int CVGLegacyManagerTL::WriteParallelMonoOptions(std::uint32_t option1, std::uint32_t option2,
                                                 std::uint32_t option3) {
    // kMonoSettingsMask keeps bits 9-11, so a later mono settings write leaves these options in
    // place; option1 is bit 9 and option3 bit 11.
    return WriteBits(kReadW31, Mask(kMonoOptionFirstBit, 3),
                     Field(option1, kMonoOptionFirstBit, 1) |
                         Field(option2, kMonoOptionFirstBit + 1, 1) |
                         Field(option3, kMonoOptionFirstBit + 2, 1));
}

int CVGLegacyManagerTL::ReadParallelMonoOptions(std::uint32_t* option1, std::uint32_t* option2,
                                                std::uint32_t* option3) {
    // Example: W31 = 0x0A00 gives option1 1, option2 0 and option3 1.
    return ReadWordThen(kReadW31, [&](std::uint16_t w) {
        Put(option1, Bit(w, kMonoOptionFirstBit));
        Put(option2, Bit(w, kMonoOptionFirstBit + 1));
        Put(option3, Bit(w, kMonoOptionFirstBit + 2));
    });
}

} // namespace tolvane
