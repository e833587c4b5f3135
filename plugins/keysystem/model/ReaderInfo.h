// What the key-system window knows of its reader and decides from it: identity, mode of
// operation, currency, and the price-line and black-list sizes the pages work with. No Qt: the
// poll cycle uses it on its worker thread.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/ProtocolManager.h"

namespace tolvane {

// Device kinds: a ModBus reader, else the legacy byte protocol (every value but 1).
inline constexpr std::uint8_t kDeviceLegacy = 0;
inline constexpr std::uint8_t kDeviceModBus = 1;
// A word as four BCD digits read as a decimal number (0x0201 is 201).
constexpr unsigned BcdNumber(std::uint16_t word) {
    return ((word >> 12) & 0xF) * 1000 + ((word >> 8) & 0xF) * 100 + ((word >> 4) & 0xF) * 10 +
           (word & 0xF);
}

constexpr bool IsModBus(std::uint8_t deviceKind) {
    return deviceKind == kDeviceModBus;
}

// Mode-of-operation codes as the two reader kinds report them.
inline constexpr std::uint16_t kModeExecutive = 0;
inline constexpr std::uint16_t kModBusModeMdb = 1;
inline constexpr std::uint16_t kModBusModeParallel = 2;
inline constexpr std::uint16_t kModBusModeOrvanta = 3;
inline constexpr std::uint16_t kLegacyModeParallelMono = 3;
inline constexpr std::uint16_t kLegacyModeMdb = 4;
inline constexpr std::uint16_t kLegacyModeParallelMulti = 5;

// A legacy reader in MDB mode is never probed for keys and never shows a lost connection.
constexpr bool IsLegacyMdb(std::uint8_t deviceKind, std::uint16_t mode) {
    return !IsModBus(deviceKind) && mode == kLegacyModeMdb;
}
// A legacy reader in one of its parallel modes is polled every 3000 ms instead of 1000 ms.
constexpr bool IsLegacyParallel(std::uint8_t deviceKind, std::uint16_t mode) {
    return !IsModBus(deviceKind) &&
           (mode == kLegacyModeParallelMono || mode == kLegacyModeParallelMulti);
}

// The reader's identity as the window keeps it.
struct ReaderIdentity {
    std::uint16_t firmware = 0;
    std::uint16_t releaseDate = 0; // bits 0-4 day, 5-8 month, 9-15 year minus 2000
    std::uint16_t bugfix = 0;
    std::uint16_t operatingMode = 0;
    std::uint8_t currencyIndex = 0;
    std::uint8_t currencyDecimals = 0;
};

// Identify, then the mode of operation, then the currency, each only after the one before
// succeeded. The fields take what the reads gave (also on failure); true when all three
// succeeded.
bool ReadReaderIdentity(CProtocolManager& manager, ReaderIdentity& identity);

// A legacy reader whose firmware times 100 plus bugfix reaches 250 may keep 120 prices; a
// ModBus reader never counts as extended.
bool IsExtendedReader(std::uint8_t deviceKind, std::uint16_t firmware, std::uint16_t bugfix);

struct ReaderSizes {
    std::uint32_t priceLines = 0;       // 1, 8, 10, 50 or 120
    std::uint32_t blackListColumns = 0; // of the black-list page's 20-row grid
    std::uint32_t keyBlackListSize = 0; // entries on a configuration key
    bool operator==(const ReaderSizes&) const = default;
};

// The sizes for a reader. An extended legacy reader is asked for price 119 (through the
// manager: this talks to the reader); it keeps 120 lines only when that read succeeds.
ReaderSizes DecideReaderSizes(std::uint8_t deviceKind, bool extendedReader, std::uint16_t mode,
                              CProtocolManager& manager);

// The release date's parts.
struct ReleaseDate {
    int day = 0;
    int month = 0;
    int year = 0; // full year
};
constexpr ReleaseDate UnpackReleaseDate(std::uint16_t packed) {
    return ReleaseDate{packed & 0x1F, (packed >> 5) & 0x0F, 2000 + (packed >> 9)};
}

// A ModBus reader's firmware or bugfix word: its four BCD digits with a point after the
// second (0x0207 gives "02.07").
std::string DottedVersion(std::uint16_t word);

// Which mode text the status bar shows: the string-table id for the reader kind and code.
// While polling, a legacy reader in Executive mode names its price lines (10, or 120 for any
// other count).
std::uint32_t ModeTextId(std::uint8_t deviceKind, std::uint16_t mode, bool polling,
                         std::uint32_t priceLines);

// Waits of the window's whole-reader operations (time-out and step in ms).
inline constexpr ReaderWait kWaitStoreSettings{2500, 500};
inline constexpr ReaderWait kWaitClockWrite{500, 10};

// Sets the reader's clock to the PC's local time now; the manager's result.
int WriteLocalTime(CProtocolManager& manager);

} // namespace tolvane
