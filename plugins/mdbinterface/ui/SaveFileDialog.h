// The plug-in's save-file dialog: chooses a file to write, asking before one is replaced. It
// answers through uikit's file-dialog hook like every file dialog, so tests choose the file.
// Stands in until uikit offers a save-file dialog of its own.
#pragma once

#include <optional>

#include <QString>

#include "uikit/file_dialog.h"

namespace tq3mdb {

// The chosen path (the default extension appended to a name without one), or nothing when
// cancelled. User-interface thread only.
std::optional<QString> GetSaveFileName(const uikit::FileDialogRequest& request);

} // namespace tq3mdb
