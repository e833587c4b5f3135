/*
 * Holds the Status page's box and sorter-preset tables and the pure conversions between the two
 * option words and StatusValues. DecodeOptions turns word bits into boxes, the sorter entry and
 * index, and the operating, parallel and key modes; a cleared bit means a checked box.
 * ComposeOptions rebuilds the words from a word1 of all ones and the stored word2.
 * SelectSorterEntry and ApplyForcedValues adjust the values before composing. The status model
 * calls ApplyForcedValues and then ComposeOptions on each write.
 */
#include "model/StatusOptions.h"

#include "model/ModelClass.h"

namespace qv4hd {

// Each box's bit in word 1 is 0 when checked, except InputGate, which both conversions treat as 1
// when checked. Boxes with bit -1 are skipped by the loops: Extended comes from word 2 and
// Inhibited from the master inhibit.
const std::array<StatusBoxInfo, kStatusBoxCount> kStatusBoxes{{
    {StatusBox::GameConduit, 7001, 0},    {StatusBox::LowInhibit, 7003, 1},
    {StatusBox::HoleCoins, 7006, 6},      {StatusBox::AcceptMultiple, 7007, 7},
    {StatusBox::ManageFakes, 7008, 8},    {StatusBox::CosBlock, 7009, 9},
    {StatusBox::FraudBlock, 7010, 10},    {StatusBox::BinaryOutput, 7011, 11},
    {StatusBox::FastCoin, 7012, 12},      {StatusBox::Reject2Euro, 7013, 13},
    {StatusBox::CosFraudAlarm, 7014, 14}, {StatusBox::AmpHFollowing, 7015, 22},
    {StatusBox::WatchDog, 7034, 25},      {StatusBox::SixtyFourCoins, 7032, 26},
    {StatusBox::AntiRebound, 7044, 27},   {StatusBox::MasterInhibitOnBoot, 7051, 28},
    {StatusBox::RejectSensor, 7058, 29},  {StatusBox::InputGate, 7059, 30},
    {StatusBox::SpainPins, 7060, 31},     {StatusBox::ReTrigger, 7061, 19},
    {StatusBox::TessivarLike, 7062, 17},  {StatusBox::Confida, 7016, 21},
    {StatusBox::Extended, 7063, -1},      {StatusBox::Inhibited, 7039, -1},
}};

// Listed in page order; codes run 15 down to 3, then 1 and 0, so code 2 has no entry.
const std::array<SorterPreset, kSorterPresetCount> kSorterPresets{{
    {128, "None", 15},
    {129, "3 Ch. Velmora Group", 14},
    {131, "4 Ch. Velmora Group", 13},
    {132, "4 Ch. Fenmaro", 12},
    {245, "5 Ch. Fenmaro", 11},
    {133, "5 Ch. Azkoyen", 10},
    {236, "5 Ch. Azkoyen Game Front traditional", 9},
    {246, "5 Ch. Azkoyen Game Front new", 8},
    {247, "5 Ch. Azkoyen Inverted", 7},
    {135, "5 Ch. Jofemar Inverted", 6},
    {248, "5 Ch. Alberici Variant", 5},
    {280, "5 Ch. Zezavizirozi", 4},
    {290, "5 Ch. Special  Alberici", 3},
    {237, "Custom sorter", 1},
    {136, "3 Ch. Orbetan Velmora Group", 0},
}};

namespace {

// The bits word 1 takes from the plain check boxes (checked: 0), except those decided by the
// output table.
bool IsOutputBit(int bit) {
    // These four bits are set by the output section of ComposeOptions, not by the plain box loop.
    return bit == 11 || bit == 17 || bit == 19 || bit == 21;
}

// Bits a validator inside a change-giver always has at 1.
constexpr std::uint32_t kClass4Ones = (1u << 0) | (1u << 1) | (1u << 10) | (1u << 12) | (1u << 13) |
                                      (1u << 25) | (1u << 26) | (1u << 27) | (1u << 29) |
                                      (1u << 30);

void SetBit(std::uint32_t& word, int bit, bool one) {
    if (one) {
        word |= 1u << bit;
    } else {
        word &= ~(1u << bit);
    }
}

bool Bit(std::uint32_t word, int bit) {
    return ((word >> bit) & 1u) != 0;
}

} // namespace

int SorterEntryOfCode(unsigned code) {
    // Entry = 15 - code, less one above 12: code 15 gives 0, code 3 gives 12, code 2 also gives
    // 12, code 1 gives 13 and code 0 gives 14.
    const int entry = 15 - int(code & 15u);
    return entry > 12 ? entry - 1 : entry;
}

unsigned SorterCodeOfEntry(int entry) {
    if (entry < 0 || entry >= int(kSorterPresetCount)) {
        return 15;
    }
    return kSorterPresets[std::size_t(entry)].code;
}

int SorterIndexOfEntry(int entry) {
    // Entries 13 and 14 map to indices 14 and 15, so index 13 never comes from a list selection.
    return entry > 12 ? entry + 1 : entry;
}

std::uint32_t StatusTextId(std::uint8_t status) {
    // E.g. status 1 gives kIdsStatusOk + 1; every status above 2 gives kIdsStatusOk + 3.
    return status <= 2 ? kIdsStatusOk + status : kIdsStatusOk + 3;
}

void DecodeOptions(StatusValues& v, std::uint32_t w1, std::uint32_t w2,
                   const PageContext& context) {
    v.word1 = w1;
    v.word2 = w2;
    for (const StatusBoxInfo& info : kStatusBoxes) {
        if (info.bit >= 0) {
            // A cleared bit checks the box (value 1).
            v.Box(info.box) = Bit(w1, info.bit) ? 0 : 1;
        }
    }
    // Overrides the loop's value for bit 30, which reads checked when the bit is 1.
    v.Box(StatusBox::InputGate) = Bit(w1, 30) ? 1 : 0;
    v.Box(StatusBox::Extended) = Bit(w2, 0) ? 0 : 1;

    const unsigned code = (w1 >> 2) & 15u;
    // The index is taken straight from the code, so code 2 gives index 13 while its entry is 12.
    v.sorterIndex = 15 - int(code);
    v.sorterEntry = SorterEntryOfCode(code);

    const unsigned field = (w1 >> 15) & 3u;
    // Field 3 gives ccTalk, 2 validator, 1 totalizer and 0 Tot 20; ComposeOptions never writes
    // field 0.
    int mode = 3 - int(field);
    // A change-giver always shows ccTalk, and so does a restricted model with sorter code 0.
    if (context.modelClass == kClassChangeGiver ||
        (context.modelClass == kClassRestricted && code == 0)) {
        mode = kModeCcTalk;
    }
    // Taken before the T bits below can change the mode; WriteToDevice compares the written mode
    // against it.
    v.modeAsRead = mode;

    // Bit 18 clear means warning; otherwise bit 20 set means parallel and clear means multi-pulse.
    if (!Bit(w1, 18)) {
        v.parallelMode = kWarning;
    } else {
        v.parallelMode = Bit(w1, 20) ? kParallel : kMultiPulse;
    }
    // Key mode is read only for sorter code 15 on a non-restricted model: field 3 gives 0, and
    // field 0 gives kKeyNone.
    if (context.modelClass != kClassRestricted && code == 15) {
        v.keyMode = 3 - int((w1 >> 23) & 3u);
    } else {
        v.keyMode = kKeyOff;
    }

    // The T states belong to the same radio group: the one checked decides the mode.
    if (context.tVariant) {
        // Bit 1 set means totalizer ("Timer"); otherwise bit 2 picks Tot 22 (set) or Tot 20.
        if (Bit(w2, 1)) {
            mode = kModeTotalizer;
        } else {
            mode = Bit(w2, 2) ? kModeTot22 : kModeTot20;
        }
    }
    v.operatingMode = mode;
}

ComposedOptions ComposeOptions(const StatusValues& v, const PageContext& context) {
    ComposedOptions out;
    const bool class4 = context.modelClass == kClassChangeGiver;
    std::uint32_t& w1 = out.word1;
    std::uint32_t& w2 = out.word2;
    // Every word-1 bit not decided below stays 1; word 2 keeps the bits of the stored word it does
    // not touch.
    w1 = 0xFFFFFFFFu;
    w2 = v.word2;

    for (const StatusBoxInfo& info : kStatusBoxes) {
        if (info.bit >= 0 && !IsOutputBit(info.bit)) {
            // A checked box writes 0.
            SetBit(w1, info.bit, v.Box(info.box) == 0);
        }
    }
    SetBit(w1, 30, v.Box(StatusBox::InputGate) != 0);

    // A change-giver always writes code 15.
    const unsigned code = class4 ? 15u : SorterCodeOfEntry(v.sorterEntry);
    w1 = (w1 & ~(15u << 2)) | (code << 2);

    // Validator writes 2, totalizer 1, and every other mode or a change-giver writes 3.
    unsigned field = 3;
    if (!class4) {
        switch (v.operatingMode) {
        case kModeValidator:
            field = 2;
            break;
        case kModeTotalizer:
            field = 1;
            break;
        default:
            field = 3;
            break;
        }
    }
    w1 = (w1 & ~(3u << 15)) | (field << 15);

    // Only the two low bits of the context's duty cycle go into bits 2-3.
    w2 = (w2 & ~(3u << 2)) | ((unsigned(context.dutyCycle) & 3u) << 2);

    // Outputs: every bit at 1 unless the validator mode's parallel outputs say otherwise.
    const bool validator = v.operatingMode == kModeValidator;
    const bool binary = v.Box(StatusBox::BinaryOutput) != 0;
    const auto notBox = [&v](StatusBox b) { return v.Box(b) == 0; };
    // Warning clears bit 18, and a checked "Re-trigger" or Tessivar box clears its bit. With
    // binary output, bit 11 goes to 0 and Confida and Extended follow their boxes. In parallel
    // mode without binary output, Extended's bit is 1.
    if (validator && (v.parallelMode == kParallel || v.parallelMode == kWarning)) {
        if (v.parallelMode == kWarning) {
            SetBit(w1, 18, false);
            SetBit(w1, 19, notBox(StatusBox::ReTrigger));
            SetBit(w1, 17, notBox(StatusBox::TessivarLike));
        }
        if (binary) {
            SetBit(w1, 11, false);
            SetBit(w1, 21, notBox(StatusBox::Confida));
            SetBit(w2, 0, notBox(StatusBox::Extended));
        } else if (v.parallelMode == kParallel) {
            SetBit(w2, 0, true);
        }
    } else {
        // Outside validator parallel or warning, only multi-pulse clears bit 20, and word 2 bit 0
        // is set.
        if (validator && v.parallelMode == kMultiPulse) {
            SetBit(w1, 20, false);
        }
        SetBit(w2, 0, true);
    }

    // The inverse of the decode: key modes 0, 1 and 2 write fields 3, 2 and 1; kKeyNone and
    // non-validator modes write 0.
    unsigned keyField = 0;
    if (validator) {
        switch (v.keyMode) {
        case 0:
            keyField = 3;
            break;
        case 1:
            keyField = 2;
            break;
        case 2:
            keyField = 1;
            break;
        default:
            keyField = 0;
            break;
        }
    }
    w1 = (w1 & ~(3u << 23)) | (keyField << 23);

    // A change-giver keeps the byte as read. Others keep bits 3-6, set bit 7 for frequency 0 and
    // put the channel in the low three bits. E.g. frequency 0, channel 5 and a byte of 0x00 give
    // 0x85.
    out.watchdogByte = v.watchdogByte;
    if (!class4) {
        out.watchdogByte =
            std::uint8_t((v.watchdogByte & 0x78u) | (v.watchdogFrequency == 0 ? 0x80u : 0u) |
                         (v.watchdogChannel & 7u));
    } else {
        // Applied after all box bits, so these ten bits are 1 whatever the boxes say.
        w1 |= kClass4Ones;
    }

    if (context.tVariant) {
        switch (v.operatingMode) {
        case kModeTot20:
            // The comma runs both SetBit calls as one statement.
            SetBit(w2, 1, false), SetBit(w2, 2, false);
            break;
        case kModeTot22:
            SetBit(w2, 1, false), SetBit(w2, 2, true);
            break;
        case kModeTotalizer:
            SetBit(w2, 1, true), SetBit(w2, 2, true);
            break;
        default:
            // No single T mode is chosen: word 2 takes back bits 1-2 of the stored word.
            out.inconsistent = true;
            w2 = (w2 & ~(3u << 1)) | (v.word2 & (3u << 1));
            break;
        }
    }
    return out;
}

bool SelectSorterEntry(StatusValues& v, int entry, const PageContext& context) {
    // Entries outside the list are refused with no change.
    if (entry < 0 || entry >= int(kSorterPresetCount)) {
        return false;
    }
    const int last = int(kSorterLastEntry);
    // Refused when exactly one of the current and new entries is the last one.
    if ((v.sorterEntry == last) != (entry == last)) {
        return false;
    }
    v.sorterEntry = entry;
    v.sorterIndex = SorterIndexOfEntry(entry);
    // Index 15 comes only from entry 14.
    if (v.sorterIndex == 15) {
        v.operatingMode = kModeCcTalk;
        v.Box(StatusBox::ReTrigger) = 0;
        v.Box(StatusBox::BinaryOutput) = 0;
        if (context.modelClass == kClassRestricted) {
            v.Box(StatusBox::Reject2Euro) = 1;
        }
    }
    return true;
}

void ApplyForcedValues(StatusValues& v, const PageContext& context) {
    const std::uint8_t cls = context.modelClass;
    const bool validator = v.operatingMode == kModeValidator;
    // An unchecked input gate forces "CoS Block" off.
    if (v.Box(StatusBox::InputGate) == 0) {
        v.Box(StatusBox::CosBlock) = 0;
    }
    // Fast coin survives only with no sorter, "Game Conduit" checked, a non-change-giver, and
    // field 3 in the stored word1 rather than the pending mode.
    if (cls == kClassChangeGiver || v.sorterIndex != 0 || v.Box(StatusBox::GameConduit) == 0 ||
        v.ModeField() != 3) {
        v.Box(StatusBox::FastCoin) = 0;
    }
    if (cls == kClassChangeGiver) {
        v.Box(StatusBox::Reject2Euro) = 0;
    } else if (cls == kClassRestricted) {
        v.Box(StatusBox::Reject2Euro) = 1;
    }
    // Re-trigger and Tessivar need warning outputs, and binary output is off in multi-pulse.
    if (validator && v.parallelMode != kWarning) {
        v.Box(StatusBox::ReTrigger) = 0;
        v.Box(StatusBox::TessivarLike) = 0;
    }
    if (validator && v.parallelMode == kMultiPulse) {
        v.Box(StatusBox::BinaryOutput) = 0;
    }
}

} // namespace qv4hd
