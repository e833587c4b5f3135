// The change-giver's audit report: checks one of the device's EVA-DTS audit files, fills the
// plug-in's HTML template with its identification, cash, cashless, tube, price-line, event and
// statistics data and saves the report. Reports which message applies; shows nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/HtmlTable.h"
#include "model/KGTexts.h"

namespace cambiora {

inline constexpr const char* kAuditTemplateName = "AuditReportTemplate-KG.HTML";

struct AuditReportOptions {
    // The plug-in's folder; the template is in its "Audit" folder, and reports go there
    // too unless it is not writable.
    std::string pluginFolder;
    TextLookup texts = BuiltInLookup();
    // The decimal separator of amounts; the user's when none is given.
    std::optional<std::string> decimalSeparator;
};

struct AuditReportOutcome {
    // The report written; empty when none was.
    std::string reportPath;
    // The cause of a file error to show first (see FileErrorCauseText), then `message`.
    std::optional<int> fileErrorCause;
    std::optional<std::uint32_t> message;
};

AuditReportOutcome BuildAuditReport(const std::string& auditPath,
                                    const AuditReportOptions& options);

// The folder reports of `pluginFolder` go to: its "Audit" folder when that is writable, else
// "Audit" in the user's data folder (created when needed).
std::string AuditReportFolder(const std::string& pluginFolder);

// "<base>-<serial>-<date>_<time>.htm": base is the audit file's name up to its last "." (empty
// without one); of the audit fields only letters, digits, "-", "_", "." and blanks are kept.
std::string AuditReportFileName(const std::string& auditPath, const std::string& serial,
                                const std::string& readDate, const std::string& readTime);

// A price-line table: caption `captionId` and its three header rows.
std::unique_ptr<CHtmlTable> BuildPriceLinesTable(const TextLookup& texts, std::uint32_t captionId);

} // namespace cambiora
