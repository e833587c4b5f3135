#include "model/PollCycle.h"

#include "model/KeyLink.h"
#include "pluginsupport/BusToken.h"

namespace tallivon {

CPollCycle::CPollCycle(CKeyLink& link, pluginsupport::CBusToken& token, IKeyStatusSink& sink)
    : link_(link), token_(token), sink_(sink) {}

std::chrono::milliseconds CPollCycle::RunOnce() {
    if (!token_.TryTake()) {
        return kRest; // a command of the window uses the key
    }
    if (const std::optional<HJKeyInfo> info = link_.ReadKeyInfo()) {
        sink_.KeyAnswered(*info);
    } else {
        sink_.KeyLost(); // the link opens the port anew before the next read
    }
    token_.Release();
    return kRest;
}

} // namespace tallivon
