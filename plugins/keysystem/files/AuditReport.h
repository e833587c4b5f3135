// The reader's audit as an HTML report: the template's placeholders ("RID_" words) replaced
// by the string table's labels and the detailed accounting window's figures, every inserted
// text HTML-escaped, and the product rows of lines the reader does not have removed. No Qt.
#pragma once

#include <string>

#include "files/AuditExportContext.h"
#include "files/AuditFigures.h"
#include "pluginsupport/ReportFiles.h"

namespace tolvane {

// Fills `text` (a template) in place.
void FillAuditReport(std::string& text, const AuditDetailFigures& figures,
                     const AuditExportContext& context);

// Reads the template at `templatePath`, fills it and writes the report whole beside it
// ("AuditReportTemplate.htm"), or in the user's data folder when that folder is not writable.
ReportOutcome WriteAuditReport(const std::string& templatePath, const AuditDetailFigures& figures,
                               const AuditExportContext& context);

} // namespace tolvane
