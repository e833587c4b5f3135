/*
 * Gives the file dialog its icons and type names from each file's name alone. Roots get the drive
 * icon and folders the folder icon. Files get the theme icon of the MIME type their extension
 * matches, or the plain file icon when the theme has none.
 */
#include "uikit/file_icons.h"

#include <QFileInfo>
#include <QIcon>

namespace uikit {

QIcon CNameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) {
        return icon(Drive);
    }
    if (info.isDir()) {
        return icon(Folder);
    }
    const QIcon named = QIcon::fromTheme(ByName(info).iconName());
    return named.isNull() ? icon(File) : named;
}

QString CNameOnlyIconProvider::type(const QFileInfo& info) const {
    if (!info.isFile()) {
        return QFileIconProvider::type(info); // folders, drives, links: nothing is read
    }
    const QMimeType mime = ByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

QMimeType CNameOnlyIconProvider::ByName(const QFileInfo& info) const {
    // MatchExtension looks at the name only and never opens the file.
    return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace uikit
