// One machine's audit as the data key stores it, decoded from one block of the audit memory.
// Numbers are in host order; dates and the bytes the plug-in does not interpret are kept as
// the key wrote them. Money values are counts of the smallest currency unit; `decimalPlaces`
// says how many decimals to show.
#pragma once

#include <array>
#include <cstdint>

namespace tallivon {

// Second, minute, hour, day, month, year minus 2000.
using AuditDate = std::array<std::uint8_t, 6>;

enum DateByte : std::size_t { kSecond = 0, kMinute, kHour, kDay, kMonth, kYear };

// A record date as a moment of local time (seconds since the epoch).
std::int64_t AuditLocalMoment(const AuditDate& date);

// Positions of the eleven partial and total counters.
enum Counter : std::size_t {
    kNotes = 0,
    kCoins,
    kLoadedOnKey,
    kDownloadedFromKey,
    kSales,
    kOverpay,
    kSaleFailures,
    kBonus,
    kDiscountKeys,
    kFreeKeys,
    kMaintenanceKeys,
    kCounterCount
};

inline constexpr std::size_t kMaxProductLines = 255;
inline constexpr std::size_t kNotesCount = 7;
inline constexpr std::size_t kCoinsCount = 15;
inline constexpr std::size_t kSectionCount = 11;

struct HJAuditRecord {
    std::uint16_t blockLength = 0;
    std::array<char, 4> modelCode{};
    std::uint32_t serialNumber = 0;
    std::uint32_t machineSerial = 0;
    std::array<std::uint8_t, 4> reserved1{};
    AuditDate auditDate{};
    std::uint16_t reserved2 = 0;
    std::uint16_t machineNumber = 0;
    std::uint8_t reserved3 = 0;
    std::uint8_t currencyIndex = 0;
    std::uint8_t decimalPlaces = 0;
    std::array<std::uint16_t, kSectionCount> sectionOffsets{};

    std::array<std::uint32_t, kCounterCount> partialCounters{};
    AuditDate partialResetDate{};
    std::array<std::uint32_t, kCounterCount> totalCounters{};
    AuditDate totalCountersDate{};

    // Bytes per sales array; the arrays hold productBytes / 2 lines.
    std::uint16_t productBytes = 0;
    std::array<std::uint16_t, kMaxProductLines> cashSalesByProduct{};
    std::array<std::uint16_t, kMaxProductLines> keySalesByProduct{};
    AuditDate productResetDate{};

    std::array<std::uint16_t, kNotesCount> noteCounts{};
    AuditDate noteCountsDate{};
    std::array<std::uint16_t, kCoinsCount> coinCounts{};
    AuditDate coinCountsDate{};
    std::array<std::uint32_t, 3> vendCounters{};
    AuditDate vendCountersDate{};
    std::uint32_t precharge = 0;
    std::uint16_t prechargeKeys = 0;
    AuditDate prechargeResetDate{};

    // Bytes per price array; the arrays hold priceBytes / 2 lines.
    std::uint16_t priceBytes = 0;
    std::array<std::uint16_t, kMaxProductLines> cashPrices{};
    std::array<std::uint16_t, kMaxProductLines> keyPrices{};
    std::array<std::uint16_t, kNotesCount> noteValues{};
    std::array<std::uint16_t, kCoinsCount> coinValues{};

    std::size_t ProductLines() const { return productBytes / 2u; }
    std::size_t PriceLines() const { return priceBytes / 2u; }
};

} // namespace tallivon
