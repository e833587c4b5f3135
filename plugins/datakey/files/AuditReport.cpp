/*
 * Fills a report template with one audit record. Each RID_ tag in the text is replaced either by a
 * label or by a value. Labels come from the lookup, or from the English text when no lookup is
 * given. Money is formatted with the record's decimal places. Counter rows come from a fixed
 * table, and the coin, note and product entries come from numbered tags. Template product rows
 * past the record's product lines are removed. One overload picks a record by a one-based row of a
 * list; another writes a filled report from a template file through WriteFilledReport.
 */
#include "files/AuditReport.h"

#include "pluginsupport/ReportFiles.h"
#include "pluginsupport/ReportGenerator.h"

#include <cstdio>

namespace tallivon {
namespace {

// Builds a numbered tag name. Format "%s%02d" with "RID_C" and 3 gives "RID_C03"; "%s%03d" with
// "RID_PC" and 3 gives "RID_PC003".
std::string Indexed(const char* stem, const char* format, std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, format, stem, static_cast<int>(number));
    return name;
}

// One fill: the generator, the texts and the record's decimals.
class Filler {
public:
    // Keeps references to the text and the lookup, so both must outlive the filler; every call
    // edits the text in place.
    Filler(std::string& text, const TextLookup& texts, unsigned decimals)
        : text_(text), texts_(texts), decimals_(decimals) {}

    void Label(const char* tag, std::uint32_t id) {
        // An empty lookup falls back to the English text for the same id.
        generator_.ReplaceTagEscaped(text_, tag, texts_ ? texts_(id) : EnglishReportText(id));
    }
    void Value(const std::string& tag, const std::string& value) {
        generator_.ReplaceTagEscaped(text_, tag, value);
    }
    void Money(const std::string& tag, std::uint64_t count) {
        Value(tag, FormatReportMoney(count, decimals_));
    }
    // Replaces a row tag with nothing, which deletes that template row.
    void Remove(const std::string& row) { generator_.ReplaceTag(text_, row, ""); }
    std::string Text(std::uint32_t id) const { return texts_ ? texts_(id) : EnglishReportText(id); }

private:
    CReportGenerator generator_;
    std::string& text_;
    const TextLookup& texts_;
    unsigned decimals_;
};

struct CounterRow {
    const char* stem;
    std::uint32_t label;
    int index; // -1: not counted by the key
};

// Each entry fills three tags: stem + "_LBL" gets the label, and stem + "_P" and stem + "_T" get
// the partial and total counters at index. An index of -1 fills both with the not-available text.
constexpr CounterRow kCounterRows[] = {
    {"RID_NOTES", kIdsNotes, kNotes},
    {"RID_COINS", kIdsCoins, kCoins},
    {"RID_TOKEY", kIdsLoadedOnKey, kLoadedOnKey},
    {"RID_FROMKEY", kIdsDownloadedFromKey, kDownloadedFromKey},
    {"RID_SOLD", kIdsSale, kSales},
    {"RID_NEGATIVE", kIdsNegativeVend, -1},
    {"RID_OVERPAY", kIdsOverpay, kOverpay},
    {"RID_NOTSOLD", kIdsSaleFailures, kSaleFailures},
    {"RID_BONUS", kIdsBonus, kBonus},
    {"RID_DISCKEY", kIdsDiscountKeys, kDiscountKeys},
    {"RID_VIPKEY", kIdsVipKeys, -1},
    {"RID_FREE_KEY", kIdsFreeKeys, kFreeKeys},
    {"RID_MAINTKEY", kIdsMaintenanceKeys, kMaintenanceKeys},
};

} // namespace

std::string CashProductRow(int line) {
    return ReportProductRow('C', line);
}

std::string KeyProductRow(int line) {
    return ReportProductRow('K', line);
}

std::string FormatReportMoney(std::uint64_t count, unsigned decimals) {
    return ReportMoneyText(count, decimals);
}

std::string FormatReportDate(const AuditDate& d) {
    char text[64];
    // Nothing is zero-padded, so a single-digit day, month, hour, minute or second shows as one
    // digit; the year is 2000 plus the stored value.
    std::snprintf(text, sizeof text, "%d-%d-%d - %d:%d:%d", d[kDay], d[kMonth], 2000 + d[kYear],
                  d[kHour], d[kMinute], d[kSecond]);
    return text;
}

void FillAuditReport(const HJAuditRecord& r, std::uint32_t keyNumber, const TextLookup& texts,
                     std::string& text) {
    // Every money value in the report uses the record's decimal places.
    Filler f(text, texts, r.decimalPlaces);

    f.Label("RID_REPORT_TITLE", kIdsReportTitle);
    f.Label("RID_AUDITDATE_LBL", kIdsAuditDate);
    f.Value("RID_AUDITDATE", FormatReportDate(r.auditDate));
    f.Label("RID_MACHINESN_LBL", kIdsSerialNumber);
    f.Value("RID_MACHINESN", std::to_string(r.serialNumber));
    f.Label("RID_MACHINEN_LBL", kIdsMachineSerial);
    f.Value("RID_MACHINEN", std::to_string(r.machineSerial));
    f.Label("RID_KEYN_LBL", kIdsOperator);
    f.Value("RID_KEYN", std::to_string(keyNumber));
    f.Label("RID_RESET_DATE_LBL", kIdsResetDate);
    f.Value("RID_RESET_DATE", FormatReportDate(r.partialResetDate));
    f.Label("RID_COUNTER_LBL", kIdsCounters);
    f.Label("RID_PARTIAL_LBL", kIdsPartials);
    f.Label("RID_TOTAL_LBL", kIdsTotals);

    for (const CounterRow& row : kCounterRows) {
        const std::string stem = row.stem;
        f.Label((stem + "_LBL").c_str(), row.label);
        if (row.index < 0) {
            // Counters the key does not keep show the not-available text in both the partial and
            // total columns.
            const std::string na = f.Text(kIdsNotAvailable);
            f.Value(stem + "_P", na);
            f.Value(stem + "_T", na);
        } else {
            f.Money(stem + "_P", r.partialCounters[static_cast<std::size_t>(row.index)]);
            f.Money(stem + "_T", r.totalCounters[static_cast<std::size_t>(row.index)]);
        }
    }

    std::uint64_t coinTotal = 0;
    for (std::size_t k = 0; k < kCoinsCount; ++k) {
        // Each coin's count times its value, summed in 64 bits; the notes are summed the same way
        // below.
        coinTotal += std::uint64_t{r.coinCounts[k]} * r.coinValues[k];
    }
    std::uint64_t noteTotal = 0;
    for (std::size_t k = 0; k < kNotesCount; ++k) {
        noteTotal += std::uint64_t{r.noteCounts[k]} * r.noteValues[k];
    }
    f.Label("RID_TOTALBYVALS_LBL", kIdsTotalByValues);
    f.Money("RID_TOTALBYVALS", coinTotal + noteTotal);
    f.Money("RID_COINSTOT", coinTotal);
    f.Money("RID_NOTESTOT", noteTotal);
    for (std::size_t k = 0; k < kCoinsCount; ++k) {
        // For coin k (counted from 1), the value goes in RID_Ckk, the count in RID_NCkk and the
        // total in RID_TCkk. Notes use RID_N, RID_NN and RID_TN the same way.
        f.Money(Indexed("RID_C", "%s%02d", k + 1), r.coinValues[k]);
        f.Value(Indexed("RID_NC", "%s%02d", k + 1), std::to_string(r.coinCounts[k]));
        f.Money(Indexed("RID_TC", "%s%02d", k + 1),
                std::uint64_t{r.coinCounts[k]} * r.coinValues[k]);
    }
    for (std::size_t k = 0; k < kNotesCount; ++k) {
        f.Money(Indexed("RID_N", "%s%02d", k + 1), r.noteValues[k]);
        f.Value(Indexed("RID_NN", "%s%02d", k + 1), std::to_string(r.noteCounts[k]));
        f.Money(Indexed("RID_TN", "%s%02d", k + 1),
                std::uint64_t{r.noteCounts[k]} * r.noteValues[k]);
    }

    f.Label("RID_BAIL_PRECHARGE_LBL", kIdsBail);
    f.Label("RID_PRECHARGE_TOT_LBL", kIdsTotalBail);
    f.Money("RID_PRECHARGE_TOT", r.precharge);
    f.Label("RID_PRECHARGE_KEY_LBL", kIdsBailKeys);
    f.Value("RID_PRECHARGE_KEY", std::to_string(r.prechargeKeys));
    f.Label("RID_PRECHARGE_RESET_LBL", kIdsBailResetDate);
    f.Value("RID_PRECHARGE_RESET", FormatReportDate(r.prechargeResetDate));

    f.Label("RID_TOTALBYPRODUCT_LBL", kIdsTotalByProducts);
    f.Label("RID_CASH_LBL", kIdsCash);
    f.Label("RID_CASHLESS_LBL", kIdsKey);
    // The product tables fill PriceLines lines, capped at kMaxProductLines.
    const std::size_t lines = std::min(r.PriceLines(), kMaxProductLines);
    // One product table ("C" cash, "K" key): its lines' price, count and total; the table sum.
    const auto fillTable = [&](const char* table, const auto& sales, const auto& prices) {
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < lines; ++k) {
            // Each line total is count times price in 64 bits. The two tables' sums also give the
            // total by product.
            const std::uint64_t total = std::uint64_t{sales[k]} * prices[k];
            f.Money(Indexed((std::string("RID_P") + table).c_str(), "%s%03d", k + 1), prices[k]);
            f.Value(Indexed((std::string("RID_PN") + table).c_str(), "%s%03d", k + 1),
                    std::to_string(sales[k]));
            f.Money(Indexed((std::string("RID_PT") + table).c_str(), "%s%03d", k + 1), total);
            sum += total;
        }
        return sum;
    };
    const std::uint64_t cashSum = fillTable("C", r.cashSalesByProduct, r.cashPrices);
    const std::uint64_t keySum = fillTable("K", r.keySalesByProduct, r.keyPrices);
    f.Money("RID_CASHTOT", cashSum);
    f.Money("RID_CASHLESSTOT", keySum);
    f.Money("RID_TOTALBYPRODUCT", cashSum + keySum);

    // Rows after ProductLines up to kTemplateProductRows are removed from both tables. For
    // example, 40 lines and 60 template rows remove rows 41 to 60.
    for (int line = static_cast<int>(r.ProductLines()) + 1; line <= kTemplateProductRows; ++line) {
        f.Remove(CashProductRow(line));
    }
    for (int line = static_cast<int>(r.ProductLines()) + 1; line <= kTemplateProductRows; ++line) {
        f.Remove(KeyProductRow(line));
    }
}

bool FillAuditReport(std::size_t row, std::span<const HJAuditRecord* const> rows,
                     std::uint32_t keyNumber, const TextLookup& texts, std::string& text) {
    // row is one-based. A row of 0, a row past the end or a null entry returns false and leaves
    // the text untouched.
    if (row == 0 || row > rows.size() || rows[row - 1] == nullptr) {
        return false;
    }
    FillAuditReport(*rows[row - 1], keyNumber, texts, text);
    return true;
}

std::string AuditReportPath(const std::string& templatePath) {
    return ReportPathFor(templatePath);
}

AuditReportOutcome WriteAuditReport(const std::string& templatePath, const HJAuditRecord& record,
                                    std::uint32_t keyNumber, const TextLookup& texts) {
    // The fill runs FillAuditReport on the template text. It captures its arguments by reference,
    // so it may only run during this call.
    return WriteFilledReport(
        templatePath, [&](std::string& text) { FillAuditReport(record, keyNumber, texts, text); });
}

} // namespace tallivon
