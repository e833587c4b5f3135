// The ways a user or the host closes a window of the MDI area, for the window tests that go
// through each of them (target uikit_testsupport).
#pragma once

#include <QAbstractButton>
#include <QMdiSubWindow>

#include "uikit/mdi_child.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace uikit::test {

// Cancel (the window's button of id IDCANCEL), the sub-window's close box, and the host's
// "Close Window(s)" and exit (RequestClose).
enum class CloseRoute { Cancel, CloseBox, HostClose };
inline constexpr CloseRoute kCloseRoutes[] = {CloseRoute::Cancel, CloseRoute::CloseBox,
                                              CloseRoute::HostClose};

inline const char* CloseRouteName(CloseRoute route) {
    switch (route) {
    case CloseRoute::Cancel:
        return "Cancel";
    case CloseRoute::CloseBox:
        return "close box";
    case CloseRoute::HostClose:
        return "host's close";
    }
    return "";
}

// Asks `window` to close by `route`, as the user or the host does.
inline void CloseBy(CMdiChild& window, CloseRoute route) {
    switch (route) {
    case CloseRoute::Cancel:
        if (auto* cancel = qobject_cast<QAbstractButton*>(FindControl(&window, IDCANCEL))) {
            cancel->click();
        }
        return;
    case CloseRoute::CloseBox:
        window.SubWindow()->close();
        return;
    case CloseRoute::HostClose:
        window.RequestClose();
        return;
    }
}

} // namespace uikit::test
