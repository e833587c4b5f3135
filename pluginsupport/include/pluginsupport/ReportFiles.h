// The files around an HTML audit report: the template read whole, the filled report written
// whole beside it (or in the user's data folder), the product-table rows every report template
// holds, and money as the reports show it. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Rows per product table in a report template.
inline constexpr int kReportProductRows = 120;

// The template's row of price line `line` in product table `table` ('C' cash, 'K' key), with
// its CR LF; the rows of lines a device does not have are removed by this exact text.
std::string ReportProductRow(char table, int line);

// `amount` / 10^decimals written exactly with `decimals` decimals and right-aligned in 11
// characters, as "%11.<decimals>f" shows it (a longer number is written whole).
std::string ReportMoneyText(std::uint64_t amount, unsigned decimals);

// Where the report of `templatePath` goes: the template's path with its trailing "l"s removed
// (".html" becomes ".htm"), or that file name in the user's data folder when the template's
// folder is not writable.
std::string ReportPathFor(const std::string& templatePath);

struct ReportOutcome {
    enum class Status { Written, TemplateMissing, WriteFailed } status = Status::WriteFailed;
    std::string path;  // the report written, or the one that could not be written
    std::string error; // why it could not be written (the system's text)
};

// A report template is some tens of kilobytes of HTML; a larger file is taken for none.
inline constexpr std::uint64_t kMaxReportTemplateBytes = 16 * 1024 * 1024;

// Reads the template at `templatePath` whole (TemplateMissing when larger than
// kMaxReportTemplateBytes), lets `fill` replace its placeholders and writes
// the result to ReportPathFor(templatePath) whole or not at all (an older report is replaced).
ReportOutcome WriteFilledReport(const std::string& templatePath,
                                const std::function<void(std::string& text)>& fill);
