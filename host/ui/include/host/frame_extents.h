// The border and title bar a window manager draws around a top-level window, as it stands now.
#pragma once

#include <QMargins>
#include <QtGlobal>

class QWindow;

namespace pantegra {

// Under X11 the window manager's _NET_FRAME_EXTENTS of the window, read from the display: the
// toolkit's own copy follows the property only later, so just after a change of state it
// still holds the border of the state before. Elsewhere, or without the property, the
// toolkit's frame margins. In logical pixels, as the window's geometry.
QMargins CurrentFrameExtents(const QWindow& window);

// `device` (a border in device pixels) in logical pixels at `scale` device pixels each; a
// part of a logical pixel counts whole. Unchanged when `scale` is not above 0.
QMargins ExtentsInLogicalPixels(const QMargins& device, qreal scale);

} // namespace pantegra
