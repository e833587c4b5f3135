/*
 * Reads and writes the text a control shows by trying a fixed list of Qt control classes in turn.
 * A widget of none of them falls back to its window title, and a null control reads as empty text
 * and ignores writes.
 */
#include "control_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace uikit::detail {

QString GetControlText(const QWidget* control) {
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(control))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(control))
        return t->toPlainText();
    if (auto* s = qobject_cast<const QSpinBox*>(control))
        return s->cleanText();
    return control ? control->windowTitle() : QString();
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // A non-editable combo can only select an item: text matching none makes findText return
        // -1, which clears the selection.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text));
    } else if (auto* l = qobject_cast<QLabel*>(control)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(control)) {
        t->setPlainText(text);
    } else if (auto* s = qobject_cast<QSpinBox*>(control)) {
        bool ok = false;
        // Unparsable text leaves the spin box unchanged; setValue clamps a parsed value to the
        // box's range, so "500" in a 0 to 100 box becomes 100.
        const int v = text.trimmed().toInt(&ok);
        if (ok)
            s->setValue(v);
    } else if (control) {
        control->setWindowTitle(text);
    }
}

} // namespace uikit::detail
