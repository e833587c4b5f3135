/*
 * Turns the values a window shows into a flat list of strings, and asks the user yes-no questions
 * about edits not yet written to a device. CaptureControlState walks every descendant widget and
 * adds the value of each kind it knows. As a result, two captures of one window differ when a
 * shown value of those kinds differs. Open in-place editors of item views are sorted out first,
 * because their text may not be in the model yet. The two Ask functions build warning texts from
 * SupportTexts with the serials of both units, and return true only for Yes.
 */
#include "pluginsupport_ui/UnwrittenEdits.h"

#include <optional>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "pluginsupport_ui/SupportTexts.h"
#include "uikit/message_box.h"

namespace pluginsupport {
namespace {

// A header with the model's size comes first, so a view that gains or loses rows changes the
// capture even if its cells' texts would join the same. Each cell then adds its display text and
// its check state as two entries, so a 2x3 model adds the header plus 12 entries. A view without a
// model adds nothing.
void CaptureItemView(const QAbstractItemView* view, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) {
        return;
    }
    out << QStringLiteral("view %1x%2").arg(model->rowCount()).arg(model->columnCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            out << model->data(index, Qt::DisplayRole).toString()
                << model->data(index, Qt::CheckStateRole).toString();
        }
    }
}

// The item view in whose viewport `child` lies (below `root`), as an in-place editor or a part
// of one, or null; `editor`: the editor, the widget right under the viewport.
const QAbstractItemView* EditorView(const QWidget* child, const QWidget* root,
                                    const QWidget*& editor) {
    // Walks up from child and stops at root. w is the editor when its parent is the viewport of an
    // item view, that is, of the viewport's own parent. editor is set only when a match is found.
    for (const QWidget* w = child; w != nullptr && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const auto* view =
            qobject_cast<const QAbstractItemView*>(parent ? parent->parentWidget() : nullptr);
        if (view != nullptr && view->viewport() == parent) {
            editor = w;
            return view;
        }
    }
    return nullptr;
}

// What an open in-place editor holds beyond its cell, or nothing. A closed editor lingers,
// hidden, until the event loop frees it: what it took is in its cell, which the view's capture
// holds. An open one shows an edit only while its text differs from its cell's.
std::optional<QString> EditorEdit(const QAbstractItemView& view, const QWidget& editor,
                                  const QWidget& child) {
    if (editor.isHidden()) {
        return std::nullopt;
    }
    QString text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(&child)) {
        text = edit->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&child)) {
        text = combo->currentText();
    } else {
        return std::nullopt; // the editor's parts that show no value of their own
    }
    // The editor's geometry is in viewport coordinates, which is what indexAt takes, so its centre
    // picks the cell it covers. Without a model, the text always counts as an edit.
    const QModelIndex cell = view.indexAt(editor.geometry().center());
    if (view.model() != nullptr && text == view.model()->data(cell, Qt::DisplayRole).toString()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QStringList CaptureControlState(const QWidget* widget) {
    QStringList out;
    // findChildren returns every descendant, not just direct children. Widgets inside an item
    // view's viewport go to the first branch only. An editor's line edit is therefore never also
    // captured as a plain line edit, and a closed or unchanged editor adds nothing.
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        const QWidget* editor = nullptr;
        if (const QAbstractItemView* view = EditorView(child, widget, editor)) {
            if (const std::optional<QString> edit = EditorEdit(*view, *editor, *child)) {
                out << *edit;
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            out << edit->text();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(child)) {
            out << text->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(child)) {
            out << rich->toPlainText();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
            // Both the index and the text are added, so text typed into an editable combo changes
            // the capture even when the index stays the same.
            out << QString::number(combo->currentIndex()) << combo->currentText();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            // Only checkable buttons hold a value: a checked one adds "1" and an unchecked one
            // "0".
            if (button->isCheckable()) {
                out << QString::number(button->isChecked());
            }
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(child)) {
            out << spin->text();
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(child)) {
            CaptureItemView(view, out);
        }
    }
    return out;
}

namespace {

bool AskYesNo(QWidget* window, const QString& text) {
    // The message box is owned by the top-level window of the given widget, or by no window when
    // it is null.
    QWidget* owner = window != nullptr ? window->window() : nullptr;
    return uikit::MessageBox(owner, text, uikit::MsgButtons::YesNo, uikit::MsgIcon::Warning) ==
           uikit::IDYES;
}

} // namespace

// DeviceBack puts the "answers again" line before the usual question. OtherUnit replaces the text
// with the other-unit notice and its own question; the notice is filled with the serial on the
// line as %1 and the window's serial as %2. Any other reason asks the usual question alone.
bool AskReadOverEdits(QWidget* window, ReadOverEdits why, const UnitsNamed& units) {
    QString text = SupportString(SupportText::ReadOverEditsQuestion);
    if (why == ReadOverEdits::DeviceBack) {
        text = SupportString(SupportText::DeviceAnswersAgain) + QStringLiteral("\n\n") + text;
    } else if (why == ReadOverEdits::OtherUnit) {
        text = SupportString(SupportText::OtherUnitAnswers).arg(units.unitOnLine, units.pagesUnit) +
               QStringLiteral("\n\n") + SupportString(SupportText::ReadOtherUnitQuestion);
    }
    return AskYesNo(window, text);
}

// Here the window's serial is %1 and the serial on the line is %2, which is the order the text
// names them in.
bool AskWriteToOtherUnit(QWidget* window, const UnitsNamed& units) {
    return AskYesNo(window, SupportString(SupportText::AskWriteToOtherUnit)
                                .arg(units.pagesUnit, units.unitOnLine));
}

} // namespace pluginsupport
