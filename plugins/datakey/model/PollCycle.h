// One cycle of the data-key window's worker: when the idle token is free, read the key
// information (after a failure the link opens the port anew before its next exchange, so that
// a key plugged in again is found by the next cycle). What it finds goes to a sink (the window
// hands it to its own thread); the cycle never waits for the window. No Qt.
#pragma once

#include <chrono>
#include <cstdint>

#include "protocol/HJKeyInfo.h"

namespace pluginsupport {
class CBusToken;
}

namespace tallivon {

class CKeyLink;

class IKeyStatusSink {
public:
    virtual ~IKeyStatusSink() = default;
    virtual void KeyAnswered(const HJKeyInfo& info) = 0;
    virtual void KeyLost() = 0;
};

class CPollCycle {
public:
    static constexpr std::chrono::milliseconds kRest{1000};

    CPollCycle(CKeyLink& link, pluginsupport::CBusToken& token, IKeyStatusSink& sink);

    // One cycle; returns the rest before the next. Nothing happens while a command holds the
    // token.
    std::chrono::milliseconds RunOnce();

private:
    CKeyLink& link_;
    pluginsupport::CBusToken& token_;
    IKeyStatusSink& sink_;
};

} // namespace tallivon
