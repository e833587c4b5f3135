// HTML tables of the audit report, built row by row in memory and rendered to one text. A row
// is given its tags at construction, so one row type serves header rows, body rows and rows
// with spanning cells. Cell texts are inserted as they are: callers escape what comes from
// a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/KGTexts.h"

namespace cambiora {

struct g_HtmlRow {
    g_HtmlRow(std::string rowStart, std::string rowEnd, std::string cellStart, std::string cellEnd);
    virtual ~g_HtmlRow() = default;

    void AddCell(std::string_view text);
    void AddCellTagged(std::string_view openTag, std::string_view text, std::string_view closeTag);
    // Cells with a text of the plug-in's table, HTML-escaped (empty when the id has none).
    void AddStringCell(const TextLookup& texts, std::uint32_t stringId);
    void AddStringCellTagged(const TextLookup& texts, std::uint32_t stringId,
                             std::string_view openTag, std::string_view closeTag);
    // The cell at `index` (from 0) becomes an ordinary cell with `text`; nothing happens when
    // there is no such cell.
    void SetCell(std::size_t index, std::string_view text);
    // True when the first cell is exactly the ordinary cell of `text`, tags included.
    bool FirstCellIs(std::string_view text) const;
    std::string Render() const;

    std::string rowStart;
    std::string rowEnd;
    std::string cellStart;
    std::string cellEnd;
    std::vector<std::string> cells; // each a complete cell: tag, content, closing tag
};

class CHtmlTable {
public:
    // The caption becomes the text `stringId` (escaped) when the table has one.
    void SetCaptionFromString(const TextLookup& texts, std::uint32_t stringId);
    void AddHeaderRow(std::unique_ptr<g_HtmlRow> row) { headerRows_.push_back(std::move(row)); }
    // The table keeps the row; the pointer returned stays valid while the table lives.
    g_HtmlRow* AddBodyRow(std::unique_ptr<g_HtmlRow> row);
    // The first body row whose first cell is `text`; header rows are not searched.
    g_HtmlRow* FindRow(std::string_view text) const;
    std::string Render() const;

    std::string caption;
    std::string className;

private:
    std::vector<std::unique_ptr<g_HtmlRow>> headerRows_;
    std::vector<std::unique_ptr<g_HtmlRow>> bodyRows_;
};

// Row kinds of the report's tables; the class of a body row follows the occurrence number of
// the segment line that made it (odd or even), not its place in the table.
std::unique_ptr<g_HtmlRow> MakeHeaderRow();
std::unique_ptr<g_HtmlRow> MakeBodyRow(int occurrence);

} // namespace cambiora
