// The one way the system asks for a file to open or to write, interceptable by tests.
#include "uikit/file_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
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

namespace {

std::optional<QString> RunFileDialog(const FileDialogRequest& asked, FileDialogKind kind) {
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "uikit file dialogs", "file dialogs are shown on the user-interface thread only");
    FileDialogRequest request = asked;
    request.kind = kind;
    if (const FileDialogHook& hook = Hook()) {
        return hook(request);
    }
    QFileDialog dialog(request.owner, request.title, request.initialFolder);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.defaultName.isEmpty()) {
            dialog.selectFile(request.defaultName);
        }
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setNameFilter(QtFileFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> GetOpenFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, FileDialogKind::Open);
}

std::optional<QString> GetSaveFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, FileDialogKind::Save);
}

} // namespace uikit
