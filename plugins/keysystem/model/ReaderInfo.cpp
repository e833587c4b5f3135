// Identity, sizes and mode texts of a key-system reader.
#include "model/ReaderInfo.h"

#include "model/KeySystemTextIds.h"

#include <ctime>

#include <pluginsupport/Bcd.h>

namespace tolvane {

// Each read returns at once on failure, so later fields keep their earlier values.
bool ReadReaderIdentity(CProtocolManager& manager, ReaderIdentity& identity) {
    if (manager.Identify(&identity.firmware, &identity.releaseDate, &identity.bugfix) == 0) {
        return false;
    }
    if (manager.ReadOperatingMode(&identity.operatingMode) == 0) {
        return false;
    }
    std::uint16_t currency = 0;
    const bool ok = manager.ReadCurrency(&currency) != 0;
    // Both currency fields are derived before `ok` is returned, so they are filled even when the
    // currency read failed.
    identity.currencyIndex = CurrencyNumber(currency);
    identity.currencyDecimals = CurrencyDecimals(currency);
    return ok;
}

bool IsExtendedReader(std::uint8_t deviceKind, std::uint16_t firmware, std::uint16_t bugfix) {
    // The sum is taken in 32 bits, and bugfix is added as its raw word. For example, firmware 2
    // with bugfix 50 gives 250 and counts as extended, while bugfix 49 gives 249 and does not.
    return !IsModBus(deviceKind) && std::uint32_t(firmware) * 100u + bugfix >= 250u;
}

ReaderSizes DecideReaderSizes(std::uint8_t deviceKind, bool extendedReader, std::uint16_t mode,
                              CProtocolManager& manager) {
    // With 120 lines numbered from 0, 119 is the last one.
    constexpr std::uint8_t kLastExtendedPrice = 119;
    if (IsModBus(deviceKind)) {
        // Orvanta mode gives 10 price lines and every other ModBus mode gives 50. Every ModBus
        // mode has 5 black-list columns and 100 key entries.
        return mode == kModBusModeOrvanta ? ReaderSizes{10, 5, 100} : ReaderSizes{50, 5, 100};
    }
    if (extendedReader) {
        // If the read of price 119 fails, the reader falls back to the plain legacy sizes of 10
        // lines, 1 column and 20 entries.
        return manager.ReadExtendedPrice(kLastExtendedPrice) != 0 ? ReaderSizes{120, 5, 100}
                                                                  : ReaderSizes{10, 1, 20};
    }
    switch (mode) {
    case kLegacyModeParallelMono:
        return ReaderSizes{1, 1, 20};
    case kLegacyModeParallelMulti:
        return ReaderSizes{8, 1, 20};
    default:
        return ReaderSizes{10, 1, 20};
    }
}

std::string DottedVersion(std::uint16_t word) {
    std::string digits = BcdToString(word);
    digits.insert(2, 1, '.');
    return digits;
}

std::uint32_t ModeTextId(std::uint8_t deviceKind, std::uint16_t mode, bool polling,
                         std::uint32_t priceLines) {
    // The reader kind is checked first because the codes overlap: 3 is Orvanta on ModBus but
    // parallel mono on legacy.
    if (IsModBus(deviceKind)) {
        switch (mode) {
        case kModeExecutive:
            return kIdsModeExecutive;
        case kModBusModeMdb:
            return kIdsModeMdb;
        case kModBusModeParallel:
            return kIdsModeParallel;
        case kModBusModeOrvanta:
            return kIdsModeOrvanta;
        default:
            return kIdsModeUnknown;
        }
    }
    switch (mode) {
    case kModeExecutive:
        if (!polling) {
            return kIdsModeExecutive;
        }
        return priceLines == 10 ? kIdsModeExecutive10 : kIdsModeExecutive120;
    case kLegacyModeParallelMono:
        return kIdsModeParallelMono;
    case kLegacyModeMdb:
        return kIdsModeMdb;
    case kLegacyModeParallelMulti:
        return kIdsModeParallelMulti;
    default:
        return kIdsModeUnknown;
    }
}

int WriteLocalTime(CProtocolManager& manager) {
    // localtime_r fills the local `tm` instead of shared static storage, because the poll cycle
    // runs on a worker thread.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900. So the month is shifted by one, and the year is
    // sent as years since 2000, like the release date's packing.
    return manager.WriteDateTime(
        static_cast<std::uint8_t>(local.tm_sec), static_cast<std::uint8_t>(local.tm_min),
        static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_mday),
        static_cast<std::uint8_t>(local.tm_mon + 1),
        static_cast<std::uint8_t>(local.tm_year + 1900 - 2000), kWaitClockWrite.timeoutMs,
        kWaitClockWrite.stepMs);
}

} // namespace tolvane
