/*
 * Saves a PNG of a widget into the folder named by PANTEGRA_SCREENSHOTS and returns its path, or
 * an empty string when the variable is unset, the widget is null, or the folder or file can't be
 * made.
 */
#include "uikit/test/screenshot.h"

#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace uikit::test {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QByteArray dir = qgetenv("PANTEGRA_SCREENSHOTS");
    if (!widget || dir.isEmpty())
        return {};
    // Keeps only letters, digits, '-', '_' and '.', so "a/b c" becomes "abc" and the file stays
    // inside the folder.
    QString safe;
    for (const QChar ch : name)
        if (ch.isLetterOrNumber() || ch == u'-' || ch == u'_' || ch == u'.')
            safe += ch;
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(QStringLiteral("screenshot"));
    const QString folder = QString::fromLocal8Bit(dir);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(safe + QStringLiteral(".png"));
    widget->ensurePolished();
    if (QLayout* l = widget->layout())
        l->activate();
    const QPixmap pixmap = widget->grab();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves no partial PNG.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !pixmap.save(&file, "PNG") || !file.commit())
        return {};
    return path;
}

} // namespace uikit::test
