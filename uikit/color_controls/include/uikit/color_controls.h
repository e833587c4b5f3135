// Edit and static controls whose text and background colours the program sets (target
// uikit_color_controls, which needs only uikit). A page colours a value by calling SetTextColor
// or SetBkColor; the control repaints at once, its whole face in the background colour.
#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>

namespace uikit {

// The colours of a new control: black text on the system's button face.
QColor DefaultColorBackground();
inline QColor DefaultColorText() {
    return QColor(0, 0, 0);
}

// A line edit that only shows what the program puts in it: read-only, on the button face as
// the framework's read-only edits (and as a colour edit starts), and passed over by the focus.
void SetDisplayOnly(QLineEdit* edit);

class CColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* parent = nullptr);

    void SetTextColor(const QColor& color);
    void SetBkColor(const QColor& color);
    // Read-only keeps the program's colours: the background is re-applied before the state
    // changes, so the style's read-only look never replaces it.
    void SetReadOnly(bool readOnly);

    QColor TextColor() const { return text_; }
    QColor BkColor() const { return background_; }

private:
    void ApplyColors();

    QColor background_;
    QColor text_;
};

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    explicit CColorStatic(const QString& text, QWidget* parent = nullptr);

    void SetTextColor(const QColor& color);
    void SetBkColor(const QColor& color);

    QColor TextColor() const { return text_; }
    QColor BkColor() const { return background_; }

private:
    void ApplyColors();

    QColor background_;
    QColor text_;
};

} // namespace uikit
