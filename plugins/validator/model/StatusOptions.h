// The Status page's values and the two option words they come from: how the validator works
// (operating mode, sorter preset, outputs, key mode, watchdog) and the settings around them.
// Decoding and composing the words is pure; no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/PageModel.h"

namespace qv4hd {

// The page's check boxes, in the order of kStatusBoxes.
enum class StatusBox : std::size_t {
    GameConduit,
    LowInhibit,
    HoleCoins,
    AcceptMultiple,
    ManageFakes,
    CosBlock,
    FraudBlock,
    BinaryOutput,
    FastCoin,
    Reject2Euro,
    CosFraudAlarm,
    AmpHFollowing,
    WatchDog,
    SixtyFourCoins,
    AntiRebound,
    MasterInhibitOnBoot,
    RejectSensor,
    InputGate,
    SpainPins,
    ReTrigger,
    TessivarLike,
    Confida,
    Extended,
    Inhibited, // "QV4 HD Inhibited": the master inhibit
    Count
};
inline constexpr std::size_t kStatusBoxCount = std::size_t(StatusBox::Count);

struct StatusBoxInfo {
    StatusBox box;
    int controlId; // its caption is the Status dialog's text of this control
    int bit;       // its bit of option word 1; -1: none (or not a plain one)
};
extern const std::array<StatusBoxInfo, kStatusBoxCount> kStatusBoxes;

// Operating modes: the five radio buttons of one group, in order.
inline constexpr int kModeCcTalk = 0;
inline constexpr int kModeValidator = 1;
inline constexpr int kModeTotalizer = 2; // "Timer" on the T variants
inline constexpr int kModeTot20 = 3;
inline constexpr int kModeTot22 = 4;

inline constexpr int kParallel = 0;
inline constexpr int kWarning = 1;
inline constexpr int kMultiPulse = 2;

inline constexpr int kKeyOff = 0;
inline constexpr int kKeyNone = 3; // a key-mode field of 0: no radio button checked

// The sorter preset list: 15 entries; the entry's code is the value of bits 2-5 of word 1.
inline constexpr std::size_t kSorterPresetCount = 15;
inline constexpr std::size_t kSorterLastEntry = 14;
struct SorterPreset {
    std::uint32_t stringId;
    const char* text;
    std::uint8_t code;
};
extern const std::array<SorterPreset, kSorterPresetCount> kSorterPresets;
// The list entry a sorter code shows (code 2 shows as code 3's entry).
int SorterEntryOfCode(unsigned code);
// The code an entry writes (-1 or another unknown entry: 15).
unsigned SorterCodeOfEntry(int entry);
// The sorter preset index of a list entry: 0..12, then 14 and 15.
int SorterIndexOfEntry(int entry);

// Status texts of the device status byte.
inline constexpr std::uint32_t kIdsStatusOk = 137;
std::uint32_t StatusTextId(std::uint8_t status);

struct StatusValues {
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0xFFFFFFFFu;
    int operatingMode = -1;
    int modeAsRead = 0;
    int sorterEntry = 0;
    int sorterIndex = 0;
    std::array<int, kStatusBoxCount> boxes{};
    int parallelMode = kParallel;
    int keyMode = kKeyOff;
    int watchdogFrequency = 0; // 0 "0.5 Hz", 1 "Fixed"
    int checksumType = 0;      // 0 "Checksum 8 bit", 1 "CRC 16 bit", -1 neither (not sent)
    std::uint8_t cosInhibitTime = 0;
    std::uint8_t alarmInterval = 0;
    std::uint8_t parallelTime = 0;
    std::uint8_t address = 2;
    std::uint8_t pollingPriority = 0;
    std::uint8_t maxCashSensorTime = 0;
    std::uint8_t enabledCoin = 0;
    std::uint8_t deckOpenCredit = 0;
    std::uint8_t watchdogByte = 0;
    std::uint8_t watchdogChannel = 1;
    std::array<std::uint8_t, 3> parallelKey{};
    std::array<std::uint8_t, 3> commsRevision{};
    std::array<std::uint8_t, 3> commsStatus{};
    std::uint32_t statusTextId = 0; // 0: none read yet
    int encryption = 0;

    int& Box(StatusBox b) { return boxes[std::size_t(b)]; }
    int Box(StatusBox b) const { return boxes[std::size_t(b)]; }
    bool Tot20() const { return operatingMode == kModeTot20; }
    bool Tot22() const { return operatingMode == kModeTot22; }
    // The mode field (bits 15-16) of the stored word 1.
    unsigned ModeField() const { return (word1 >> 15) & 3u; }
};

// Turns the words into the page values (the T states last, so they decide the mode group).
void DecodeOptions(StatusValues& v, std::uint32_t word1, std::uint32_t word2,
                   const PageContext& context);

struct ComposedOptions {
    std::uint32_t word1 = 0xFFFFFFFFu;
    std::uint32_t word2 = 0xFFFFFFFFu;
    std::uint8_t watchdogByte = 0;
    // A T variant without exactly one of "Tot 20", "Tot 22" and "Timer": word 2 keeps its
    // last read T bits.
    bool inconsistent = false;
};
ComposedOptions ComposeOptions(const StatusValues& v, const PageContext& context);

// A new sorter list selection: a change to or from the last entry is refused (false, nothing
// changes). Otherwise the entry and index follow it; index 15 (no sorter) turns the mode to
// ccTalk with "Re-trigger" and "Binary Output" off, and a restricted model's "Reject 2€"
// check on.
bool SelectSorterEntry(StatusValues& v, int entry, const PageContext& context);

// The values the enabling rules force on check boxes (unchecked or checked while disabled).
void ApplyForcedValues(StatusValues& v, const PageContext& context);

} // namespace qv4hd
