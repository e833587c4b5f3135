// The grid's model, delegate, in-place editor and corner cell.
#include "grid_internal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTextDocument>
#include <QToolTip>

namespace uikit::detail {

namespace {
// Property set on an editor once setEditorData has filled it; it lives on the editor widget, so
// each new editor starts without it.
constexpr const char* kEditorLoaded = "uikitEditorLoaded";
}

// ---- GridModel ------------------------------------------------------------------------------

GridModel::GridModel(CGridCtrl* grid) : QAbstractTableModel(grid), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // Header rows are taken off the grid's count, so 5 grid rows with 1 header row give 4 model
    // rows. The max with 0 keeps the count from going negative. A valid parent gets 0 because the
    // table is flat.
    return parent.isValid() ? 0 : std::max(0, grid_->rowCount_ - grid_->HeaderRows());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, grid_->colCount_ - grid_->HeaderCols());
}

// Row and col are grid coordinates, header rows and columns included. A missing cell yields an
// empty variant for every role.
QVariant GridModel::CellData(int row, int col, int role) const {
    const CGridCell* cell = grid_->GetCell(row, col);
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell->GetText();
    case Qt::BackgroundRole: {
        QColor back = cell->GetBackClr();
        // Background falls back in order: the cell's own colour, then the grid's fixed or default
        // background, then the palette's button colour for fixed cells. A non-fixed cell with no
        // valid colour returns an empty variant.
        if (!back.isValid())
            back = grid_->IsCellFixed(row, col) ? grid_->fixedBack_ : grid_->defaultBack_;
        if (!back.isValid() && grid_->IsCellFixed(row, col))
            back = grid_->palette().color(QPalette::Button);
        return back.isValid() ? QVariant(QBrush(back)) : QVariant();
    }
    case Qt::ForegroundRole:
        return cell->GetTextClr().isValid() ? QVariant(QBrush(cell->GetTextClr())) : QVariant();
    case Qt::FontRole:
        return cell->GetFont() ? QVariant(*cell->GetFont()) : QVariant();
    case Qt::TextAlignmentRole:
        // The cell's format is passed through as alignment flags cast to int.
        return QVariant(static_cast<int>(cell->GetFormat()));
    case Qt::CheckStateRole:
        // Only check cells report a check state, so the view draws no box for any other cell.
        if (const auto* check = dynamic_cast<const CGridCellCheck*>(cell))
            return check->GetCheck() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // CellOf turns the model index into the grid coordinates that CellData expects.
    const CCellID c = grid_->CellOf(index);
    return CellData(c.row, c.col, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headers never show a check box, even over a check cell.
    if (role == Qt::CheckStateRole)
        return {};
    if (orientation == Qt::Horizontal)
        return grid_->HeaderRows() ? CellData(0, section + grid_->HeaderCols(), role) : QVariant();
    return grid_->HeaderCols() ? CellData(section + grid_->HeaderRows(), 0, role) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const CCellID c = grid_->CellOf(index);
    // Fixed cells inside the scrolling area are enabled but neither selectable nor editable.
    if (grid_->IsCellFixed(c.row, c.col))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->CanEdit(c.row, c.col))
        f |= Qt::ItemIsEditable;
    if (grid_->CanToggle(c.row, c.col))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the view's check-box handling gets here: a user's toggle.
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const CCellID c = grid_->CellOf(index);
    // The new state is handed to UserToggled rather than written into the cell here. True is
    // returned whatever that call does with it.
    grid_->UserToggled(c.row, c.col, value.toInt() == Qt::Checked);
    return true;
}

// ---- GridDelegate ---------------------------------------------------------------------------

GridDelegate::GridDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const CCellID c = grid_->CellOf(index);
    const CGridCell* cell = grid_->GetCell(c.row, c.col);
    if (!cell)
        return nullptr;
    QWidget* editor = nullptr;
    // Combo cells get a drop-down filled with their options; any other cell gets the filtering
    // line editor.
    if (const auto* combo = dynamic_cast<const CGridCellCombo*>(cell)) {
        auto* box = new QComboBox(parent);
        box->addItems(combo->GetOptions());
        // Choosing an option ends the edit.
        auto* self = const_cast<GridDelegate*>(this);
        // QComboBox emits activated only on a user's choice, so setting the index in setEditorData
        // does not end the edit.
        connect(box, &QComboBox::activated, self, [self, box] {
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        editor = box;
    } else {
        editor = new InPlaceEdit(parent, grid_, c);
    }
    // The grid records the cell being edited and its editor; eventFilter acts only when its object
    // is this editor.
    grid_->editing_ = c;
    grid_->editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Loaded once: a program's change of the cell must not overwrite what the user typed.
    if (editor->property(kEditorLoaded).toBool())
        return;
    editor->setProperty(kEditorLoaded, true);
    const CCellID c = grid_->CellOf(index);
    const QString text = grid_->GetItemText(c.row, c.col);
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findText(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
    const CCellID c = grid_->CellOf(index);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0)
            grid_->TakeEditedText(c.row, c.col, box->currentText());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        grid_->TakeEditedText(c.row, c.col, edit->text());
    }
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    // A refused text keeps the edit open: the keys and the focus change that would end it
    // stop here.
    auto* edit = dynamic_cast<InPlaceEdit*>(object);
    if (edit && edit == grid_->editor_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return, Enter, Tab and Backtab would commit and close the editor. Escape is not
            // checked here, so its key press always reaches the base filter.
            const bool ends = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Returning true swallows the event, so the base filter neither commits nor closes.
            if (ends && !grid_->MayEndUserEdit())
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            QWidget* now = QApplication::focusWidget();
            // Focus moving to the editor itself or to one of its children is always passed on.
            const bool inside = now && (now == edit || edit->isAncestorOf(now));
            if (!inside && !grid_->MayEndUserEdit())
                return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- InPlaceEdit ----------------------------------------------------------------------------

InPlaceEdit::InPlaceEdit(QWidget* parent, CGridCtrl* grid, CCellID cell)
    : QLineEdit(parent), grid_(grid), cell_(cell) {
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::NoContextMenu); // its Paste would bypass the filter
    // A drop would insert text without passing Accepts.
    setAcceptDrops(false);
}

bool InPlaceEdit::Accepts(const QString& text) const {
    // The cell is looked up on each call, so if the cell is gone, all input is refused.
    const CGridCell* cell = grid_->GetCell(cell_.row, cell_.col);
    if (!cell)
        return false;
    // One refused character refuses the whole text. For example, pasting "12a" into a cell that
    // takes only digits inserts nothing.
    for (const QChar ch : text)
        if (!cell->AcceptsChar(ch))
            return false;
    return true;
}

void InPlaceEdit::PasteFiltered() {
    if (isReadOnly())
        return;
    QString text = QApplication::clipboard()->text();
    // Line breaks are dropped because the editor holds one line, so "ab\r\ncd" is checked as
    // "abcd".
    text.remove(u'\r');
    text.remove(u'\n');
    if (!text.isEmpty() && Accepts(text))
        insert(text);
}

void InPlaceEdit::keyPressEvent(QKeyEvent* event) {
    // The paste shortcut goes through the filter instead of QLineEdit's own paste.
    if (event == QKeySequence::Paste) {
        PasteFiltered();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Only printable text typed without Control is checked. Backspace, arrows and Control
    // shortcuts reach the line edit unchanged.
    const bool printable =
        !text.isEmpty() && !(event->modifiers() & Qt::ControlModifier) && text.front().isPrint();
    if (printable && !Accepts(text)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InPlaceEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text committed by an input method is checked as a whole. If it is refused, only the commit
    // string is cleared and the rest of the event still goes on.
    if (!event->commitString().isEmpty() && !Accepts(event->commitString()))
        event->setCommitString(QString());
    QLineEdit::inputMethodEvent(event);
}

// ---- GridCorner -----------------------------------------------------------------------------

GridCorner::GridCorner(CGridCtrl* grid) : QWidget(grid), grid_(grid) {}

void GridCorner::paintEvent(QPaintEvent*) {
    // Without cell (0,0) the corner is drawn as a plain raised section with no text.
    const CGridCell* cell = grid_->GetCell(0, 0);
    QPainter painter(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect();
    // OnlyOneSection has the style draw a standalone section, not one joined to neighbours.
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.state |= QStyle::State_Raised;
    if (cell) {
        opt.text = cell->GetText();
        opt.textAlignment = cell->GetFormat();
        // The cell's colour wins over the grid's fixed background. If neither is valid, the
        // palette is left as it is. Both Button and Window are set, as styles differ in which one
        // fills a header.
        QColor back = cell->GetBackClr().isValid() ? cell->GetBackClr() : grid_->GetFixedBkColour();
        if (back.isValid()) {
            opt.palette.setBrush(QPalette::Button, back);
            opt.palette.setBrush(QPalette::Window, back);
        }
        if (cell->GetTextClr().isValid())
            opt.palette.setColor(QPalette::ButtonText, cell->GetTextClr());
        // The font goes on the painter because the header option carries none.
        if (cell->GetFont())
            painter.setFont(*cell->GetFont());
    }
    style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
}

void ShowTitleTip(const QPoint& globalPos, const QString& tip, QWidget* surface,
                  const QRect& rect) {
    // convertFromPlainText escapes markup, and WhiteSpacePre keeps spaces and line breaks, so the
    // tip reads as the cell holds it.
    QToolTip::showText(globalPos, Qt::convertFromPlainText(tip, Qt::WhiteSpacePre), surface, rect);
}

bool GridCorner::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = grid_->GetTitleTip(0, 0);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            ShowTitleTip(static_cast<QHelpEvent*>(event)->globalPos(), tip, this, rect());
        // The tooltip event is always consumed, so the base class never shows the widget's own
        // toolTip property.
        return true;
    }
    return QWidget::event(event);
}

} // namespace uikit::detail
