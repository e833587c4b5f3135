/*
 * Loads the program's pictures from kArtworkFolder: the splash image converted to 24-bit RGB, a
 * program icon built from one file per size, and toolbar icons found by picture. Names are
 * appended straight to the folder, so it must end with a separator.
 */
#include "host/artwork.h"

#include <QPixmap>

namespace pantegra {
namespace {

QString ArtworkPath(const QString& name) {
    return QLatin1String(kArtworkFolder) + name;
}

} // namespace

QImage SplashPicture() {
    return QImage(ArtworkPath(QLatin1String(kSplashFile))).convertToFormat(QImage::Format_RGB888);
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        icon.addPixmap(QPixmap(ArtworkPath(ProgramIconFile(size))));
    }
    return icon;
}

// The first table entry for the picture wins; a picture missing from kToolbarFiles gives a null
// icon.
QIcon ToolbarIcon(ToolbarPicture picture) {
    for (const auto& [which, name] : kToolbarFiles) {
        if (which == picture) {
            return QIcon(QPixmap(ArtworkPath(QLatin1String(name))));
        }
    }
    return QIcon();
}

} // namespace pantegra
