// Icons and type names for the program's folder listings (its file dialogs and folder trees).
// User-interface classes; the listing thread of a QFileSystemModel calls them too.
#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace uikit {

// Icons and type names from an entry's name and kind alone. Qt's own provider reads the first
// bytes of a file whose name says nothing, on the thread that lists the folder and, for a typed
// path, on the user-interface thread: a file whose read never returns (a kernel log under
// /proc) would hold the window for good, and closing a listing waits for its thread. Give one
// to every QFileDialog and QFileSystemModel; it must outlive them.
class CNameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType ByName(const QFileInfo& info) const;

    QMimeDatabase mimes_;
};

} // namespace uikit
