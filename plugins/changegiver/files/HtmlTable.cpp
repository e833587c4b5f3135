/*
 * Builds HTML table markup as strings. Each row keeps its own row and cell tags and stores every
 * cell already wrapped. The table owns its header and body rows and hands out raw pointers, so
 * callers can fill or change a row after adding it. Render joins everything at the end.
 * MakeHeaderRow gives th rows, and MakeBodyRow gives td rows whose class alternates with the
 * occurrence's parity.
 */
#include "files/HtmlTable.h"

#include "pluginsupport/ReportGenerator.h"

namespace cambiora {

g_HtmlRow::g_HtmlRow(std::string rowStart_, std::string rowEnd_, std::string cellStart_,
                     std::string cellEnd_)
    : rowStart(std::move(rowStart_)), rowEnd(std::move(rowEnd_)), cellStart(std::move(cellStart_)),
      cellEnd(std::move(cellEnd_)) {}

void g_HtmlRow::AddCell(std::string_view text) {
    AddCellTagged(cellStart, text, cellEnd);
}

// Text goes in as given; only the AddStringCell forms pass looked-up text through HtmlEscape.
void g_HtmlRow::AddCellTagged(std::string_view openTag, std::string_view text,
                              std::string_view closeTag) {
    std::string cell;
    cell.reserve(openTag.size() + text.size() + closeTag.size());
    cell.append(openTag).append(text).append(closeTag);
    cells.push_back(std::move(cell));
}

void g_HtmlRow::AddStringCell(const TextLookup& texts, std::uint32_t stringId) {
    AddCell(HtmlEscape(texts(stringId)));
}

void g_HtmlRow::AddStringCellTagged(const TextLookup& texts, std::uint32_t stringId,
                                    std::string_view openTag, std::string_view closeTag) {
    AddCellTagged(openTag, HtmlEscape(texts(stringId)), closeTag);
}

// An index past the last cell is ignored. The new cell always takes the row's default tags, even
// where the old one had others.
void g_HtmlRow::SetCell(std::size_t index, std::string_view text) {
    if (index < cells.size()) {
        cells[index] = cellStart + std::string(text) + cellEnd;
    }
}

// Compares the whole stored cell, so a first cell added with other tags never matches.
bool g_HtmlRow::FirstCellIs(std::string_view text) const {
    return !cells.empty() && cells.front() == cellStart + std::string(text) + cellEnd;
}

std::string g_HtmlRow::Render() const {
    std::string out = rowStart;
    for (const std::string& cell : cells) {
        out += cell;
    }
    out += rowEnd;
    return out;
}

void CHtmlTable::SetCaptionFromString(const TextLookup& texts, std::uint32_t stringId) {
    const std::string text = texts(stringId);
    // An empty looked-up text keeps the caption as it was.
    if (!text.empty()) {
        caption = HtmlEscape(text);
    }
}

// The row object does not move as the vector grows, so the pointer stays valid while the table
// lives.
g_HtmlRow* CHtmlTable::AddBodyRow(std::unique_ptr<g_HtmlRow> row) {
    bodyRows_.push_back(std::move(row));
    return bodyRows_.back().get();
}

// Only body rows are searched; the first match wins, and nullptr comes back when none matches.
g_HtmlRow* CHtmlTable::FindRow(std::string_view text) const {
    for (const auto& row : bodyRows_) {
        if (row->FirstCellIs(text)) {
            return row.get();
        }
    }
    return nullptr;
}

// className is inserted as given, and the caption element is written even when empty.
std::string CHtmlTable::Render() const {
    std::string out = "<table class=\"" + className + "\">\n";
    out += "<caption>" + caption + "</caption>\n";
    out += "<thead>";
    for (const auto& row : headerRows_) {
        out += row->Render() + "\n";
    }
    out += "</thead>\n<tbody>\n";
    for (const auto& row : bodyRows_) {
        out += row->Render() + "\n";
    }
    out += "</tbody>\n</table>";
    return out;
}

std::unique_ptr<g_HtmlRow> MakeHeaderRow() {
    return std::make_unique<g_HtmlRow>("<tr>", "</tr>", "<th>", "</th>");
}

// Occurrence 1 gives 'odd' and 2 gives 'even'. A negative odd number also gives 'odd', since its
// remainder is -1.
std::unique_ptr<g_HtmlRow> MakeBodyRow(int occurrence) {
    return std::make_unique<g_HtmlRow>(
        occurrence % 2 != 0 ? "<tr class='odd'>" : "<tr class='even'>", "</tr>", "<td>", "</td>");
}

} // namespace cambiora
