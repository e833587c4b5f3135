// Lets a window test's event loop run until something has happened.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace window_test {

// Runs the event loop until `done` holds; false after `limitMs`.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `answer` on the next modal dialog of type D once it shows.
template <class D> void WhenDialogShows(std::function<void(D&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

} // namespace window_test
