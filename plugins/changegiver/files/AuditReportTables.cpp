// The parts of the audit report whose size follows the audit file: coins, notes, price lines
// and the list of the last events.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "files/AuditReport.h"
#include "files/AuditReportSteps.h"
#include "pluginsupport/ReportGenerator.h"

namespace cambiora {

namespace {

// At most this many EA1 lines are read for the event list. Reading can stop earlier, at the first
// line whose code, date or time field is missing or empty.
constexpr int kMaxEvents = 10;
// Text id shown for events whose code is EA1A in any letter case; every other code is shown with
// kIdsEventUnknown.
constexpr std::uint32_t kIdsExtraction = 254;

// Field n of the k-th line of `id` (raw, the printed zero when missing), escaped.
std::string RawCell(CEvaDtsAuditFile& reader, std::string_view id, int n, int k) {
    std::string out;
    // Raw field, neither scaled nor localized, of the k-th line of `id` counted from the file's
    // start, because the reader is rewound on each call. A missing line or field leaves the
    // reader's printed zero in `out`.
    reader.GetField(id, n, out, false, true, k, false);
    return report::ReportText(out);
}

std::unique_ptr<CHtmlTable> NewTable(const TextLookup& texts, const char* className,
                                     std::uint32_t captionId) {
    auto table = std::make_unique<CHtmlTable>();
    table->className = className;
    table->SetCaptionFromString(texts, captionId);
    return table;
}

} // namespace

// Builds three header rows covering eleven columns: one product column spanning all three rows,
// then five columns for each of two sides. Row two covers a side with an empty cell and two groups
// of two (1 + 2 + 2), and row three names the side's five columns. ReplacePriceLineTables fills
// those as cells 1–5 and 6–10.
std::unique_ptr<CHtmlTable> BuildPriceLinesTable(const TextLookup& texts, std::uint32_t captionId) {
    auto table = NewTable(texts, "", captionId);
    const auto text = [&](std::uint32_t id) { return HtmlEscape(texts(id)); };
    auto row1 = MakeHeaderRow();
    row1->AddStringCellTagged(texts, 241, "<th rowspan=\"3\">", "</th>");
    row1->AddCellTagged("<th colspan=\"5\">", text(242) + " " + text(243), "</th>");
    row1->AddCellTagged("<th colspan=\"5\">", text(242) + " " + text(244), "</th>");
    table->AddHeaderRow(std::move(row1));
    auto row2 = MakeHeaderRow();
    for (int side = 0; side < 2; ++side) {
        row2->AddCell("");
        row2->AddStringCellTagged(texts, 246, "<th colspan=\"2\">", "</th>");
        row2->AddStringCellTagged(texts, 247, "<th colspan=\"2\">", "</th>");
    }
    table->AddHeaderRow(std::move(row2));
    auto row3 = MakeHeaderRow();
    for (int side = 0; side < 2; ++side) {
        for (const std::uint32_t id : {245U, 248U, 249U, 248U, 249U}) {
            row3->AddStringCell(texts, id);
        }
    }
    table->AddHeaderRow(std::move(row3));
    return table;
}

namespace report {

namespace {

// A table of amounts, one body row per line of `id` whose first field is an amount other
// than 0: the amount, fields `second` and `third` of the line, then what `more` adds.
template <typename More>
std::string AmountTable(Context& c, const char* className, std::uint32_t captionId,
                        std::initializer_list<std::uint32_t> heads, std::string_view id, int second,
                        int third, More more) {
    auto table = NewTable(c.texts, className, captionId);
    auto head = MakeHeaderRow();
    for (const std::uint32_t h : heads) {
        head->AddStringCell(c.texts, h);
    }
    table->AddHeaderRow(std::move(head));
    std::int64_t value = 0;
    // GetNumber rewinds and takes the k-th line, so the loop ends at the first k for which no such
    // line exists. Field 1 is read scaled, as a count in the currency's smallest step, which
    // FormatAmount turns back into text.
    for (int k = 1; c.reader.GetNumber(id, 1, value, true, true, k); ++k) {
        // A zero amount gets no row, but k still advances, so each later row is made with its own
        // line's k.
        if (value == 0) {
            continue;
        }
        auto row = MakeBodyRow(k);
        row->AddCell(HtmlEscape(c.reader.FormatAmount(value)));
        row->AddCell(RawCell(c.reader, id, second, k));
        row->AddCell(RawCell(c.reader, id, third, k));
        // `more` appends any further cells for the same amount, as ReplaceCoinsTable does with the
        // dispensing counts.
        more(*row, value);
        table->AddBodyRow(std::move(row));
    }
    return table->Render();
}

} // namespace

void ReplaceCoinsTable(Context& c) {
    // A coin's dispensing counts come from the first "CA12" line of the same value; the lines
    // are read up to the first without a value, once for all coins.
    std::unordered_map<std::int64_t, int> firstOfValue;
    std::int64_t out = 0;
    // CA12 amounts are read the same scaled way as the CA11 amounts in AmountTable, so equal coins
    // compare as equal numbers. emplace keeps the first line of a repeated value: CA12 values 5,
    // 10, 5 give {5: 1, 10: 2}.
    for (int j = 1; c.reader.GetNumber("CA12", 1, out, true, true, j); ++j) {
        firstOfValue.emplace(out, j);
    }
    const std::string notAvailable = HtmlEscape(c.texts(kIdsNotAvailable));
    const auto dispensed = [&c, &firstOfValue, &notAvailable](g_HtmlRow& row, std::int64_t value) {
        const auto found = firstOfValue.find(value);
        // A coin with no CA12 line of its value gets two not-available cells, so its row still has
        // five cells, one under each header.
        if (found == firstOfValue.end()) {
            row.AddCell(notAvailable);
            row.AddCell(notAvailable);
            return;
        }
        row.AddCell(RawCell(c.reader, "CA12", 2, found->second));
        row.AddCell(RawCell(c.reader, "CA12", 4, found->second));
    };
    c.html.Replace(
        "ID_COIN_TABLE",
        AmountTable(c, "coinsTable", 219, {214, 215, 216, 217, 218}, "CA11", 2, 5, dispensed),
        false);
}

void ReplaceNotesTable(Context& c) {
    // Fields 2 and 4 of each CA14 line follow the amount under the three headers; the lambda adds
    // no cells.
    c.html.Replace("ID_NOTE_TABLE",
                   AmountTable(c, "notesTable", 220, {220, 222, 223}, "CA14", 2, 4,
                               [](g_HtmlRow&, std::int64_t) {}),
                   false);
}

void ReplacePriceLineTables(Context& c) {
    auto cash = BuildPriceLinesTable(c.texts, 240);
    auto cashless = BuildPriceLinesTable(c.texts, 250);
    c.reader.Rewind();
    // Each product's row in each table, found without searching the rows.
    std::unordered_map<std::string, g_HtmlRow*> rows[2];
    std::string line;
    // Rewinding on each call with a growing k visits PA7 lines in file order and stops at the
    // first k past the last one.
    for (int k = 1; c.reader.FindLine("PA7", true, k, line); ++k) {
        std::string product, payment, priceList, totalNumber, partialNumber;
        std::string price, totalValue, partialValue;
        c.reader.GetFieldOfLine(line, 1, false, product);
        c.reader.GetFieldOfLine(line, 2, false, payment);
        c.reader.GetFieldOfLine(line, 3, false, priceList);
        c.reader.GetFieldOfLine(line, 5, false, totalNumber);
        c.reader.GetFieldOfLine(line, 7, false, partialNumber);
        c.reader.GetAmountOfLine(line, 4, price);
        c.reader.GetAmountOfLine(line, 6, totalValue);
        c.reader.GetAmountOfLine(line, 8, partialValue);

        // Field 2 equal to "CA" sends the line to the cash table; any other payment text, empty
        // included, goes to the cashless one.
        const bool isCash = payment == "CA";
        CHtmlTable& table = isCash ? *cash : *cashless;
        const std::string productCell = report::ReportText(product);
        // The map is keyed by the escaped product text, separately per table, so every PA7 line of
        // a product with the same payment shares one row. Binding a reference lets the first line
        // of a product store the new row's pointer straight into the map.
        g_HtmlRow*& row = rows[isCash ? 0 : 1][productCell];
        if (row == nullptr) {
            auto fresh = MakeBodyRow(k);
            fresh->AddCell(productCell);
            // Ten zero cells are added so that SetCell can address columns 1 to 10 even when the
            // file holds only one price list for the product.
            for (int i = 0; i < 10; ++i) {
                fresh->AddCell("0");
            }
            row = table.AddBodyRow(std::move(fresh));
        }
        // Price list "1" fills columns 1–5 and any other list fills 6–10. For example, a product
        // on lists 1 and 2, both paid in cash, fills both halves of one row. A later line with the
        // same product, payment and list overwrites the earlier cells.
        const std::size_t first = priceList == "1" ? 1 : 6;
        // Amounts are ours (digits and the separator); numbers are the file's text.
        const std::array<std::string, 5> cells = {
            HtmlEscape(price), report::ReportText(totalNumber), report::ReportText(partialNumber),
            HtmlEscape(totalValue), HtmlEscape(partialValue)};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            row->SetCell(first + i, cells[i]);
        }
    }
    // The tables are rendered only after every PA7 line has been read, because later lines can
    // still change cells of rows made earlier.
    c.html.Replace("ID_PRICE_LINE_AUDIT_CA", cash->Render(), false);
    c.html.Replace("ID_PRICE_LINE_AUDIT_DA", cashless->Render(), false);
}

} // namespace report

namespace {

// Holds one EA1 line: its code, date and time texts as read, the moment derived from them, and
// whether that moment exists.
struct AuditLineRecord {
    std::string code;
    std::string date; // YYMMDD
    std::string time; // HHMM
    // Year, month, day, hour, minute; ordered as the moment they name.
    std::array<int, 5> when{};
    bool valid = false;
};

bool AllDigits(std::string_view text) {
    // An empty text counts as all digits; SetMoment therefore checks the lengths first.
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// `month` must be 1–12, which SetMoment checks before the call. A year divisible by 4 is a leap
// year unless it is divisible by 100 and not by 400.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A record's moment from its texts; `valid` only for a real date and time.
void SetMoment(AuditLineRecord& r) {
    if (r.date.size() != 6 || r.time.size() != 4 || !AllDigits(r.date) || !AllDigits(r.time)) {
        return;
    }
    const auto two = [](const std::string& s, std::size_t at) {
        return (s[at] - '0') * 10 + (s[at + 1] - '0');
    };
    // The two year digits are taken as 2000 to 2099. February's day 29 is therefore valid only
    // when 2000 plus the year digits is divisible by 4.
    r.when = {2000 + two(r.date, 0), two(r.date, 2), two(r.date, 4), two(r.time, 0),
              two(r.time, 2)};
    const auto [year, month, day, hour, minute] = r.when;
    // Every character is a digit, so no part can be negative, and only upper bounds are checked
    // for hour and minute.
    r.valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
              hour <= 23 && minute <= 59;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char ch) {
                   // Only ASCII letters are folded; any other byte must match exactly.
                   return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

namespace report {

void ReplaceEventList(Context& c) {
    std::vector<AuditLineRecord> valid;
    std::vector<AuditLineRecord> invalid;
    for (int k = 1; k <= kMaxEvents; ++k) {
        AuditLineRecord r;
        // The short-circuit stops the list at the first line with a missing or empty code, date or
        // time. EA1 lines after it are not read, even when k is still below kMaxEvents.
        if (!c.reader.GetField("EA1", 1, r.code, false, true, k, false) || r.code.empty() ||
            !c.reader.GetField("EA1", 2, r.date, false, true, k, false) || r.date.empty() ||
            !c.reader.GetField("EA1", 3, r.time, false, true, k, false) || r.time.empty()) {
            break;
        }
        SetMoment(r);
        (r.valid ? valid : invalid).push_back(std::move(r));
    }
    // Newest first by exchanging; events that name no real moment follow in file order.
    for (std::size_t i = 0; i + 1 < valid.size(); ++i) {
        for (std::size_t j = i + 1; j < valid.size(); ++j) {
            // Each pass leaves the latest remaining moment at i. Arrays compare element by
            // element, so the year decides first, then the month, and so on down to the minute.
            if (valid[j].when > valid[i].when) {
                std::swap(valid[i], valid[j]);
            }
        }
    }
    valid.insert(valid.end(), std::make_move_iterator(invalid.begin()),
                 std::make_move_iterator(invalid.end()));
    // Each event fills the next placeholder set in the template with its text, then its date and
    // time. The three calls after the loop empty whatever placeholders are left unused.
    for (const AuditLineRecord& r : valid) {
        if (EqualsIgnoringCase(r.code, "EA1A")) {
            c.html.ReplaceWithString(kIdsExtraction, "RID_EVENTENTRY", false);
        } else {
            c.html.ReplaceWithString(kIdsEventUnknown, "RID_EVENTENTRY", false);
        }
        // Date and time are formatted from the texts as read, so an event without a real moment
        // still shows the digits the file holds.
        c.html.Replace("EA102", report::ReportText(c.reader.FormatDate(r.date)), false);
        c.html.Replace("EA103", report::ReportText(c.reader.FormatTime(r.time)), false);
    }
    c.html.Replace("RID_EVENTENTRY", "", true);
    c.html.Replace("EA102 - ", "", true);
    c.html.Replace("EA103", "", true);
}

} // namespace report

} // namespace cambiora
