// Finding a window's control by the text it shows, as a user finds it (target
// uikit_testsupport).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace uikit::test {

// The first child of `window` of type W whose text is `text`, or null.
template <class W> W* WidgetWithText(QWidget* window, const QString& text) {
    for (W* widget : window->findChildren<W*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

inline QLabel* LabelWithText(QWidget* window, const QString& text) {
    return WidgetWithText<QLabel>(window, text);
}

inline QPushButton* ButtonWithText(QWidget* window, const QString& text) {
    return WidgetWithText<QPushButton>(window, text);
}

// What a reader sees of `text` shown in `format` by a label or a tooltip: a text taken as rich
// text shows without its markup.
inline QString ShownText(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString ShownText(const QLabel* label) {
    return ShownText(label->text(), label->textFormat());
}

} // namespace uikit::test
