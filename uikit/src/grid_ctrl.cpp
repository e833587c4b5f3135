// The grid control on a QTableView over the grid's own cells.
#include "uikit/grid_ctrl.h"

#include <algorithm>

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

#include "grid_internal.h"
#include "uikit/message_box.h"

namespace uikit {

namespace {
// Width in pixels given to every column that Reshape adds.
constexpr int kDefaultColumnWidth = 64;
} // namespace

// Builds the view on its own model, delegate and corner widget. The header viewports get this grid
// as their event filter, so tooltips over them reach eventFilter. The sectionResized handler
// writes a user's drag back into colWidths_, unless applyingSizes_ says the grid itself is
// resizing.
CGridCtrl::CGridCtrl(QWidget* parent)
    : QTableView(parent), model_(new detail::GridModel(this)),
      delegate_(new detail::GridDelegate(this)), corner_(new detail::GridCorner(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Qt's corner button stays off; corner_ takes its place and is shown by updateGeometries only
    // while both headers are visible.
    setCornerButtonEnabled(false);
    corner_->hide();
    setWordWrap(false);
    // An edit starts on a double-click, the platform edit key, any typed key, or a click on a cell
    // that is already selected.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // Sections may shrink to 1 pixel, so sizes the program sets are not raised to the style's
        // minimum.
        header->setMinimumSectionSize(1);
        header->setHighlightSections(false);
        // Past the last section a header shows the grid's empty background, as the cells' area
        // does, not a strip of empty header.
        header->viewport()->setBackgroundRole(QPalette::Base);
        header->viewport()->installEventFilter(this);
    }
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // Row heights change only through SetRowHeight; the user can drag column widths but not rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CGridCtrl::OnHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Section numbers skip the header column: with HeaderCols() of 1, dragging section
                // 2 stores the width as colWidths_[3].
                const int col = section + HeaderCols();
                if (!applyingSizes_ && col < colCount_)
                    colWidths_[static_cast<std::size_t>(col)] = size;
            });
    ApplySelectionMode();
    ApplySizes();
}

CGridCtrl::~CGridCtrl() {
    // The view must not reach the cells through the model once they are gone: detach the model
    // (this drops a running editor without ending its edit) before the members go.
    setModel(nullptr);
    // Deleted here, while cells_ still exists, rather than after the grid's members are gone.
    delete model_;
    // The cells are destroyed with cells_ after this body ends; with grid_ set to null, a Changed
    // call on any of them reaches no grid.
    for (auto& row : cells_)
        for (auto& cell : row)
            cell->grid_ = nullptr;
}

// ---- size -----------------------------------------------------------------------------------

void CGridCtrl::SetRowCount(int rows) {
    // Each count setter keeps the other three counts and goes through Reshape.
    Reshape(rows, colCount_, fixedRows_, fixedCols_);
}
void CGridCtrl::SetColumnCount(int cols) {
    Reshape(rowCount_, cols, fixedRows_, fixedCols_);
}
void CGridCtrl::SetFixedRowCount(int rows) {
    Reshape(rowCount_, colCount_, rows, fixedCols_);
}
void CGridCtrl::SetFixedColumnCount(int cols) {
    Reshape(rowCount_, colCount_, fixedRows_, cols);
}

// Ends any edit first, because its cell may be removed. The change is wrapped in a model reset, so
// the view drops every index it held. Cells, heights and widths that remain keep their values; new
// ones get a plain CGridCell, the default height and kDefaultColumnWidth.
void CGridCtrl::Reshape(int rows, int cols, int fixedRows, int fixedCols) {
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    EndEditing();
    model_->BeginReset();
    // The font's height plus 6 pixels: a font 13 pixels high gives rows 19 pixels high.
    const int defaultHeight = fontMetrics().height() + 6;
    // New rows start empty and are filled by the loop below, like old rows that grow; shrinking
    // destroys the cells that are cut off.
    cells_.resize(static_cast<std::size_t>(rows));
    for (auto& row : cells_) {
        const std::size_t old = row.size();
        row.resize(static_cast<std::size_t>(cols));
        for (std::size_t c = old; c < row.size(); ++c) {
            row[c] = std::make_unique<CGridCell>();
            row[c]->grid_ = this;
        }
    }
    rowHeights_.resize(static_cast<std::size_t>(rows), defaultHeight);
    colWidths_.resize(static_cast<std::size_t>(cols), kDefaultColumnWidth);
    rowCount_ = rows;
    colCount_ = cols;
    // Fixed counts never exceed the new size: Reshape(3, 5, 4, 1) leaves 3 fixed rows and 1 fixed
    // column.
    fixedRows_ = std::clamp(fixedRows, 0, rows);
    fixedCols_ = std::clamp(fixedCols, 0, cols);
    model_->EndReset();
    // The reset leaves the headers with default section sizes, so the stored sizes are applied
    // again.
    ApplySizes();
    CellChanged();
}

// Pushes rowHeights_ and colWidths_ onto the headers. The horizontal header shows only when there
// are fixed rows, and it takes row 0's height. The vertical header shows only when there are fixed
// columns, and it takes column 0's width. applyingSizes_ stops the sectionResized handler from
// writing these values back.
void CGridCtrl::ApplySizes() {
    applyingSizes_ = true;
    horizontalHeader()->setVisible(fixedRows_ > 0);
    verticalHeader()->setVisible(fixedCols_ > 0);
    if (fixedRows_ > 0)
        horizontalHeader()->setFixedHeight(rowHeights_[0]);
    if (fixedCols_ > 0)
        verticalHeader()->setFixedWidth(colWidths_[0]);
    // Section s shows grid column s + HeaderCols(); rows map the same way with HeaderRows().
    for (int s = 0; s < model_->columnCount(); ++s)
        horizontalHeader()->resizeSection(s,
                                          colWidths_[static_cast<std::size_t>(s + HeaderCols())]);
    for (int s = 0; s < model_->rowCount(); ++s)
        verticalHeader()->resizeSection(s, rowHeights_[static_cast<std::size_t>(s + HeaderRows())]);
    applyingSizes_ = false;
    // updateGeometries also places corner_ to fit the new header sizes.
    updateGeometries();
}

// Out-of-range rows and negative heights are ignored. A row before HeaderRows() is drawn as the
// horizontal header, so its height becomes the header's height; any other row resizes its vertical
// header section.
void CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= rowCount_ || height < 0)
        return;
    rowHeights_[static_cast<std::size_t>(row)] = height;
    applyingSizes_ = true;
    if (row < HeaderRows())
        horizontalHeader()->setFixedHeight(height);
    else
        verticalHeader()->resizeSection(row - HeaderRows(), height);
    applyingSizes_ = false;
    updateGeometries();
}

// Gives 0 outside the grid, as GetColumnWidth does.
int CGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < rowCount_ ? rowHeights_[static_cast<std::size_t>(row)] : 0;
}

// Mirrors SetRowHeight: a column before HeaderCols() sets the vertical header's width, and any
// other column resizes its section.
void CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= colCount_ || width < 0)
        return;
    colWidths_[static_cast<std::size_t>(col)] = width;
    applyingSizes_ = true;
    if (col < HeaderCols())
        verticalHeader()->setFixedWidth(width);
    else
        horizontalHeader()->resizeSection(col - HeaderCols(), width);
    applyingSizes_ = false;
    updateGeometries();
}

int CGridCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < colCount_ ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

// ---- cells ----------------------------------------------------------------------------------

bool CGridCtrl::IsValid(int row, int col) const {
    return row >= 0 && row < rowCount_ && col >= 0 && col < colCount_;
}

bool CGridCtrl::IsCellFixed(int row, int col) const {
    // Compares only with the fixed counts, not with the grid's bounds.
    return row < fixedRows_ || col < fixedCols_;
}

// Null outside the grid. The item accessors below rely on this to ignore bad coordinates and
// return an empty value, 0 or false.
CGridCell* CGridCtrl::GetCell(int row, int col) const {
    return IsValid(row, col)
               ? cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].get()
               : nullptr;
}

// An edit of this cell is ended first, so the editor's text does not land in the replaced cell.
// The new cell takes the old one's content and look. The old cell is detached, then destroyed when
// the slot is reassigned, and SetCoords tells the new cell its place. A null cell or bad
// coordinates return null and change nothing.
CGridCell* CGridCtrl::SetCell(int row, int col, std::unique_ptr<CGridCell> cell) {
    if (!IsValid(row, col) || !cell)
        return nullptr;
    if (editing_ == CCellID{row, col})
        EndEditing();
    auto& slot = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    cell->CopyLookFrom(*slot);
    cell->grid_ = this;
    slot->grid_ = nullptr;
    slot = std::move(cell);
    slot->SetCoords(row, col);
    CellChanged();
    return slot.get();
}

void CGridCtrl::SetItemText(int row, int col, const QString& text) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetText(text);
}

QString CGridCtrl::GetItemText(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

void CGridCtrl::SetItemBkColour(int row, int col, const QColor& colour) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetBackClr(colour);
}

QColor CGridCtrl::GetItemBkColour(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : QColor();
}

void CGridCtrl::SetItemFgColour(int row, int col, const QColor& colour) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetTextClr(colour);
}

QColor CGridCtrl::GetItemFgColour(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetTextClr() : QColor();
}

void CGridCtrl::SetItemFont(int row, int col, const QFont& font) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetFont(font);
}

void CGridCtrl::SetItemFormat(int row, int col, Qt::Alignment format) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetFormat(format);
}

void CGridCtrl::SetItemReadOnly(int row, int col, bool readOnly) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetReadOnly(readOnly);
}

bool CGridCtrl::IsItemReadOnly(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell && cell->IsReadOnly();
}

void CGridCtrl::SetItemData(int row, int col, std::uintptr_t data) {
    if (CGridCell* cell = GetCell(row, col))
        cell->SetData(data);
}

std::uintptr_t CGridCtrl::GetItemData(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

// Cells that are not CGridCellCheck are left as they are, and GetCheck gives false for them.
void CGridCtrl::SetCheck(int row, int col, bool checked) {
    if (auto* cell = dynamic_cast<CGridCellCheck*>(GetCell(row, col)))
        cell->SetCheck(checked);
}

bool CGridCtrl::GetCheck(int row, int col) const {
    const auto* cell = dynamic_cast<const CGridCellCheck*>(GetCell(row, col));
    return cell && cell->GetCheck();
}

// ---- look and behaviour ---------------------------------------------------------------------

void CGridCtrl::SetDefaultBkColour(const QColor& colour) {
    defaultBack_ = colour;
    CellChanged();
}

void CGridCtrl::SetFixedBkColour(const QColor& colour) {
    fixedBack_ = colour;
    CellChanged();
}

void CGridCtrl::SetEditable(bool editable) {
    // The edit ends before editing is turned off, so no editor stays open on a grid that refuses
    // edits.
    if (!editable)
        EndEditing();
    editable_ = editable;
    // Tab goes from cell to cell only where a cell can be typed into: a read-only grid is left
    // by Tab as any other control is, not cycled through for ever.
    setTabKeyNavigation(editable);
    CellChanged();
}

void CGridCtrl::SetListMode(bool fullRows) {
    listMode_ = fullRows;
    ApplySelectionMode();
}

void CGridCtrl::EnableSelection(bool enable) {
    selectionEnabled_ = enable;
    ApplySelectionMode();
}

// List mode selects whole rows. NoSelection only stops new selections, so any selection already
// made is cleared here too.
void CGridCtrl::ApplySelectionMode() {
    setSelectionBehavior(listMode_ ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
    setSelectionMode(selectionEnabled_ ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::NoSelection);
    if (!selectionEnabled_ && selectionModel())
        selectionModel()->clearSelection();
}

// Only column widths are affected; rows stay fixed, as the constructor set them.
void CGridCtrl::SetColumnResize(bool enable) {
    horizontalHeader()->setSectionResizeMode(enable ? QHeaderView::Interactive
                                                    : QHeaderView::Fixed);
}

void CGridCtrl::EnableTitleTips(bool enable) {
    titleTips_ = enable;
}

// ---- sorting --------------------------------------------------------------------------------

void CGridCtrl::SetCompareFunction(CompareFn compare) {
    compare_ = std::move(compare);
}

// Sorts whole rows below the fixed ones, so every cell of a row moves with it and the fixed rows
// stay on top. compare_ returns negative, zero or positive, like QString::compare, which is used
// when compare_ is unset; descending order only flips the test. stable_sort keeps rows with equal
// keys in their order: texts b, a, b sorted ascending give a, b, b, with the two b rows as before.
void CGridCtrl::SortItems(int col, bool ascending) {
    if (col < 0 || col >= colCount_)
        return;
    // An open edit is ended first, because its cell coordinates would point at another cell once
    // the rows move.
    EndEditing();
    sortColumn_ = col;
    sortAscending_ = ascending;
    const auto column = static_cast<std::size_t>(col);
    const auto compare = [this, column, ascending](const auto& a, const auto& b) {
        const CGridCell& x = *a[column];
        const CGridCell& y = *b[column];
        const int r = compare_ ? compare_(x, y) : QString::compare(x.GetText(), y.GetText());
        return ascending ? r < 0 : r > 0;
    };
    // The layout change tells the view that rows moved within the same model.
    model_->BeginLayoutChange();
    std::stable_sort(cells_.begin() + fixedRows_, cells_.end(), compare);
    model_->EndLayoutChange();
    // The arrow shows only on columns that are drawn as header sections.
    if (headerSort_ && col >= HeaderCols())
        horizontalHeader()->setSortIndicator(col - HeaderCols(),
                                             ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    CellChanged();
}

void CGridCtrl::SetHeaderSort(bool enable) {
    headerSort_ = enable;
    horizontalHeader()->setSortIndicatorShown(enable);
}

// A click on a new column sorts it ascending, and a further click on the sorted column reverses
// it: clicking column 2 gives ascending, again gives descending, then column 3 gives ascending.
void CGridCtrl::OnHeaderClicked(int section) {
    if (!headerSort_)
        return;
    const int col = section + HeaderCols();
    SortItems(col, col == sortColumn_ ? !sortAscending_ : true);
}

// ---- double click ---------------------------------------------------------------------------

void CGridCtrl::SetDoubleClickCallback(CellCallback callback, void* userData) {
    // userData is handed back unchanged as the callback's first argument.
    doubleClick_ = callback;
    doubleClickData_ = userData;
}

// Empty, so typing never jumps the focus cell to a cell whose text starts with the typed letters.
void CGridCtrl::keyboardSearch(const QString&) {}

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
    // The press took the focus from a refused edit, which took it back: the press must not
    // end that edit by moving the focus cell.
    if (EditorHeldFocus()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// The base handles the click first and may open an editor. The callback then runs only for a
// left-button double-click on a non-fixed cell.
void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (EditorHeldFocus()) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (!index.isValid() || !doubleClick_ || event->button() != Qt::LeftButton)
        return;
    const CCellID c = CellOf(index);
    if (!IsCellFixed(c.row, c.col))
        doubleClick_(doubleClickData_, c.row, c.col);
}

// ---- focus cell and selection ---------------------------------------------------------------

CCellID CGridCtrl::CellOf(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    return {index.row() + HeaderRows(), index.column() + HeaderCols()};
}

// Cells drawn as header sections, before HeaderRows() or HeaderCols(), have no model index, so
// they give an invalid index.
QModelIndex CGridCtrl::IndexOf(int row, int col) const {
    if (!IsValid(row, col) || row < HeaderRows() || col < HeaderCols())
        return {};
    return model_->index(row - HeaderRows(), col - HeaderCols());
}

CCellID CGridCtrl::GetFocusCell() const {
    return CellOf(currentIndex());
}

// A fixed or invalid cell clears the focus cell. NoUpdate moves the focus cell without changing
// the selection.
void CGridCtrl::SetFocusCell(int row, int col) {
    if (!IsValid(row, col) || IsCellFixed(row, col)) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = IndexOf(row, col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

bool CGridCtrl::IsCellSelected(int row, int col) const {
    // A fixed cell never counts as selected.
    const QModelIndex index = IndexOf(row, col);
    return index.isValid() && !IsCellFixed(row, col) && selectionModel()->isSelected(index);
}

// Replaces the whole selection with this cell (its row in list mode) and makes it the focus cell;
// nothing happens while selection is off.
void CGridCtrl::SelectCell(int row, int col) {
    const QModelIndex index = IndexOf(row, col);
    if (!index.isValid() || IsCellFixed(row, col) || !selectionEnabled_)
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (listMode_)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
}

void CGridCtrl::ClearSelection() {
    selectionModel()->clearSelection();
}

void CGridCtrl::EnsureVisible(int row, int col) {
    const QModelIndex index = IndexOf(row, col);
    if (index.isValid())
        scrollTo(index);
}

void CGridCtrl::focusInEvent(QFocusEvent* event) {
    // The view picks a current cell when it gets the focus; the grid has none until the user
    // or the program chooses one.
    const bool hadFocusCell = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadFocusCell && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// ---- drawing --------------------------------------------------------------------------------

void CGridCtrl::SetRedraw(bool allow) {
    // While redraw is off, CellChanged does nothing and Qt paints nothing. Turning it on repaints
    // once, so a batch of changes shows all at once.
    redraw_ = allow;
    setUpdatesEnabled(allow);
    if (allow)
        CellChanged();
}

// A cell can be drawn by the cell area, either header or the corner, so all four are repainted.
void CGridCtrl::CellChanged() {
    if (!redraw_)
        return;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    corner_->update();
}

// corner_ covers the square where the two headers meet and is raised above them. It shows only
// while there are both fixed rows and fixed columns.
void CGridCtrl::updateGeometries() {
    QTableView::updateGeometries();
    const bool both = fixedRows_ > 0 && fixedCols_ > 0;
    if (both) {
        corner_->setGeometry(verticalHeader()->x(), horizontalHeader()->y(),
                             verticalHeader()->width(), horizontalHeader()->height());
        corner_->raise();
    }
    corner_->setVisible(both);
}

// ---- in-place editing -----------------------------------------------------------------------

bool CGridCtrl::CanEdit(int row, int col) const {
    // Check cells are toggled, never edited as text, so CanEdit and CanToggle never both hold for
    // one cell.
    const CGridCell* cell = GetCell(row, col);
    return cell && editable_ && !IsCellFixed(row, col) && !cell->IsReadOnly() &&
           !dynamic_cast<const CGridCellCheck*>(cell);
}

bool CGridCtrl::CanToggle(int row, int col) const {
    const CGridCell* cell = GetCell(row, col);
    return cell && editable_ && !IsCellFixed(row, col) && !cell->IsReadOnly() &&
           dynamic_cast<const CGridCellCheck*>(cell);
}

// A disabled grid, or a cell that cannot be edited, gives null. Any other edit is ended first. The
// focus moves to the cell without changing the selection, and the editor the view opened is
// returned, or null if it opened none.
QWidget* CGridCtrl::EditCell(int row, int col) {
    if (!CanEdit(row, col) || !isEnabled())
        return nullptr;
    EndEditing();
    const QModelIndex index = IndexOf(row, col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    edit(index);
    return editor_;
}

bool CGridCtrl::IsEditing() const {
    return !editor_.isNull();
}

QString CGridCtrl::GetEditingText() const {
    // Empty when no editor is open or the editor is not a line edit.
    const auto* edit = qobject_cast<const QLineEdit*>(editor_.data());
    return edit ? edit->text() : QString();
}

// commitData hands the editor's text on before the editor closes; NoHint keeps the close from
// moving on to another cell.
void CGridCtrl::EndEditing() {
    if (QWidget* editor = editor_) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// editor_ and editing_ are cleared before the base call, because that call may open the next
// cell's editor and set them again. The cell is remembered so that its OnEndEdit runs after the
// close, and only for an editor this grid opened.
void CGridCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool ours = editor && editor == editor_;
    const CCellID cell = editing_;
    if (ours) {
        editor_ = nullptr;
        editing_ = {};
    }
    QTableView::closeEditor(editor, hint); // may open the next cell's editor (Tab)
    if (ours)
        if (CGridCell* c = GetCell(cell.row, cell.col))
            c->OnEndEdit();
}

// Unchanged text is ignored. Text that the cell's ValidateEdit refuses is dropped, and the cell
// keeps its old text.
void CGridCtrl::TakeEditedText(int row, int col, const QString& text) {
    CGridCell* cell = GetCell(row, col);
    if (!cell || text == cell->GetText())
        return;
    if (cell->ValidateEdit(text))
        cell->SetText(text);
}

bool CGridCtrl::MayEndUserEdit() {
    // The box takes the focus from the editor; that focus change ends nothing and asks
    // nothing a second time.
    if (refusing_)
        return false;
    // Returns false, keeping the edit open, only when the text changed, the cell refuses it and
    // the cell gives a message. The message box runs its own event loop, so the editor is held
    // through QPointer. It gets the focus back, with its text selected, only if it is still the
    // grid's editor.
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(editor_.data());
    if (!edit)
        return true;
    const CGridCell* cell = GetCell(editing_.row, editing_.col);
    const QString text = edit->text();
    if (!cell || text == cell->GetText() || cell->ValidateEdit(text))
        return true;
    const QString message = cell->RefusalMessage(text);
    if (message.isEmpty())
        return true;
    refusing_ = true;
    MessageBox(this, message, MsgButtons::Ok, MsgIcon::Warning);
    refusing_ = false;
    if (edit && edit == editor_) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

// True while an open editor has the focus, as after a refused edit has taken it back.
bool CGridCtrl::EditorHeldFocus() const {
    return editor_ && editor_->hasFocus();
}

void CGridCtrl::UserToggled(int row, int col, bool checked) {
    // Runs only where CanToggle allows, and CanToggle has confirmed the cell is a CGridCellCheck;
    // the cell's OnUserToggled hook then follows the new state.
    if (!CanToggle(row, col))
        return;
    auto* cell = static_cast<CGridCellCheck*>(GetCell(row, col));
    cell->SetCheck(checked);
    cell->OnUserToggled();
}

// ---- title tips and geometry ----------------------------------------------------------------

int CGridCtrl::TextWidthNeeded(int row, int col) const {
    // Measures the widest line of the cell's text in the cell's font, or the grid's font when the
    // cell has none, then adds the margins the cell is drawn in. Empty text needs 0, even in a
    // check cell.
    const CGridCell* cell = GetCell(row, col);
    if (!cell || cell->GetText().isEmpty())
        return 0;
    const QFontMetrics metrics(cell->GetFont() ? *cell->GetFont() : font());
    int widest = 0;
    for (const QString& line : cell->GetText().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The first fixed row and column are drawn as header sections, inside the header's margins
    // (and beside the sort arrow of a sorted column); other cells inside the focus frame's.
    const bool header = (row == 0 && HeaderRows() > 0) || (col == 0 && HeaderCols() > 0);
    if (header) {
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        widest += 2 * margin;
        // A sorted column's header also holds the sort arrow: with text 40 wide, a margin of 4 and
        // row 0 20 high, the width is 40 + 8 + 10 + 8 = 66 pixels.
        if (row == 0 && col >= HeaderCols() && horizontalHeader()->isSortIndicatorShown() &&
            horizontalHeader()->sortIndicatorSection() == col - HeaderCols())
            widest += GetRowHeight(0) / 2 + 2 * margin;
        return widest;
    }
    // Other cells get the focus frame's margin plus 1 on each side; a check cell also gets the
    // indicator's width and its spacing.
    widest += 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    if (dynamic_cast<const CGridCellCheck*>(cell))
        widest += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                  style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    return widest;
}

bool CGridCtrl::IsTextCut(int row, int col) const {
    // Compares with the stored width of that one column.
    return TextWidthNeeded(row, col) > GetColumnWidth(col);
}

// Only widens: a column that is already wide enough keeps its width.
void CGridCtrl::WidenColumnsToFit(int row) {
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (IsTextCut(row, col))
            SetColumnWidth(col, TextWidthNeeded(row, col));
    }
}

// Each column becomes as wide as the widest text among its fixed cells, and never narrower than it
// already is.
void CGridCtrl::WidenColumnsToFitFixedCells() {
    for (int col = 0; col < GetColumnCount(); ++col) {
        int needed = 0;
        for (int row = 0; row < GetRowCount(); ++row) {
            if (IsCellFixed(row, col))
                needed = std::max(needed, TextWidthNeeded(row, col));
        }
        if (needed > GetColumnWidth(col))
            SetColumnWidth(col, needed);
    }
}

// The width is the sum of all column widths and the height the sum of all row heights, each plus
// twice the frame width and 2: three 64-pixel columns in a 1-pixel frame give 196.
QSize CGridCtrl::CellsSize() const {
    const int frame = 2 * frameWidth() + 2;
    int width = frame;
    for (int col = 0; col < GetColumnCount(); ++col)
        width += GetColumnWidth(col);
    int height = frame;
    for (int row = 0; row < GetRowCount(); ++row)
        height += GetRowHeight(row);
    return {width, height};
}

// Scroll bars are turned off because the size shows every cell; later changes to counts or sizes
// do not resize the widget again.
void CGridCtrl::FixSizeToCells() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(CellsSize());
}

QString CGridCtrl::GetTitleTip(int row, int col) const {
    // Empty when title tips are off or the cell is outside the grid.
    const CGridCell* cell = GetCell(row, col);
    return titleTips_ && cell ? cell->GetTipText(row, col) : QString();
}

QRect CGridCtrl::GetCellRect(int row, int col) const {
    const QModelIndex index = IndexOf(row, col);
    return index.isValid() ? visualRect(index) : QRect();
}

// The option is filled through the delegate's InitOption, so the style places the indicator as it
// does for the drawn cell. Non-check cells, and cells with no model index, give an empty rect.
QRect CGridCtrl::GetCheckBoxRect(int row, int col) const {
    const QModelIndex index = IndexOf(row, col);
    if (!index.isValid() || !dynamic_cast<const CGridCellCheck*>(GetCell(row, col)))
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    delegate_->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

// Maps a point on one of the three surfaces to its cell: a horizontal header section is row 0 of
// its column, and a vertical one is column 0 of its row.
QString CGridCtrl::TipAt(QWidget* surface, const QPoint& pos) const {
    if (surface == viewport()) {
        const CCellID c = CellOf(indexAt(pos));
        return c.IsValid() ? GetTitleTip(c.row, c.col) : QString();
    }
    if (surface == horizontalHeader()->viewport()) {
        const int section = horizontalHeader()->logicalIndexAt(pos);
        return section >= 0 ? GetTitleTip(0, section + HeaderCols()) : QString();
    }
    if (surface == verticalHeader()->viewport()) {
        const int section = verticalHeader()->logicalIndexAt(pos);
        return section >= 0 ? GetTitleTip(section + HeaderRows(), 0) : QString();
    }
    return {};
}

namespace {
// Always reports the event as handled; an empty tip hides any tip on show and marks the event
// ignored.
bool ShowTip(QWidget* surface, QEvent* event, const QString& tip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        detail::ShowTitleTip(help->globalPos(), tip, surface);
    }
    return true;
}
} // namespace

// Tooltips over the cells go through TipAt; all other events go to the view.
bool CGridCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        return ShowTip(viewport(), event,
                       TipAt(viewport(), static_cast<QHelpEvent*>(event)->pos()));
    return QTableView::viewportEvent(event);
}

// Tooltips over the header viewports, which the constructor filters, are handled the same way as
// tooltips over the cells.
bool CGridCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip &&
        (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport())) {
        auto* surface = static_cast<QWidget*>(watched);
        return ShowTip(surface, event, TipAt(surface, static_cast<QHelpEvent*>(event)->pos()));
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace uikit
