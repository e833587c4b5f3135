/*
 * Fills an HTML audit report template in place: each placeholder gets either a label from the
 * context's string table or a figure from the hand-over and reads figures, inserted escaped, with
 * amounts shown at the hand-over's currency decimals. A Filler wraps one report generator around
 * the text, the context and those decimals, and every fill step goes through it. FillChannels and
 * FillProducts fill the numbered coin, note and price-line rows, and the product sums feed the
 * total placeholders. Product rows beyond the reader's price lines are removed last.
 * WriteAuditReport hands FillAuditReport to the shared report writer as its fill step.
 */
#include "files/AuditReport.h"

#include <algorithm>
#include <cstdio>

#include "pluginsupport/ReportGenerator.h"

namespace tolvane {
namespace {

// Builds a numbered placeholder from the stem and a printf format for the number: ("RID_NC",
// "%02zu", 3) gives "RID_NC03", and "%03zu" with 12 gives "012".
std::string Numbered(const char* stem, const char* digits, std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, digits, number);
    return stem + std::string(name);
}

// One fill: labels from the string table, values as text or money, each escaped.
class Filler {
public:
    // Keeps references to the text and the context, so a Filler must not outlive either; each
    // Filler owns its own report generator.
    Filler(std::string& text, const AuditExportContext& context, unsigned decimals)
        : text_(text), context_(context), decimals_(decimals) {}

    void Label(const std::string& tag, std::uint32_t id) {
        generator_.ReplaceTagEscaped(text_, tag, context_.Text(id));
    }
    void Value(const std::string& tag, const std::string& value) {
        generator_.ReplaceTagEscaped(text_, tag, value);
    }
    void Count(const std::string& tag, std::uint64_t count) { Value(tag, std::to_string(count)); }
    // Amounts are in the currency's smallest unit and become money text at the decimals given at
    // construction.
    void Money(const std::string& tag, std::uint64_t amount) {
        Value(tag, ReportMoneyText(amount, decimals_));
    }
    // Replaces the exact text with nothing and without escaping, which lets a label go with its
    // punctuation and a whole template row go at once.
    void Remove(const std::string& exactText) { generator_.ReplaceTag(text_, exactText, ""); }

private:
    CReportGenerator generator_;
    std::string& text_;
    const AuditExportContext& context_;
    unsigned decimals_;
};

// The counter rows in the order of the counters 1 to 13.
constexpr const char* kCounterStems[13] = {
    "RID_NOTES",    "RID_COINS",    "RID_TOKEY",   "RID_FROMKEY", "RID_SOLD",
    "RID_NEGATIVE", "RID_OVERPAY",  "RID_NOTSOLD", "RID_BONUS",   "RID_DISCKEY",
    "RID_VIPKEY",   "RID_FREE_KEY", "RID_MAINTKEY"};

// Value, count and count x value of the coin or note channels; the channels' sum.
template <class Values, class Counts>
std::uint64_t FillChannels(Filler& f, const char* value, const char* count, const char* total,
                           const Values& values, const Counts& counts) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The product is taken in 64 bits, so a large count times a large value does not wrap: 7
        // coins of value 50 give 350.
        const std::uint64_t line = std::uint64_t{counts[i]} * values[i];
        // Rows are numbered from 1 with two digits, so coin channel index 0 fills RID_C01,
        // RID_NC01 and RID_TC01.
        f.Money(Numbered(value, "%02zu", i + 1), values[i]);
        f.Count(Numbered(count, "%02zu", i + 1), counts[i]);
        f.Money(Numbered(total, "%02zu", i + 1), line);
        sum += line;
    }
    return sum;
}

struct TableSums {
    std::uint64_t sales = 0;
    std::uint64_t value = 0;
};

// Price, sales and sales x price of the first `lines` price lines of one product table
// ('C' cash, 'K' key).
template <class Sales>
TableSums FillProducts(Filler& f, char table, std::size_t lines, const AuditDetailReads& r,
                       const Sales& sales) {
    // The table letter joins the tag stems: for 'C' and line index 0 the tags are RID_PC001,
    // RID_PNC001 and RID_PTC001.
    const std::string t(1, table);
    TableSums sums;
    for (std::size_t k = 0; k < lines; ++k) {
        const PriceLine& line = r.priceLines[k];
        const std::uint64_t price = LinePriceUnits(table == 'C' ? line.cashPrice : line.keyPrice);
        const std::uint64_t value = std::uint64_t{sales[k]} * price;
        f.Money(Numbered(("RID_P" + t).c_str(), "%03zu", k + 1), price);
        f.Count(Numbered(("RID_PN" + t).c_str(), "%03zu", k + 1), sales[k]);
        f.Money(Numbered(("RID_PT" + t).c_str(), "%03zu", k + 1), value);
        sums.sales += sales[k];
        sums.value += value;
    }
    return sums;
}

} // namespace

void FillAuditReport(std::string& text, const AuditDetailFigures& figures,
                     const AuditExportContext& context) {
    const AuditDetailHandOver& h = figures.handOver;
    const AuditDetailReads& r = figures.reads;
    const AuditIdentification& id = context.identification;
    Filler f(text, context, h.currencyDecimals);

    // Heading. Every label goes before the shorter placeholder it begins with.
    std::tm local{};
    // Stays empty when the moment cannot be converted to local time, so the date placeholder is
    // then cleared; otherwise it holds day-month-year and time after a leading space.
    char when[64] = "";
    if (localtime_r(&context.moment, &local) != nullptr) {
        std::strftime(when, sizeof when, " %d-%m-%Y - %H:%M:%S", &local);
    }
    f.Label("RID_REPORT_TITLE", kIdsReportTitle);
    f.Label("RID_AUDITDATE_LBL", kIdsAuditDate);
    f.Value("RID_AUDITDATE", when);
    f.Label("RID_MACHINESN_LBL", kIdsSerialNumber);
    f.Count("RID_MACHINESN", id.readerSerial);
    f.Label("RID_MACHINEN_LBL", kIdsMachineSerial);
    f.Count("RID_MACHINEN", id.machineSerial);
    // The reader has no key number: the label goes with its colon.
    f.Remove("RID_KEYN_LBL:");
    f.Remove("RID_KEYN");
    f.Label("RID_RESET_DATE_LBL", kIdsResetDate);
    f.Value("RID_RESET_DATE", h.partialResetText);

    f.Label("RID_COUNTER_LBL", kIdsCounters);
    f.Label("RID_PARTIAL_LBL", kIdsPartials);
    f.Label("RID_TOTAL_LBL", kIdsTotals);
    for (std::size_t n = 0; n < 13; ++n) {
        const std::string stem = kCounterStems[n];
        // The counters' labels are consecutive string ids starting at kIdsNotes, in the order of
        // kCounterStems; each counter fills its label, its partial amount (_P) and its total
        // amount (_T).
        f.Label(stem + "_LBL", kIdsNotes + static_cast<std::uint32_t>(n));
        f.Money(stem + "_P", h.partialCounters[n]);
        f.Money(stem + "_T", h.totalCounters[n]);
    }

    std::uint64_t coinTotal = 0;
    std::uint64_t noteTotal = 0;
    // Each channel's count times value, summed in 64 bits; the coin and note sums together fill
    // RID_TOTALBYVALS.
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        coinTotal += std::uint64_t{r.coinCounts[i]} * r.coinValues[i];
    }
    for (std::size_t i = 0; i < kNoteCount; ++i) {
        noteTotal += std::uint64_t{r.noteCounts[i]} * r.noteValues[i];
    }
    f.Label("RID_TOTALBYVALS_LBL", kIdsTotalByValues);
    f.Money("RID_TOTALBYVALS", coinTotal + noteTotal);
    f.Money("RID_COINSTOT", coinTotal);
    f.Money("RID_NOTESTOT", noteTotal);
    FillChannels(f, "RID_C", "RID_NC", "RID_TC", r.coinValues, r.coinCounts);
    FillChannels(f, "RID_N", "RID_NN", "RID_TN", r.noteValues, r.noteCounts);

    f.Label("RID_BAIL_PRECHARGE_LBL", kIdsBail);
    f.Label("RID_PRECHARGE_TOT_LBL", kIdsTotalBail);
    f.Money("RID_PRECHARGE_TOT", h.bailTotal);
    f.Label("RID_PRECHARGE_KEY_LBL", kIdsBailKeys);
    f.Count("RID_PRECHARGE_KEY", h.bailKeys);
    f.Label("RID_PRECHARGE_RESET_LBL", kIdsBailResetDate);
    f.Value("RID_PRECHARGE_RESET", h.bailResetDate);

    f.Label("RID_TOTALBYPRODUCT_LBL", kIdsTotalByProducts);
    f.Label("RID_CASH_LBL", kIdsCash);
    f.Label("RID_CASHLESS_LBL", kIdsKey);
    // Only the price lines the figures report are filled, capped at kExtendedPriceLines, and both
    // product tables use this same count.
    const std::size_t lines = std::min<std::size_t>(figures.priceLineCount, kExtendedPriceLines);
    const TableSums cash = FillProducts(f, 'C', lines, r, r.cashSales);
    f.Count("RID_PNCTOT", cash.sales);
    f.Money("RID_PTCTOT", cash.value);
    const TableSums key = FillProducts(f, 'K', lines, r, r.keySales);
    // The key table's sums under these two names: the count as RID_PKTOT, the value as
    // RID_PNKTOT.
    f.Count("RID_PKTOT", key.sales);
    f.Money("RID_PNKTOT", key.value);
    // The value sums give the per-kind totals and their sum; the sales counts are not part of the
    // grand total.
    f.Money("RID_CASHTOT", cash.value);
    f.Money("RID_CASHLESSTOT", key.value);
    f.Money("RID_TOTALBYPRODUCT", cash.value + key.value);

    // Rows numbered after the filled lines still hold their placeholders and are removed from both
    // tables: with 10 lines, rows 11 up to kReportProductRows go, and with lines at or above
    // kReportProductRows the loops do nothing.
    for (int k = static_cast<int>(lines) + 1; k <= kReportProductRows; ++k) {
        f.Remove(ReportProductRow('C', k));
    }
    for (int k = static_cast<int>(lines) + 1; k <= kReportProductRows; ++k) {
        f.Remove(ReportProductRow('K', k));
    }
}

ReportOutcome WriteAuditReport(const std::string& templatePath, const AuditDetailFigures& figures,
                               const AuditExportContext& context) {
    // The lambda captures figures and context by reference and is handed to WriteFilledReport as
    // the step that fills the template text.
    return WriteFilledReport(templatePath,
                             [&](std::string& text) { FillAuditReport(text, figures, context); });
}

} // namespace tolvane
