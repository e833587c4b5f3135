// The grid control: a table of cells (grid_cell.h) with fixed rows and columns, per-cell colours
// and fonts, in-place editing through the cell classes, check and combo cells, title tips,
// sorting by a comparison function, focus cell and selection.
//
// Rows and columns count from 0 and include the fixed ones. Fixed rows and columns are the
// header-like ones at the top and left: never editable, never selected. The first fixed row and
// the first fixed column do not scroll (they are drawn as the table's headers, the corner cell
// above the first fixed column); a further fixed row or column scrolls with the rest.
//
// Use the grid on the user-interface thread only. Use the methods declared here (and QWidget's);
// the QTableView base carries the grid's own model and must not get another.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QTableView>

#include "uikit/grid_cell.h"

namespace uikit {

namespace detail {
class GridModel;
class GridDelegate;
class GridCorner;
} // namespace detail

struct CCellID {
    int row = -1;
    int col = -1;
    bool IsValid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const CCellID&, const CCellID&) = default;
};

class CGridCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    // ---- size ----
    // New rows and columns get plain cells; cells beyond the new size are deleted. Changing the
    // size ends a running edit and clears the focus cell and selection.
    void SetRowCount(int rows);
    void SetColumnCount(int cols);
    int GetRowCount() const { return rowCount_; }
    int GetColumnCount() const { return colCount_; }
    // Limited to the row (column) count.
    void SetFixedRowCount(int rows);
    void SetFixedColumnCount(int cols);
    int GetFixedRowCount() const { return fixedRows_; }
    int GetFixedColumnCount() const { return fixedCols_; }
    void SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    void SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;

    // ---- cells ----
    bool IsValid(int row, int col) const;
    bool IsCellFixed(int row, int col) const;
    CGridCell* GetCell(int row, int col) const; // nullptr outside the grid
    // Replaces the cell at (row, col) by a new cell of class T, which keeps the old cell's text,
    // colours, font, format, read-only state and data, and is told its coordinates. Returns it
    // (nullptr outside the grid).
    template <class T> T* SetCellType(int row, int col) {
        return static_cast<T*>(SetCell(row, col, std::make_unique<T>()));
    }
    CGridCell* SetCell(int row, int col, std::unique_ptr<CGridCell> cell);

    // Shortcuts to the cell's own setters; they do nothing outside the grid.
    void SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    void SetItemBkColour(int row, int col, const QColor& colour = QColor());
    QColor GetItemBkColour(int row, int col) const;
    void SetItemFgColour(int row, int col, const QColor& colour = QColor());
    QColor GetItemFgColour(int row, int col) const;
    void SetItemFont(int row, int col, const QFont& font);
    void SetItemFormat(int row, int col, Qt::Alignment format);
    void SetItemReadOnly(int row, int col, bool readOnly);
    bool IsItemReadOnly(int row, int col) const;
    void SetItemData(int row, int col, std::uintptr_t data);
    std::uintptr_t GetItemData(int row, int col) const;
    // Check cells only (false for other cells); never runs a hook.
    void SetCheck(int row, int col, bool checked);
    bool GetCheck(int row, int col) const;

    // ---- look and behaviour of the whole grid ----
    // Background of the scrolling cells that have no colour of their own (invalid: the style's).
    void SetDefaultBkColour(const QColor& colour);
    QColor GetDefaultBkColour() const { return defaultBack_; }
    // Background of the fixed cells that have no colour of their own (invalid: the style's).
    void SetFixedBkColour(const QColor& colour);
    QColor GetFixedBkColour() const { return fixedBack_; }
    // Whether the user may edit cells and toggle check boxes (default: yes).
    void SetEditable(bool editable);
    bool IsEditable() const { return editable_; }
    // Clicking selects whole rows (list mode) or single cells (default).
    void SetListMode(bool fullRows);
    bool GetListMode() const { return listMode_; }
    // Whether the user can select cells at all (default: yes). The focus cell still moves.
    void EnableSelection(bool enable);
    // Whether the user may drag column widths (default: yes). Row heights are the program's.
    void SetColumnResize(bool enable);
    // Tooltips with a cell's whole text when it is cut (default: on).
    void EnableTitleTips(bool enable);
    bool GetTitleTips() const { return titleTips_; }

    // ---- sorting ----
    // Compares two cells of the sort column: negative, 0 or positive. Empty: by text.
    using CompareFn = std::function<int(const CGridCell& a, const CGridCell& b)>;
    void SetCompareFunction(CompareFn compare);
    // Sorts the rows below the fixed rows by their cells in `col` (stable). Rows move whole;
    // cells keep the coordinates they were given.
    void SortItems(int col, bool ascending);
    // Sorting when the user clicks a column's header: ascending first, then alternating.
    void SetHeaderSort(bool enable);
    int GetSortColumn() const { return sortColumn_; }
    bool GetSortAscending() const { return sortAscending_; }

    // ---- double click ----
    // callback(userData, row, col) when the user double-clicks a scrolling cell (which is then
    // the focus cell). Null: none.
    void SetDoubleClickCallback(CellCallback callback, void* userData);

    // ---- focus cell and selection ----
    // (-1, -1) until the user or SetFocusCell chose a cell.
    CCellID GetFocusCell() const;
    // Makes (row, col) the focus cell (a fixed or invalid cell clears it) and scrolls it into
    // view; the selection is left alone.
    void SetFocusCell(int row, int col);
    bool IsCellSelected(int row, int col) const;
    void SelectCell(int row, int col); // selects one cell (its row in list mode)
    void ClearSelection();
    void EnsureVisible(int row, int col);

    // ---- drawing ----
    // false: changes are not painted until redraw is allowed again (for bulk fills); true
    // repaints everything once.
    void SetRedraw(bool allow);
    bool IsRedrawAllowed() const { return redraw_; }

    // ---- in-place editing ----
    // Starts editing (row, col) as a user's double click would: the editor, or nullptr when the
    // cell cannot be edited here (fixed, read-only, check cell, grid not editable).
    QWidget* EditCell(int row, int col);
    bool IsEditing() const;
    CCellID GetEditingCell() const { return editing_; }
    // The text typed so far in the running edit; empty when none runs.
    QString GetEditingText() const;
    // Ends a running edit, taking its text as Enter would.
    void EndEditing();

    // ---- title tips and geometry ----
    // Whether the cell's text is wider than the room the cell gives it.
    bool IsTextCut(int row, int col) const;
    // Widens every column whose cell in `row` (a header row, say) would cut its text, so the
    // whole text shows in the font in use; narrower columns stay as they are.
    void WidenColumnsToFit(int row);
    // The same for every fixed cell: the column headers, the corner, the row headers and any
    // further fixed row or column. Call it once the fixed cells have their texts.
    void WidenColumnsToFitFixedCells();
    // The size that shows every row and column as they are now, frame included, without
    // scroll bars.
    QSize CellsSize() const;
    // Turns the scroll bars off and fixes the grid's size to CellsSize: a small grid shown
    // whole.
    void FixSizeToCells();
    // The tooltip the cell shows (its GetTipText), empty when title tips are off.
    QString GetTitleTip(int row, int col) const;
    // A scrolling cell's rectangle in viewport() coordinates (empty for the header cells).
    QRect GetCellRect(int row, int col) const;
    // A check cell's box in viewport() coordinates.
    QRect GetCheckBoxRect(int row, int col) const;

    // Called by the cells: something shown changed.
    void CellChanged();

    // Typing never moves the focus cell to a row whose text begins with the typed letters:
    // typed on a cell that cannot be edited, it does nothing.
    void keyboardSearch(const QString& search) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class detail::GridModel;
    friend class detail::GridDelegate;

    void Reshape(int rows, int cols, int fixedRows, int fixedCols);
    void ApplySizes();
    void ApplySelectionMode();
    void OnHeaderClicked(int section);
    // Grid coordinates of a model index and back.
    CCellID CellOf(const QModelIndex& index) const;
    QModelIndex IndexOf(int row, int col) const;
    int HeaderRows() const { return fixedRows_ > 0 ? 1 : 0; }
    int HeaderCols() const { return fixedCols_ > 0 ? 1 : 0; }
    bool CanEdit(int row, int col) const;
    // The width a column needs to show the cell's text whole, margins included (0: no text).
    int TextWidthNeeded(int row, int col) const;
    bool CanToggle(int row, int col) const;
    // The user's in-place edit of (row, col) ended with `text`, or the user toggled a box.
    void TakeEditedText(int row, int col, const QString& text);
    // Before the user's Enter, Tab or focus change ends the running edit: false when the cell
    // refuses the editor's text with a message, which has then been shown once and the editor
    // has the focus back.
    bool MayEndUserEdit();
    // Whether the running edit's editor kept the focus after a refusal.
    bool EditorHeldFocus() const;
    void UserToggled(int row, int col, bool checked);
    QString TipAt(QWidget* surface, const QPoint& pos) const;

    std::vector<std::vector<std::unique_ptr<CGridCell>>> cells_;
    std::vector<int> rowHeights_;
    std::vector<int> colWidths_;
    int rowCount_ = 0;
    int colCount_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    QColor defaultBack_;
    QColor fixedBack_;
    bool editable_ = true;
    bool listMode_ = false;
    bool selectionEnabled_ = true;
    bool titleTips_ = true;
    bool headerSort_ = false;
    bool redraw_ = true;
    bool applyingSizes_ = false;
    bool refusing_ = false; // a refusal's message box is up
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    CompareFn compare_;
    CellCallback doubleClick_ = nullptr;
    void* doubleClickData_ = nullptr;
    CCellID editing_;
    QPointer<QWidget> editor_;
    detail::GridModel* model_;
    detail::GridDelegate* delegate_;
    detail::GridCorner* corner_;
};

} // namespace uikit
