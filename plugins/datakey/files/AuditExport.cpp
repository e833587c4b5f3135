/*
 * Turns one audit record into an EVA-DTS file through CEVADTSExp. The file name is built from the
 * record's serials and audit date, and AuditExportNames can make it unique within one export. The
 * records are then written in a fixed order: header and identification, value, cash, cashless and
 * optional MA5 records, then product, event and line records, then the trailer. Counters are
 * widened to 64 bits before they are added or multiplied.
 */
#include "files/AuditExport.h"

#include "platform/path_text.h"
#include "pluginsupport/CurrencyList.h"
#include "pluginsupport/EVADTSExp.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tallivon {
namespace {

// Year, month and day of a record date as "yymmdd".
std::string DateDigits(const AuditDate& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", d[kYear], d[kMonth], d[kDay]);
    return text;
}

// Hour, minute and second of a record date as "hhmmss", each zero-padded to two places.
std::string TimeDigits(const AuditDate& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", d[kHour], d[kMinute], d[kSecond]);
    return text;
}

// The cash and key sale counts, summed over the product lines that are written.
struct Totals {
    std::int64_t cashVends = 0;
    std::int64_t keyVends = 0;
};

Totals SumVends(const HJAuditRecord& r, std::size_t lines) {
    Totals t;
    for (std::size_t i = 0; i < lines; ++i) {
        t.cashVends += r.cashSalesByProduct[i];
        t.keyVends += r.keySalesByProduct[i];
    }
    return t;
}

void WriteManufacturerRecords(CEVADTSExp& w, const HJAuditRecord& r) {
    const std::int64_t k = r.prechargeKeys;
    const std::int64_t v = r.precharge;
    const std::string d = DateDigits(r.prechargeResetDate);
    // The MA5 001/002 records carry the precharge only when its key count and amount are both zero
    // or both non-zero. A mismatch, such as 3 keys with amount 0, writes empty fields.
    if ((k == 0) == (v == 0)) {
        w.WriteMA5_001_002(v, k, d, v, k, d);
    } else {
        w.WriteMA5_001_002(0, 0, "", 0, 0, "");
    }
    // The MA5 003/004 records carry the precharge only when no precharge key is counted.
    if (k == 0) {
        w.WriteMA5_003_004(v, k, d, v, k, d);
    } else {
        w.WriteMA5_003_004(0, 0, "", 0, 0, "");
    }
    const auto& p = r.partialCounters;
    const auto& t = r.totalCounters;
    w.WriteMA5_005_006(p[kBonus], DateDigits(r.partialResetDate), t[kBonus],
                       DateDigits(r.totalCountersDate));
    const std::string vendDate = DateDigits(r.vendCountersDate);
    // Vend counters 1 and 2 are both written with the vend counters date in each of the two date
    // fields.
    w.WriteMA5_007(1, r.vendCounters[1], vendDate, vendDate);
    w.WriteMA5_007(2, r.vendCounters[2], vendDate, vendDate);
}

} // namespace

std::string AuditExportFileName(const HJAuditRecord& record, const std::string& auditReportName) {
    const AuditDate& d = record.auditDate;
    char text[160];
    std::snprintf(text, sizeof text, "Tolvane_%lu_%lu_",
                  static_cast<unsigned long>(record.serialNumber),
                  static_cast<unsigned long>(record.machineSerial));
    std::string name = text;
    name += auditReportName;
    // %2d pads with a blank rather than a zero, and the year written is 2000 plus the stored
    // value.
    std::snprintf(text, sizeof text, "_%2d-%02d-%4d_%2d.%2d.%2d.txt", d[kDay], d[kMonth],
                  2000 + d[kYear], d[kHour], d[kMinute], d[kSecond]);
    name += text;
    // An empty result makes ExportAuditRecord return false.
    return platform::SafeFileName(name);
}

std::string AuditExportNames::Claim(const std::string& name) {
    // Splits at the last dot. If "a.txt" is taken it becomes "a_2.txt", then "a_3.txt"; a name
    // with no dot gets the suffix at its end.
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string claimed = name;
    // insert returns second as false while the name is already given, so the loop tries the next
    // number and keeps the first free name.
    for (unsigned n = 2; !given_.insert(claimed).second; ++n) {
        claimed = stem + "_" + std::to_string(n) + extension;
    }
    return claimed;
}

bool ExportAuditRecord(const HJAuditRecord& r, const AuditExportContext& context,
                       const std::string& folder, std::string* writtenPath,
                       AuditExportNames* names) {
    std::string name = AuditExportFileName(r, context.auditReportName);
    // An empty name is not claimed, so it never takes a place in the set.
    if (names != nullptr && !name.empty()) {
        name = names->Claim(name);
    }
    const std::string path = folder + "/" + name;
    // The path is set before the file is opened, so a caller can still report which file failed.
    if (writtenPath != nullptr) {
        *writtenPath = path;
    }
    CEVADTSExp w;
    if (name.empty() || !w.Open(path)) {
        return false;
    }
    // Products beyond kMaxProductLines are not written, and the vend totals use the same count.
    const std::size_t lines = std::min(r.ProductLines(), kMaxProductLines);
    const Totals sums = SumVends(r, lines);
    const auto& p = r.partialCounters;
    const auto& t = r.totalCounters;
    const std::string serial = std::to_string(r.serialNumber);

    w.WriteDXS("VLM");
    w.WriteST();
    w.WriteID1("VLM" + serial, "Tolvane", -1, std::to_string(r.machineNumber), serial,
               std::to_string(r.machineSerial));
    w.WriteID4(r.decimalPlaces, ReadTextLine(context.currencyFile, r.currencyIndex));
    char keyDate[48];
    std::snprintf(
        keyDate, sizeof keyDate, "%02lu-%02lu-%04lu", static_cast<unsigned long>(context.keyDay),
        static_cast<unsigned long>(context.keyMonth), static_cast<unsigned long>(context.keyYear));
    w.WriteAM1(std::to_string(context.keySerial), "Tallivon", keyDate, context.userName,
               context.productName + " PROFESSIONAL");

    // VA1 holds the total and partial sales, the sum of the product vends, and vend counters 1 and
    // 2 added in 64 bits.
    w.WriteVA1(t[kSales], p[kSales], sums.cashVends + sums.keyVends,
               std::int64_t{r.vendCounters[1]} + r.vendCounters[2]);
    w.WriteVA3(t[kFreeKeys], p[kFreeKeys]);
    // A negative difference leaves its element empty (the writer's rule for signed values).
    w.WriteCA2(std::int64_t{t[kCoins]} + t[kNotes] - t[kLoadedOnKey],
               std::int64_t{p[kCoins]} + p[kNotes] - p[kLoadedOnKey], sums.cashVends);
    w.WriteCA3(std::int64_t{p[kCoins]} + p[kNotes], p[kCoins], p[kNotes],
               std::int64_t{t[kCoins]} + t[kNotes], t[kCoins], t[kNotes]);
    w.WriteCA8(p[kOverpay], t[kOverpay]);
    for (std::size_t i = 0; i < kCoinsCount; ++i) {
        w.WriteCA11(r.coinValues[i], r.coinCounts[i]);
    }
    for (std::size_t i = 0; i < kNotesCount; ++i) {
        w.WriteCA14(r.noteValues[i], r.noteCounts[i]);
    }
    w.WriteDA2(t[kDownloadedFromKey], p[kDownloadedFromKey], sums.keyVends, "");
    // With the extended setting, DA4 includes the bonus and the MA5 records follow. Otherwise DA4
    // holds only the amount loaded on keys.
    if (context.extendedEva) {
        w.WriteDA4(std::int64_t{t[kLoadedOnKey]} + t[kBonus],
                   std::int64_t{p[kLoadedOnKey]} + p[kBonus], p[kBonus], "");
        WriteManufacturerRecords(w, r);
    } else {
        w.WriteDA4(t[kLoadedOnKey], p[kLoadedOnKey], 0, "");
    }

    // Compares each character of modelCode with the text "TLEE".
    const bool tlee = std::equal(r.modelCode.begin(), r.modelCode.end(), "TLEE");
    for (std::size_t i = 0; i < lines; ++i) {
        w.WritePA1(std::to_string(i + 1), r.cashPrices[i], "", -1, -1, -1, 0);
        w.WritePA2(r.cashSalesByProduct[i],
                   std::int64_t{r.cashSalesByProduct[i]} * r.cashPrices[i]);
    }
    for (std::size_t i = 0; i < lines; ++i) {
        // Key product ids start at 121 for TLEE. Otherwise they follow the cash ids, so 10 lines
        // give cash ids 1 to 10 and key ids 11 to 20.
        const std::size_t id = tlee ? i + 1 + 120 : lines + i + 1;
        w.WritePA1(std::to_string(id), r.keyPrices[i], "", -1, -1, -1, 0);
        w.WritePA2(r.keySalesByProduct[i], std::int64_t{r.keySalesByProduct[i]} * r.keyPrices[i]);
    }
    // The audit date as the key holds it, as the reset date beside it: a date the computer's
    // clock would move (a local time the spring change skips, the 30th of February, month 13)
    // keeps the key's own digits rather than becoming the moment it rolls over to.
    w.WriteEA3Digits(DateDigits(r.auditDate), TimeDigits(r.auditDate), "Tallivon",
                     DateDigits(r.partialResetDate), TimeDigits(r.partialResetDate));
    // LA1 records list cash lines with 0 and key lines with 1, each numbered from 1.
    for (std::size_t i = 0; i < lines; ++i) {
        w.WriteLA1(0, std::to_string(i + 1), r.cashPrices[i], r.cashSalesByProduct[i], -1);
    }
    for (std::size_t i = 0; i < lines; ++i) {
        w.WriteLA1(1, std::to_string(i + 1), r.keyPrices[i], r.keySalesByProduct[i], -1);
    }
    w.WriteG85();
    w.WriteSE();
    // The file counts as written whole only when closing it returns 1.
    return w.WriteDXE() == 1;
}

} // namespace tallivon
