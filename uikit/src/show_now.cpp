#include "uikit/show_now.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "uikit/modal_runs.h"

namespace uikit {

namespace {

// Ends `loop` once the window system has sent the window an expose event (after the window
// has taken it, so that it counts as exposed then).
class ExposeWatcher : public QObject {
public:
    explicit ExposeWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

} // namespace

bool ShowAndPaintNow(QWidget* window, std::chrono::milliseconds limit) {
    window->show();
    // A window system maps a new window and reports it exposed a little later; what is painted
    // before that is lost. The wait ends with that report, or at the limit.
    const QDeadlineTimer deadline(limit);
    auto exposed = [window] {
        const QWindow* handle = window->windowHandle();
        return handle != nullptr && handle->isExposed();
    };
    QWindow* handle = window->windowHandle();
    if (!exposed() && handle != nullptr) {
        const CModalRun run;
        QEventLoop loop;
        ExposeWatcher watcher(loop);
        handle->installEventFilter(&watcher);
        QTimer limitTimer;
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        while (!exposed() && !deadline.hasExpired()) {
            limitTimer.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        handle->removeEventFilter(&watcher);
    }
    window->repaint();
    PaintPending();
    return exposed();
}

void PaintPending() {
    const CModalRun run; // what it processes runs above its caller's code
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace uikit
