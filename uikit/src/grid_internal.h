// Internals of the grid control that users do not see: the model over the grid's cells, the
// delegate that creates in-place editors, the filtering line editor and the corner cell.
#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QWidget>

#include "uikit/grid_ctrl.h"

namespace uikit::detail {

// Shows a cell's text as a tooltip, literally: a tooltip takes a text that looks like markup
// as rich text, and a cell may hold what a device or a file said.
void ShowTitleTip(const QPoint& globalPos, const QString& tip, QWidget* surface,
                  const QRect& rect = {});

// Shows the grid's scrolling cells; the first fixed row and column are its header data.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(CGridCtrl* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginLayoutChange() { emit layoutAboutToBeChanged(); }
    void EndLayoutChange() { emit layoutChanged(); }

    // What the view shows of a cell, for any role.
    QVariant CellData(int row, int col, int role) const;

private:
    CGridCtrl* grid_;
};

// Creates the cell class's editor and hands the edited text back to the grid.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(CGridCtrl* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
        initStyleOption(option, index);
    }

private:
    CGridCtrl* grid_;
};

// The in-place line editor: lets through only what the cell class accepts.
class InPlaceEdit : public QLineEdit {
public:
    InPlaceEdit(QWidget* parent, CGridCtrl* grid, CCellID cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool Accepts(const QString& text) const;
    void PasteFiltered();

    CGridCtrl* grid_;
    CCellID cell_;
};

// The top-left cell, drawn like a header section over the table's corner.
class GridCorner : public QWidget {
public:
    explicit GridCorner(CGridCtrl* grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    CGridCtrl* grid_;
};

} // namespace uikit::detail
