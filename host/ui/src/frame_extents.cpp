/*
 * Finds the border the window manager draws around a window, in Qt's logical pixels. Under X11 it
 * reads the window's _NET_FRAME_EXTENTS property and scales it by the device pixel ratio. Without
 * X11, without the atom or property, or when the value is not four 32-bit cardinals, it falls back
 * to QWindow::frameMargins().
 */
#include "host/frame_extents.h"

#include <cmath>

#include <QGuiApplication>
#include <QWindow>

#if PANTEGRA_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace pantegra {

QMargins ExtentsInLogicalPixels(const QMargins& device, qreal scale) {
    // !(scale > 0) also catches NaN; such a scale leaves the margins in device pixels.
    if (!(scale > 0)) {
        return device;
    }
    const auto logical = [scale](int pixels) {
        // Rounds up so a partial logical pixel still counts as border; e.g. 5 device pixels at
        // scale 2 give ceil(2.5) = 3.
        return static_cast<int>(std::ceil(pixels / scale));
    };
    return QMargins(logical(device.left()), logical(device.top()), logical(device.right()),
                    logical(device.bottom()));
}

QMargins CurrentFrameExtents(const QWindow& window) {
#if PANTEGRA_HAVE_X11
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display != nullptr) {
        // With only_if_exists True the atom is not created; None means nothing has interned it,
        // and the fallback applies.
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (extents != None &&
            XGetWindowProperty(display, static_cast<::Window>(window.winId()), extents, 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success) {
            QMargins margins;
            // Only the full four 32-bit cardinals are used; any other shape is discarded.
            const bool whole = type == XA_CARDINAL && format == 32 && count == 4;
            if (whole) {
                // Format 32 arrives as longs: left, right, top, bottom.
                const auto* v = reinterpret_cast<const long*>(data);
                margins = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]),
                                   static_cast<int>(v[1]), static_cast<int>(v[3]));
            }
            // The buffer is freed even when its shape was refused, before either return.
            if (data != nullptr) {
                XFree(data);
            }
            if (whole) {
                // The property is the window manager's, in the display's pixels.
                return ExtentsInLogicalPixels(margins, window.devicePixelRatio());
            }
        }
    }
#endif
    return window.frameMargins();
}

} // namespace pantegra
