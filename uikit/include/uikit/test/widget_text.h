// Finding a window's control by the text it shows, as a user finds it (target
// uikit_testsupport).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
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

} // namespace uikit::test
