// Lets a window test's event loop run until something has happened (target
// uikit_testsupport).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

namespace uikit::test {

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

} // namespace uikit::test
