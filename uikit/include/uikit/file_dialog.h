// File choosers: one function for every open-file and every save-file dialog the system shows,
// with one hook that tests set to pick the file (or cancel) without the real dialog.
// User-interface thread only.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace uikit {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    QWidget* owner = nullptr;
    QString title;
    // In the form "Description (*.a)|*.a|Other (*.*)|*.*||".
    QString filter;
    // Appended (with its dot) to a typed name that has no extension; empty: none.
    QString defaultExtension;
    // The folder the dialog starts in; empty: the folder a dialog for the same kind of file
    // (same filter, to open or to save) was last answered in during this run, once the file
    // chosen there was read or written, else the user's documents folder (XDG).
    // The hook sees the folder chosen so.
    QString initialFolder;
    // Save dialogs: the name offered at first (empty: none), and whether choosing an existing
    // file asks before it is replaced.
    QString defaultName;
    bool confirmOverwrite = true;
    // Open dialogs: a chosen file larger than this many bytes (0: no bound) is refused with a
    // message that names its bound, and the dialog answers nothing.
    std::uint64_t maxBytes = 0;
    // Set by the function that shows the dialog, so that a hook knows which one it answers.
    FileDialogKind kind = FileDialogKind::Open;
};

// Answers in place of the user: the chosen path, or nothing for Cancel.
using FileDialogHook = std::function<std::optional<QString>(const FileDialogRequest&)>;

// Installs `hook` for every later file dialog (an empty hook shows real dialogs again) and
// returns the hook it replaces.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The filter in Qt's form: "Description (*.a);;Other (*)". "*.*" matches every file.
QString QtFileFilter(const QString& filter);

// Lets the user choose an existing file; nothing when cancelled. Without a hook a modal
// QFileDialog over `owner` (the read-only option is never offered), which lists folders
// without reading their files.
std::optional<QString> GetOpenFileName(const FileDialogRequest& request);

// Lets the user choose a file to write (its folder must exist); nothing when cancelled. Without
// a hook a modal QFileDialog over `owner` offering `defaultName`, which asks before replacing an
// existing file when `confirmOverwrite` is set.
std::optional<QString> GetSaveFileName(const FileDialogRequest& request);

} // namespace uikit
