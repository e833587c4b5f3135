// The one way the system asks for a file to open or to write, interceptable by tests.
#include "uikit/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include "platform/regular_file.h"
#include "platform/whole_file.h"
#include "uikit/framework_texts.h"
#include "uikit/message_box.h"
#include "uikit/modal_runs.h"
#include "uikit/owned_windows.h"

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

// The folder the dialogs for each kind of file (their filter) were last answered in; used on
// the user-interface thread only. Saving a file and opening it again are one kind: a file
// saved into a folder is looked for there.
QHash<QString, QString>& LastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

QString DialogKey(const FileDialogRequest& r) {
    return r.filter;
}

// Where a dialog starts that was given no folder: where it was last answered, else the user's
// documents folder, else the home folder; never the working folder.
QString StartFolder(const FileDialogRequest& r) {
    if (const auto last = LastFolders().constFind(DialogKey(r));
        last != LastFolders().constEnd() && QFileInfo(*last).isDir()) {
        return *last;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

// False (after saying so) when an open dialog's file is larger than its bound.
bool WithinBound(const FileDialogRequest& r, const QString& path) {
    if (r.kind != FileDialogKind::Open || r.maxBytes == 0) {
        return true;
    }
    const QFileInfo info(path);
    if (!info.isFile() || static_cast<std::uint64_t>(info.size()) <= r.maxBytes) {
        return true; // a file that cannot be had is the loader's to report
    }
    MessageBox(r.owner,
               FrameworkString(FrameworkText::FileBeyondBound)
                   .arg(QDir::toNativeSeparators(path),
                        QString::fromStdString(platform::SizeBoundText(r.maxBytes))),
               MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

// False (after saying so) when an open dialog's answer is no regular file: a FIFO would hold
// the loader, and the loaders refuse devices and folders (platform/regular_file.h). A link the
// user chose is followed, as the loaders of chosen files follow it: what it points at counts.
bool RegularFile(const FileDialogRequest& r, const QString& path) {
    if (r.kind != FileDialogKind::Open ||
        platform::RegularFileRefusal(QFile::encodeName(path).toStdString(),
                                     platform::LinkRule::Follow) == platform::FileRefusal::None) {
        return true;
    }
    MessageBox(r.owner,
               FrameworkString(FrameworkText::NotRegularFile).arg(QDir::toNativeSeparators(path)),
               MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

std::optional<QString> AskUser(const FileDialogRequest& request);

std::optional<QString> RunFileDialog(const FileDialogRequest& asked, FileDialogKind kind) {
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "uikit file dialogs", "file dialogs are shown on the user-interface thread only");
    FileDialogRequest request = asked;
    request.kind = kind;
    if (request.initialFolder.isEmpty()) {
        request.initialFolder = StartFolder(request);
    }
    std::optional<QString> chosen = AskUser(request);
    if (chosen) {
        LastFolders().insert(DialogKey(request), QFileInfo(*chosen).absolutePath());
        if (!RegularFile(request, *chosen) || !WithinBound(request, *chosen)) {
            return std::nullopt;
        }
    }
    return chosen;
}

std::optional<QString> AskUser(const FileDialogRequest& request) {
    const CModalRun run;
    if (const FileDialogHook& hook = Hook()) {
        return hook(request);
    }
    const FileDialogKind kind = request.kind;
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
    KeepAnswerable(&dialog);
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
