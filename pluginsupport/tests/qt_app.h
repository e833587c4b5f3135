// The one QApplication of a widget test program, made on first use.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdlib>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "pluginsupport_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Saves the widget as <file>.png into $PANTEGRA_SCREENSHOTS (nothing when it is not set).
inline bool SaveScreenshot(QWidget& widget, const QString& file) {
    const char* dir = std::getenv("PANTEGRA_SCREENSHOTS");
    if (dir == nullptr || *dir == '\0') {
        return true;
    }
    QDir().mkpath(QString::fromLocal8Bit(dir));
    return widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(file + ".png"));
}
