// The HTML report of one audit record: the template's placeholders ("RID_" words) replaced by
// labels of the current language and the record's values, every inserted text HTML-escaped.
#pragma once

#include "files/ReportTexts.h"
#include "model/AuditRecord.h"
#include "pluginsupport/ReportFiles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tallivon {

// Rows per product table in the template.
inline constexpr int kTemplateProductRows = kReportProductRows;

// The template's row of product line `line` in the cash or the key table, with its CR LF.
std::string CashProductRow(int line);
std::string KeyProductRow(int line);

// Money as the report shows it: the count divided by 10^decimals, exact, right-aligned in
// 11 characters ("%11.<d>f").
std::string FormatReportMoney(std::uint64_t count, unsigned decimals);
// A record date as "d-m-yyyy - h:m:s" without leading zeros.
std::string FormatReportDate(const AuditDate& date);

// Fills `text` with the record; `keyNumber` is the data key's serial number.
void FillAuditReport(const HJAuditRecord& record, std::uint32_t keyNumber, const TextLookup& texts,
                     std::string& text);
// Fills `text` with the record of grid row `row` (from 1); false, text unchanged, when there
// is no such row.
bool FillAuditReport(std::size_t row, std::span<const HJAuditRecord* const> rows,
                     std::uint32_t keyNumber, const TextLookup& texts, std::string& text);

// Where the report of `templatePath` goes: beside it with the trailing "l"s of the name
// removed ("AuditReportTemplate.htm"), or under the user's data folder when the template's
// folder is not writable.
std::string AuditReportPath(const std::string& templatePath);

using AuditReportOutcome = ReportOutcome;

// Reads the template, fills it with the record and writes the report whole.
AuditReportOutcome WriteAuditReport(const std::string& templatePath, const HJAuditRecord& record,
                                    std::uint32_t keyNumber, const TextLookup& texts);

} // namespace tallivon
