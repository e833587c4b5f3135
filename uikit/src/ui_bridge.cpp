// Worker-to-window bridge: closures queued to the window's thread, dropped once it is gone.
//
// Closures are not posted to the window itself but to a small receiver object that is a child
// of the window. The receiver clears its link under the mutex in its own destructor, before
// QObject's destructor removes the events still queued to it, so a post from a worker either
// completes before the receiver goes (and its event is removed with it) or sees no receiver.
#include "uikit/ui_bridge.h"

#include <mutex>

#include <QMetaObject>
#include <QObject>

namespace uikit {

struct CUiBridge::State {
    std::mutex mutex;
    QObject* receiver = nullptr;
    bool attached = false;
};

namespace {

class Receiver : public QObject {
public:
    Receiver(QObject* window, std::weak_ptr<CUiBridge::State> state)
        : QObject(window), state_(std::move(state)) {}
    ~Receiver() override {
        if (const auto s = state_.lock()) {
            std::lock_guard lock(s->mutex);
            s->receiver = nullptr;
            s->attached = false;
        }
    }

private:
    std::weak_ptr<CUiBridge::State> state_;
};

} // namespace

CUiBridge::CUiBridge() : state_(std::make_shared<State>()) {}

CUiBridge::CUiBridge(QObject* window) : state_(std::make_shared<State>()) {
    if (!window)
        return;
    state_->receiver = new Receiver(window, state_);
    state_->attached = true;
}

void CUiBridge::Post(std::function<void()> closure) const {
    std::lock_guard lock(state_->mutex);
    if (!state_->attached || !state_->receiver || !closure)
        return;
    std::shared_ptr<State> state = state_;
    QMetaObject::invokeMethod(
        state_->receiver,
        [state, closure = std::move(closure)] {
            {
                std::lock_guard lock(state->mutex);
                if (!state->attached)
                    return;
            }
            closure();
        },
        Qt::QueuedConnection);
}

void CUiBridge::Detach() const {
    std::lock_guard lock(state_->mutex);
    state_->attached = false;
    // The receiver stays a child of the window and goes with it.
}

bool CUiBridge::IsAttached() const {
    std::lock_guard lock(state_->mutex);
    return state_->attached;
}

} // namespace uikit
