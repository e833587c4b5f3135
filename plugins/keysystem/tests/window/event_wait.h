// Lets a window test's event loop run until something has happened.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "uikit/test/event_wait.h"

#include <chrono>
#include <functional>
#include <thread>

namespace window_test {

using uikit::test::WaitFor;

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
