// A device window's bus token: whoever holds it may run a sequence of device operations
// without the poll cycle's requests coming in between. The poll cycle only ever tries it;
// a command waits for it (with its window's events going on meanwhile). No Qt.
//
// A token taken on one thread and handed to another (a poll cycle's result posted to its
// window) travels as a CHold: the hold gives it back when it goes without having been given
// back, so that a result dropped on its way (a window that closed meanwhile) never keeps the
// token taken. The token's state is shared with its holds: a hold may outlive the token (a
// posted closure destroyed after its window's members) and then gives back nothing that is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace pluginsupport {

class CBusToken {
    struct State;

public:
    // One take of the token. Copies share that take (a closure copied on its way): it is given
    // back by Release on any of them, or when the last of them goes. A hold gives back only
    // its own take: a token given back and taken again since is left to its new holder.
    class CHold {
    public:
        CHold() = default; // holds nothing
        // True while its take has not been given back.
        explicit operator bool() const;
        void Release();

    private:
        friend class CBusToken;
        struct Take;
        std::shared_ptr<Take> take_;
    };

    CBusToken();
    CBusToken(const CBusToken&) = delete;
    CBusToken& operator=(const CBusToken&) = delete;

    // Takes the token when it is free; never waits.
    bool TryTake();
    // The same, as a hold (empty when the token was taken).
    CHold TryHold();
    // Waits at most `limit` for the token to be given back, then tries once.
    bool TakeWithin(std::chrono::milliseconds limit);
    // Gives it back; harmless when it is free.
    void Release();
    bool IsFree() const;

private:
    std::shared_ptr<State> state_;
};

} // namespace pluginsupport
