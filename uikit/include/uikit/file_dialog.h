// File choosers: one function for every open-file and save-file dialog the system shows, with
// a hook that tests set to pick the file (or cancel) without the real dialog. User-interface
// thread only.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace uikit {

struct FileDialogRequest {
    QWidget* owner = nullptr;
    QString title;
    // In the form "Description (*.a)|*.a|Other (*.*)|*.*||".
    QString filter;
    // Appended (with its dot) to a typed name that has no extension; empty: none.
    QString defaultExtension;
    // Save dialogs: the name offered at first, and whether replacing an existing file is
    // confirmed first.
    QString defaultFileName;
    bool confirmOverwrite = true;
    // Set by GetSaveFileName, so that a hook knows which dialog it answers.
    bool save = false;
};

// Answers in place of the user: the chosen path, or nothing for Cancel.
using FileDialogHook = std::function<std::optional<QString>(const FileDialogRequest&)>;

// Installs `hook` for every later file dialog (an empty hook shows real dialogs again) and
// returns the hook it replaces.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The filter in Qt's form: "Description (*.a);;Other (*)". "*.*" matches every file.
QString QtFileFilter(const QString& filter);

// Lets the user choose an existing file; nothing when cancelled. Without a hook a modal
// QFileDialog over `owner` (the read-only option is never offered).
std::optional<QString> GetOpenFileName(const FileDialogRequest& request);

// Lets the user choose a file to write; nothing when cancelled. A name without an extension
// gets the default one. When the file exists and `confirmOverwrite` is set, "<name> already
// exists. Do you want to replace it?" is asked through the message-box function; No chooses
// again (with a hook: cancels). Without a hook a modal QFileDialog over `owner`.
std::optional<QString> GetSaveFileName(const FileDialogRequest& request);

} // namespace uikit
