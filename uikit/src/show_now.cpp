#include "uikit/show_now.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace uikit {

bool ShowAndPaintNow(QWidget* window, std::chrono::milliseconds limit) {
    window->show();
    // A window system maps a new window and reports it exposed a little later; what is painted
    // before that is lost.
    const QDeadlineTimer deadline(limit);
    auto exposed = [window] {
        const QWindow* handle = window->windowHandle();
        return handle != nullptr && handle->isExposed();
    };
    while (!exposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!exposed()) {
            QThread::msleep(5);
        }
    }
    window->repaint();
    PaintPending();
    return exposed();
}

void PaintPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace uikit
