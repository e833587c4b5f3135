// The one way the system asks for a file to open or to save, interceptable by tests.
#include "uikit/file_dialog.h"

#include "uikit/message_box.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace uikit {

namespace {

// The module's hook; set and used on the user-interface thread only.
FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

// "*.a;*.b" as Qt lists patterns; "*.*" means every file, with or without a dot.
QString QtPatterns(const QString& patterns) {
    QStringList out;
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        out << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break; // the "||" that ends the list
        }
        // Qt reads the patterns from the parentheses, so the description's own list is
        // replaced by the entry's patterns.
        QString description = parts[i];
        const qsizetype paren = description.indexOf(QLatin1Char('('));
        if (paren >= 0) {
            description.truncate(paren);
        }
        entries << description.trimmed() + QStringLiteral(" (") + QtPatterns(parts[i + 1]) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

std::optional<QString> GetOpenFileName(const FileDialogRequest& request) {
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "uikit::GetOpenFileName",
               "file dialogs are shown on the user-interface thread only");
    if (const FileDialogHook& hook = Hook()) {
        return hook(request);
    }
    QFileDialog dialog(request.owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFileFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

std::optional<QString> GetSaveFileName(const FileDialogRequest& request) {
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "uikit::GetSaveFileName",
               "file dialogs are shown on the user-interface thread only");
    FileDialogRequest asked = request;
    asked.save = true;
    for (;;) {
        std::optional<QString> path;
        const FileDialogHook& hook = Hook();
        if (hook) {
            path = hook(asked);
        } else {
            QFileDialog dialog(request.owner, request.title);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The confirmation goes through the system's message box, below.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            dialog.setNameFilter(QtFileFilter(request.filter));
            dialog.setDefaultSuffix(request.defaultExtension);
            if (!request.defaultFileName.isEmpty()) {
                dialog.selectFile(request.defaultFileName);
            }
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
                path = dialog.selectedFiles().front();
            }
        }
        if (!path || path->isEmpty()) {
            return std::nullopt;
        }
        QFileInfo info(*path);
        if (info.suffix().isEmpty() && !request.defaultExtension.isEmpty()) {
            *path += QLatin1Char('.') + request.defaultExtension;
            info.setFile(*path);
        }
        if (!request.confirmOverwrite || !info.exists()) {
            return path;
        }
        const QString text =
            info.fileName() + QStringLiteral(" already exists.\nDo you want to replace it?");
        if (MessageBox(request.owner, text, MsgButtons::YesNo, MsgIcon::Warning, request.title) ==
            IDYES) {
            return path;
        }
        if (hook) {
            return std::nullopt;
        }
    }
}

} // namespace uikit
