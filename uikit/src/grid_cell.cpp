/*
 * Implements the grid's cell. Setters store a value and call Changed, which has the owning grid
 * (grid_, set by CGridCtrl) repaint; a cell with no grid repaints nothing. The virtual hooks
 * accept everything or do nothing until a subclass overrides them.
 */
#include "uikit/grid_cell.h"

#include "uikit/grid_ctrl.h"

namespace uikit {

CGridCell::CGridCell() = default;
CGridCell::~CGridCell() = default;

// Unchanged text returns early, so no repaint happens.
void CGridCell::SetText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    Changed();
}

void CGridCell::SetBackClr(const QColor& colour) {
    back_ = colour;
    Changed();
}

void CGridCell::SetTextClr(const QColor& colour) {
    fore_ = colour;
    Changed();
}

void CGridCell::SetFont(const QFont& font) {
    font_ = font;
    Changed();
}

void CGridCell::SetFormat(Qt::Alignment format) {
    format_ = format;
    Changed();
}

void CGridCell::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Changed();
}

bool CGridCell::AcceptsChar(QChar) const {
    return true;
}
bool CGridCell::ValidateEdit(const QString&) const {
    return true;
}
QString CGridCell::RefusalMessage(const QString&) const {
    return {};
}
void CGridCell::OnEndEdit() {}
void CGridCell::OnUserToggled() {}
void CGridCell::SetCoords(int, int) {}

// The tip is the full text only when the grid reports that the column's width cuts it.
QString CGridCell::GetTipText(int row, int col) const {
    return grid_ && grid_->IsTextCut(row, col) ? text_ : QString();
}

void CGridCell::Changed() const {
    if (grid_)
        grid_->CellChanged();
}

// CGridCtrl::SetCell calls this so a replacing cell keeps the old one's content and look; grid_ is
// not touched.
void CGridCell::CopyLookFrom(const CGridCell& other) {
    text_ = other.text_;
    back_ = other.back_;
    fore_ = other.fore_;
    font_ = other.font_;
    format_ = other.format_;
    readOnly_ = other.readOnly_;
    data_ = other.data_;
}

bool CGridCellNumeric::AcceptsChar(QChar ch) const {
    return ch >= u'0' && ch <= u'9';
}

void CGridCellCheck::SetCheck(bool checked) {
    if (checked_ == checked)
        return;
    checked_ = checked;
    Changed();
}

} // namespace uikit
