/*
 * Reads the Caps, Num and Scroll Lock states. Under X11 it asks XKB for the named indicators on
 * Qt's display. When that is unavailable, ReadDisplayLockKeys returns nullopt and
 * ReadKeyboardIndicators falls back to platform::ReadLockKeys; the cases are a build without X11,
 * no QGuiApplication, no display, or no XKB extension.
 */
#include "host/keyboard_indicators.h"

#include <QGuiApplication>

#if PANTEGRA_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace pantegra {

#if PANTEGRA_HAVE_X11
namespace {

// Whether the indicator of that name is lit; false when the display has no such indicator.
bool IndicatorOn(Display* display, const char* name) {
    // With only_if_exists True no atom is created; a name never interned means no such indicator.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) {
        return false;
    }
    Bool on = False;
    // The null arguments skip the index, map and real-indicator results; only the lit state is
    // read.
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) {
        return false;
    }
    return on != False;
}

} // namespace
#endif

std::optional<platform::LockKeys> ReadDisplayLockKeys() {
#if PANTEGRA_HAVE_X11
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return std::nullopt;
    }
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return std::nullopt;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    // The library's XKB version goes in, and the query fails when the server's cannot serve it.
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
        return std::nullopt;
    }
    platform::LockKeys keys;
    // An indicator missing on the display or failing to answer reads as off.
    keys.capsLock = IndicatorOn(display, "Caps Lock");
    keys.numLock = IndicatorOn(display, "Num Lock");
    keys.scrollLock = IndicatorOn(display, "Scroll Lock");
    return keys;
#else
    return std::nullopt;
#endif
}

platform::LockKeys ReadKeyboardIndicators() {
    // An answer from the display, even all off, is used as is; the platform's reading serves only
    // when there is none.
    if (const auto keys = ReadDisplayLockKeys()) {
        return *keys;
    }
    return platform::ReadLockKeys();
}

} // namespace pantegra
