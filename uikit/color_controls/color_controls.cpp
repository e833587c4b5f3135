/*
 * Gives a line edit and a label text and background colours set by the program. Each control keeps
 * both colours in members. Every setter stores one colour and re-applies both through PaintWith,
 * which writes them into all three palette groups, turns on background filling and repaints at
 * once. SetDisplayOnly works on a plain QLineEdit: it makes it read-only and unfocusable, and sets
 * its Base to the Button colour.
 */
#include "uikit/color_controls.h"

#include <QApplication>
#include <QPalette>

namespace uikit {

// Read from the application palette on each call, so a control takes the Button colour current
// when it is constructed.
QColor DefaultColorBackground() {
    return QApplication::palette().color(QPalette::Button);
}

namespace {

// Every colour group gets the same colours, so focus, read-only and disabled states show what
// the program set.
void PaintWith(QWidget* widget, QPalette::ColorRole backRole, QPalette::ColorRole textRole,
               const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, backRole, background);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, textRole, text);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->repaint(); // at once, as a colour change marks a value the user is watching
}

} // namespace

void SetDisplayOnly(QLineEdit* edit) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit->palette();
    // Only Active and Inactive are set; the Disabled group keeps the style's own colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
    }
    edit->setPalette(palette);
}

CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent), background_(DefaultColorBackground()), text_(DefaultColorText()) {
    ApplyColors();
}

void CColorEdit::SetTextColor(const QColor& color) {
    text_ = color;
    ApplyColors();
}

void CColorEdit::SetBkColor(const QColor& color) {
    background_ = color;
    ApplyColors();
}

void CColorEdit::SetReadOnly(bool readOnly) {
    if (readOnly) {
        // Re-applies the stored colours before the state changes; making the edit writable again
        // only calls setReadOnly.
        SetBkColor(background_);
    }
    setReadOnly(readOnly);
}

void CColorEdit::ApplyColors() {
    PaintWith(this, QPalette::Base, QPalette::Text, background_, text_);
}

CColorStatic::CColorStatic(QWidget* parent) : CColorStatic(QString(), parent) {}

CColorStatic::CColorStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent), background_(DefaultColorBackground()), text_(DefaultColorText()) {
    ApplyColors();
}

void CColorStatic::SetTextColor(const QColor& color) {
    text_ = color;
    ApplyColors();
}

void CColorStatic::SetBkColor(const QColor& color) {
    background_ = color;
    ApplyColors();
}

// A label paints with Window and WindowText, where an edit uses Base and Text.
void CColorStatic::ApplyColors() {
    PaintWith(this, QPalette::Window, QPalette::WindowText, background_, text_);
}

} // namespace uikit
