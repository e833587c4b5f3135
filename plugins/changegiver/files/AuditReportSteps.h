// The steps of the audit report that share the reader, the template and the texts.
#pragma once

#include <string>
#include <string_view>

#include "files/EvaDtsAuditFile.h"
#include "files/HtmlTemplate.h"
#include "model/KGTexts.h"

namespace cambiora::report {

struct Context {
    CEvaDtsAuditFile& reader;
    CHtmlTemplate& html;
    const TextLookup& texts;
};

// A text of the audit file (Windows-1252) as report text: UTF-8, HTML-escaped.
std::string ReportText(std::string_view raw);

// The value placeholder `placeholder` (segment id and a two-digit field number, "VA103") by
// that field of the segment's first line, raw or as a localized amount, escaped.
void ReplaceValue(Context& c, std::string_view placeholder, bool amount);

void ReplaceCoinsTable(Context& c);
void ReplaceNotesTable(Context& c);
void ReplacePriceLineTables(Context& c);
void ReplaceEventList(Context& c);

} // namespace cambiora::report
