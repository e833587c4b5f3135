// The one way the system asks for a file to open or to write, interceptable by tests.
#include "uikit/file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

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
#include "uikit/file_icons.h"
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

// What a chosen file is on disk, enough to tell whether it was written since.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The stamp of the regular file at `path`; nothing when there is none.
std::optional<FileStamp> StampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// A dialog's answer whose file the caller is still to read or write, and what was at its path
// when it was chosen.
struct PendingAnswer {
    QString path;
    FileDialogKind kind = FileDialogKind::Open;
    std::optional<FileStamp> chosen;
};

// The folder the dialogs for each kind of file (their filter) were last answered in, once the
// file chosen there was read or written, and the answer that is still to show that; used on
// the user-interface thread only. Saving a file and opening it again are one kind: a file
// saved into a folder is looked for there.
QHash<QString, QString>& LastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

QHash<QString, PendingAnswer>& PendingAnswers() {
    static QHash<QString, PendingAnswer> answers;
    return answers;
}

QString DialogKey(const FileDialogRequest& r) {
    return r.filter;
}

// The file of an answer was read (an opened file that is there to read) or written (a saved
// file that is there now and is not what was there when it was chosen). A save that failed, or
// that never came, leaves nothing to show.
bool FileWasUsed(const PendingAnswer& answer) {
    const std::optional<FileStamp> now = StampOf(answer.path);
    if (!now) {
        return false;
    }
    if (answer.kind == FileDialogKind::Open) {
        return ::access(QFile::encodeName(answer.path).constData(), R_OK) == 0;
    }
    return !answer.chosen || !(*now == *answer.chosen);
}

// Moves the remembered folder of the dialog's kind of file to its last answer's folder when
// that answer's file was read or written since.
void SettleLastAnswer(const QString& key) {
    const auto pending = PendingAnswers().constFind(key);
    if (pending == PendingAnswers().constEnd()) {
        return;
    }
    if (FileWasUsed(*pending)) {
        LastFolders().insert(key, QFileInfo(pending->path).absolutePath());
    }
    PendingAnswers().erase(pending);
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
    SettleLastAnswer(DialogKey(request));
    if (request.initialFolder.isEmpty()) {
        request.initialFolder = StartFolder(request);
    }
    std::optional<QString> chosen = AskUser(request);
    if (chosen) {
        if (!RegularFile(request, *chosen) || !WithinBound(request, *chosen)) {
            return std::nullopt;
        }
        PendingAnswers().insert(DialogKey(request), {*chosen, kind, StampOf(*chosen)});
    }
    return chosen;
}

std::optional<QString> AskUser(const FileDialogRequest& request) {
    const CModalRun run;
    if (const FileDialogHook& hook = Hook()) {
        return hook(request);
    }
    const FileDialogKind kind = request.kind;
    CNameOnlyIconProvider icons; // outlives the dialog and its listing thread
    // The dialog lists the folder it is built on at once, with Qt's own provider: it is built on
    // the root folder, and goes to its folder only once it has ours.
    QFileDialog dialog(request.owner, request.title, QDir::rootPath());
    dialog.setIconProvider(&icons);
    dialog.setDirectory(request.initialFolder);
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
