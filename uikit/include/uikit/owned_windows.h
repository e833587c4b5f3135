// A page greys its controls when its device is lost, but a dialog or message box opened over it
// is not one of its controls: greyed, it could not be answered and would block the user until
// the program ends. These two functions keep the windows a widget opens answerable.
#pragma once

class QWidget;

namespace uikit {

// Enables or disables every control inside `container` (not `container` itself), leaving the
// windows opened over it (dialogs, message boxes) and their contents as they are.
void EnableControlsIn(QWidget* container, bool enable);

// `window` (a modal dialog or message box) stays enabled whatever its parent's state, now and
// later: a parent greyed or greying does not grey it. The controls inside it are its own code's
// to grey. Once per window; again does nothing.
void KeepAnswerable(QWidget* window);

} // namespace uikit
