/*
 * Writes the detailed accounting window's figures as an EVA-DTS audit file through CEVADTSExp, and
 * builds the file name that the save dialog proposes. WriteAuditEvaFile opens the writer and sums
 * the cash and key sales over the shown price lines. It then writes the segments in a fixed order:
 * header and identification, sales, cash, coins and notes, key transfers, products, events and
 * price lists, then the trailer. Counters reads the handed-over counter arrays by their one-based
 * numbers. The manufacturer MA5 records are written only when the extended EVA setting is on, and
 * the outcome is decided at WriteDXE.
 */
#include "files/AuditExport.h"

#include <algorithm>
#include <cstdio>

#include "platform/path_text.h"
#include "pluginsupport/EVADTSExp.h"

namespace tolvane {
namespace {

// Each part is taken modulo 100 and printed as two digits, so day 7, month 3 and year 124 give
// "240307". Each part is at most 99, so the six characters always fit.
std::string Yymmdd(unsigned year, unsigned month, unsigned day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u%02u%02u", year % 100, month % 100, day % 100);
    return text;
}

// The counters of the window by their numbers (1 notes / recharge, 2 coins, 3 loaded on key,
// 4 downloaded from key, 5 sale, 7 overpay, 9 bonus, 12 free keys), 64 bits wide so that sums
// and differences are exact.
struct Counters {
    const AuditDetailHandOver& h;
    // n is one-based, so P(1) reads index 0, and n must lie in 1 to 13 to stay inside the arrays.
    // The 32-bit counters are widened to 64 bits, so a difference such as T(1) - T(3) goes
    // negative instead of wrapping.
    std::int64_t P(int n) const { return h.partialCounters[static_cast<std::size_t>(n - 1)]; }
    std::int64_t T(int n) const { return h.totalCounters[static_cast<std::size_t>(n - 1)]; }
};

// Bail / pre-charge, records 001 to 004: which pair carries the figures depends on whether the
// total and the key count are zero.
void WriteBailRecords(CEVADTSExp& w, const AuditDetailHandOver& h) {
    const std::int64_t total = h.bailTotal;
    const std::int64_t keys = h.bailKeys;
    const std::string& date = h.bailResetDate;
    // When both are zero, every figure is 0 and both pairs carry the reset date. When only the
    // total is zero, every date is blank. When only the key count is zero, the figures go into
    // 003/004. Otherwise they go into 001/002. For example, total 500 with 0 keys writes 003/004
    // as 500, 0, date, 500, 0, date, and 001/002 as zeros with blank dates.
    if (total == 0 && keys == 0) {
        w.WriteMA5_001_002(0, 0, date, 0, 0, date);
        w.WriteMA5_003_004(0, 0, date, 0, 0, date);
    } else if (total == 0) {
        w.WriteMA5_001_002(0, 0, "", 0, 0, "");
        w.WriteMA5_003_004(0, 0, "", 0, 0, "");
    } else if (keys == 0) {
        w.WriteMA5_001_002(0, 0, "", 0, 0, "");
        w.WriteMA5_003_004(total, 0, date, total, 0, date);
    } else {
        w.WriteMA5_001_002(total, keys, date, total, keys, date);
        w.WriteMA5_003_004(0, 0, "", 0, 0, "");
    }
}

void WriteManufacturerRecords(CEVADTSExp& w, const AuditDetailFigures& f) {
    const AuditDetailHandOver& h = f.handOver;
    const Counters c{h};
    WriteBailRecords(w, h);
    const DateRecord& products = f.reads.productResetDate;
    // The bonus counter 9 is written twice: its partial figure with the partial reset date, and
    // its total with the product reset date that the window read itself.
    w.WriteMA5_005_006(static_cast<std::uint64_t>(c.P(9)), h.partialResetDate,
                       static_cast<std::uint64_t>(c.T(9)),
                       Yymmdd(products.year, products.month, products.day));
    // Built once because both happy-hour records share this reset date.
    const std::string happyHourReset =
        Yymmdd(h.happyHourResetYear, h.happyHourResetMonth, h.happyHourResetDay);
    w.WriteMA5_007(1, h.happyHour1, h.partialResetDate, happyHourReset);
    w.WriteMA5_007(2, h.happyHour2, h.partialResetDate, happyHourReset);
}

} // namespace

std::string AuditEvaFileName(const AuditExportContext& context) {
    const AuditIdentification& id = context.identification;
    std::string name = "Tolvane " + std::to_string(id.readerSerial) + "_" +
                       std::to_string(id.machineSerial) + " " + context.Text(kIdsAuditReportName);
    std::tm local{};
    char when[64] = "";
    // If localtime_r fails, `when` stays empty and the name ends at the report text with no time
    // part.
    if (localtime_r(&context.moment, &local) != nullptr) {
        std::strftime(when, sizeof when, " %d-%m-%Y-%H%M", &local);
    }
    return platform::SafeFileName(name + when);
}

AuditEvaOutcome WriteAuditEvaFile(const std::string& path, const AuditDetailFigures& f,
                                  const AuditExportContext& context) {
    AuditEvaOutcome outcome;
    CEVADTSExp w;
    // If the file cannot be opened, nothing is written, `written` stays false and the error is the
    // writer's own text.
    if (!w.Open(path)) {
        outcome.error = w.ErrorText();
        return outcome;
    }
    const AuditDetailHandOver& h = f.handOver;
    const AuditDetailReads& r = f.reads;
    const AuditIdentification& id = context.identification;
    const Counters c{h};
    // The window's own line count is limited to the array size, so no loop below can index past
    // the price, cash-sale or key-sale arrays.
    const std::size_t lines = std::min<std::size_t>(f.priceLineCount, kExtendedPriceLines);
    std::int64_t cashSales = 0;
    std::int64_t keySales = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        cashSales += r.cashSales[k];
        keySales += r.keySales[k];
    }
    const std::string serial = std::to_string(id.readerSerial);
    const std::string productName = context.Text(kIdsProductName);

    w.WriteDXS("VLM");
    w.WriteST();
    w.WriteID1("VLM" + serial, "Tolvane", -1, std::to_string(id.locationCode), serial,
               std::to_string(id.machineSerial));
    w.WriteID4(h.currencyDecimals, id.currencyText);
    w.WriteAM1(context.fileVersion, productName, context.productVersion, context.userName,
               "PROFESSIONAL");
    // The third figure is the sales summed over all shown lines, cash and key together.
    w.WriteVA1(c.T(5), c.P(5), cashSales + keySales, h.happyHourTotal);
    w.WriteVA3(c.T(12), c.P(12));
    // Cash in less what was loaded on keys; a negative difference leaves its element empty.
    w.WriteCA2(c.T(1) - c.T(3) + c.T(2), c.P(1) - c.P(3) + c.P(2), cashSales);
    // Each group of three is coins plus notes, then coins (counter 2), then notes (counter 1):
    // first the partial counters, then the totals.
    w.WriteCA3(c.P(1) + c.P(2), c.P(2), c.P(1), c.T(1) + c.T(2), c.T(2), c.T(1));
    w.WriteCA8(c.P(7), c.T(7));
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        w.WriteCA11(r.coinValues[i], r.coinCounts[i]);
    }
    for (std::size_t i = 0; i < kNoteCount; ++i) {
        w.WriteCA14(r.noteValues[i], r.noteCounts[i]);
    }
    w.WriteDA2(c.T(4), c.P(4), keySales, "");
    // With extended EVA, the bonus counter 9 is added to the loaded-on-key counter 3 and also
    // given on its own, and the MA5 records follow. Without it, DA4 carries counter 3 alone and
    // the bonus field is 0.
    if (context.extendedEva) {
        w.WriteDA4(c.T(3) + c.T(9), c.P(3) + c.P(9), c.P(9), "");
        WriteManufacturerRecords(w, f);
    } else {
        w.WriteDA4(c.T(3), c.P(3), 0, "");
    }
    // Products: the cash lines numbered 1 to N, then the key lines N + 1 to 2N.
    for (std::size_t k = 0; k < lines; ++k) {
        // The price is truncated to whole units, and the line value is sales times price. For
        // example, 3 sales at 2.75 give price 2 and value 6.
        const std::uint64_t price = LinePriceUnits(r.priceLines[k].cashPrice);
        w.WritePA1(std::to_string(k + 1), price, "", -1, -1, -1, 0);
        w.WritePA2(r.cashSales[k], static_cast<std::int64_t>(r.cashSales[k] * price));
    }
    for (std::size_t k = 0; k < lines; ++k) {
        const std::uint64_t price = LinePriceUnits(r.priceLines[k].keyPrice);
        // Key lines are numbered after the cash lines, so with 10 lines the first key line is
        // "11".
        w.WritePA1(std::to_string(lines + k + 1), price, "", -1, -1, -1, 0);
        w.WritePA2(r.keySales[k], static_cast<std::int64_t>(r.keySales[k] * price));
    }
    w.WriteEA3(context.moment, productName, h.partialResetDate, h.partialResetTime);
    // The two price lists, both numbered 1 to N.
    for (std::size_t k = 0; k < lines; ++k) {
        w.WriteLA1(0, std::to_string(k + 1), LinePriceUnits(r.priceLines[k].cashPrice),
                   r.cashSales[k], -1);
    }
    for (std::size_t k = 0; k < lines; ++k) {
        w.WriteLA1(1, std::to_string(k + 1), LinePriceUnits(r.priceLines[k].keyPrice),
                   r.keySales[k], -1);
    }
    w.WriteG85();
    w.WriteSE();
    // The file counts as written only when WriteDXE returns 1. If the writer then gives no error
    // text, the path is used as the error so the message still names the file.
    if (w.WriteDXE() != 1) {
        outcome.error = w.ErrorText();
        if (outcome.error.empty()) {
            outcome.error = path;
        }
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace tolvane
