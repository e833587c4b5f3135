// The figures of the "Detailed Accounting" window as its exports take them: what the audit
// page handed over (a snapshot of its counters) and what the window read itself. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/ProtocolManager.h"

namespace tolvane {

// What "Details" hands to the detailed accounting window.
struct AuditDetailHandOver {
    std::string partialResetText; // "%2d-%2d-%4d - %2d:%2d:%2d"
    std::string partialResetDate; // YYMMDD
    std::string partialResetTime; // HHMMSS
    std::uint32_t priceLineCount = 0;
    std::uint32_t bailTotal = 0;
    std::uint16_t bailKeys = 0;
    std::string bailResetDate; // YYMMDD
    std::array<std::uint32_t, 13> partialCounters{};
    std::array<std::uint32_t, 13> totalCounters{};
    std::uint32_t happyHourTotal = 0;
    std::uint32_t happyHour1 = 0;
    std::uint32_t happyHour2 = 0;
    std::uint8_t happyHourResetDay = 0;
    std::uint8_t happyHourResetMonth = 0;
    std::uint8_t happyHourResetYear = 0;
    std::uint8_t currencyDecimals = 0;
    std::uint8_t deviceKind = 0;
};

// What the detailed accounting window reads from the reader itself.
struct AuditDetailReads {
    std::array<PriceLine, kExtendedPriceLines> priceLines{};
    std::array<std::uint16_t, kCoinCount> coinValues{};
    std::array<std::uint16_t, kCoinCount> coinCounts{};
    std::array<std::uint16_t, kNoteCount> noteValues{};
    std::array<std::uint16_t, kNoteCount> noteCounts{};
    std::array<std::uint16_t, kExtendedPriceLines> cashSales{};
    std::array<std::uint16_t, kExtendedPriceLines> keySales{};
    DateRecord coinResetDate;
    DateRecord noteResetDate;
    DateRecord productResetDate;
};

// Everything the window holds at the moment of an export.
struct AuditDetailFigures {
    AuditDetailHandOver handOver;
    std::uint32_t priceLineCount = 0; // the lines the window shows, at most 120
    AuditDetailReads reads;
};

// A price of a price line as the reader's amount: the double truncated toward zero into 32
// bits (a price that is not a number, or below zero, is 0).
std::uint64_t LinePriceUnits(double price);

} // namespace tolvane
