// Handing work from a worker thread to a window's thread without waiting for it.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace uikit {

// Copies share one link to the window. Post may be called from any thread and never blocks on
// the window's thread; the closure runs later on the window's thread. Once the window is
// destroyed, or Detach was called, closures posted earlier that have not run yet and every
// later one are dropped. Workers keep a copy, so posting after the window is gone is safe.
class CUiBridge {
public:
    CUiBridge(); // linked to nothing: Post drops everything
    // Links to `window` (on the window's thread); detached automatically when it is destroyed.
    explicit CUiBridge(QObject* window);

    void Post(std::function<void()> closure) const;
    // Stops delivery at once; call first thing when the window starts closing.
    void Detach() const;
    bool IsAttached() const;

    struct State; // internal

private:
    std::shared_ptr<State> state_;
};

} // namespace uikit
