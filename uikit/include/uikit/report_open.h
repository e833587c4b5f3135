// Showing a report the program has written in the user's browser. The opener runs and is
// watched on a thread of its own until it ends, so the user-interface thread never waits for
// it; when no browser takes the report (xdg-open finds none, however long it takes to try them
// all, or the browser fails) the window is told that the report was written, where, and that it
// could not be opened.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace uikit {

// Opens `path` with `opener`. On failure a message box over `owner` (when it still exists)
// shows `failureText` with %1 the report's path and %2 the reason; an empty text gives
// the framework's "The report was written, but it could not be opened:\n%1\n\n%2" in the
// framework's language.
void OpenWrittenReport(QWidget* owner, const QString& path, QString failureText = {},
                       const std::string& opener = "xdg-open");

} // namespace uikit
