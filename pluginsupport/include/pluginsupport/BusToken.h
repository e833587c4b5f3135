// A device window's bus token: whoever holds it may run a sequence of device operations
// without the poll cycle's requests coming in between. The poll cycle only ever tries it;
// a command waits for it (with its window's events going on meanwhile). No Qt.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pluginsupport {

class CBusToken {
public:
    // Takes the token when it is free; never waits.
    bool TryTake();
    // Waits at most `limit` for the token to be given back, then tries once.
    bool TakeWithin(std::chrono::milliseconds limit);
    // Gives it back; harmless when it is free.
    void Release();
    bool IsFree() const;

private:
    mutable std::mutex busLock_;
    std::condition_variable released_;
    bool free_ = true;
};

} // namespace pluginsupport
