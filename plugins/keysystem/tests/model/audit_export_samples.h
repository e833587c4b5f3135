// A detailed accounting window's figures and an export context, fixed, for the export tests.
#pragma once

#include <ctime>
#include <string>

#include "files/AuditExportContext.h"
#include "files/AuditFigures.h"
#include "pluginsupport/AuditReportTexts.h"

namespace audit_export_test {

// 12-12-2026 21:30:45 UTC.
inline constexpr std::time_t kMoment = 1797111045;

// The English texts of the report's labels; any other number reads "#<number>".
inline std::string EnglishText(std::uint32_t id) {
    const char* text = AuditReportEnglishText(id);
    return text != nullptr ? text : "#" + std::to_string(id);
}

inline tolvane::AuditExportContext SampleContext() {
    tolvane::AuditExportContext c;
    c.identification = {123456, 789, 42, "EUR"};
    c.extendedEva = false;
    c.fileVersion = "12,12,2026,3";
    c.productVersion = "4,2,0,0";
    c.userName = "tech";
    c.moment = kMoment;
    c.texts = EnglishText;
    return c;
}

// Three price lines, two decimals; counter n is partial n * 100 + 1 and total n * 1000 + 7,
// with enough coins and notes that the cash difference stays positive.
inline tolvane::AuditDetailFigures SampleFigures(std::uint32_t lines = 3) {
    tolvane::AuditDetailFigures f;
    tolvane::AuditDetailHandOver& h = f.handOver;
    h.partialResetText = " 3- 7-2026 -  8: 5: 9";
    h.partialResetDate = "260703";
    h.partialResetTime = "080509";
    h.priceLineCount = lines;
    h.bailTotal = 2500;
    h.bailKeys = 5;
    h.bailResetDate = "260601";
    for (std::size_t n = 0; n < 13; ++n) {
        h.partialCounters[n] = static_cast<std::uint32_t>((n + 1) * 100 + 1);
        h.totalCounters[n] = static_cast<std::uint32_t>((n + 1) * 1000 + 7);
    }
    h.happyHourTotal = 17;
    h.happyHour1 = 10;
    h.happyHour2 = 7;
    h.happyHourResetDay = 5;
    h.happyHourResetMonth = 11;
    h.happyHourResetYear = 26;
    h.currencyDecimals = 2;
    h.deviceKind = 0;
    f.priceLineCount = lines;
    tolvane::AuditDetailReads& r = f.reads;
    for (std::size_t k = 0; k < tolvane::kExtendedPriceLines; ++k) {
        r.priceLines[k] = {125.0 + static_cast<double>(k) + 0.9, 110.0 + static_cast<double>(k)};
        r.cashSales[k] = static_cast<std::uint16_t>(k + 1);
        r.keySales[k] = 2;
    }
    r.coinValues = {5, 10, 20, 50, 100, 200};
    r.coinCounts = {3, 7, 0, 11, 4, 65535};
    r.noteValues = {500, 1000, 2000};
    r.noteCounts = {2, 1, 3};
    r.coinResetDate = {0, 0, 0, 2, 1, 26};
    r.noteResetDate = {0, 0, 0, 3, 1, 26};
    r.productResetDate = {1, 2, 3, 9, 8, 26};
    return f;
}

} // namespace audit_export_test
