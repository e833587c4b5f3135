/*
 * Runs a blocking stop function on a worker thread and, once it has returned, calls a follow-up on
 * the owner's thread. A timer owned by the owner polls a flag every 20 ms to find that moment, and
 * the destructor joins the worker.
 */
#include "uikit/background_stop.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <utility>

namespace uikit {
namespace {

// How often the window looks whether its workers have ended.
constexpr std::chrono::milliseconds kStopCheck{20};

} // namespace

CBackgroundStop::~CBackgroundStop() {
    Join();
}

void CBackgroundStop::Start(QObject* owner, std::function<void()> stop,
                            std::function<void()> then) {
    // While a worker exists that has not been joined, Start does nothing and its `then` is
    // dropped.
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this, stop = std::move(stop)] {
        stop();
        done_ = true;
    });
    auto* check = new QTimer(owner);
    QObject::connect(check, &QTimer::timeout, owner, [this, check, then = std::move(then)] {
        if (done_) {
            check->stop();
            check->deleteLater();
            then();
        }
    });
    check->start(kStopCheck);
}

void CBackgroundStop::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace uikit
