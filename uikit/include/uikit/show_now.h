// Showing a window that must be seen before the user-interface thread starts a long piece of
// work without returning to its event loop (a search of the ports, the loading of the
// plug-ins at start).
#pragma once

#include <chrono>

class QWidget;

namespace uikit {

// Shows `window` and does not return before it is on the screen and painted: the events of
// the window system are processed (user input stays queued) until the window is exposed, or
// until `limit` has passed on a window system that never reports it, and the window is then
// painted and flushed. True when the window was exposed and painted.
bool ShowAndPaintNow(QWidget* window,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// Paints what is pending in the program's windows; input stays queued.
void PaintPending();

} // namespace uikit
