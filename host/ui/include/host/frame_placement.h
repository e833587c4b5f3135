// Where the main frame goes when it leaves the maximised state: a window manager returns it to
// the geometry it had before, and a geometry taken before the manager's border was known puts
// the title bar above the screen.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

namespace pantegra {

// The client rectangle for a frame whose client is `client` and whose window manager adds
// `frameMargins` (title bar and border) around it, such that the whole frame lies inside one of
// `workAreas` (the screens less their panels, the primary screen's first). A frame already
// inside one stays where it is. Otherwise it goes to the work area that holds most of its title
// bar, else most of the frame, else the first; it is made no larger than that area and moved
// into it.
QRect PlaceFrameInWorkArea(const QRect& client, const QMargins& frameMargins,
                           const QList<QRect>& workAreas);

} // namespace pantegra
