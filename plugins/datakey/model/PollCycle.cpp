#include "model/PollCycle.h"

#include "pluginsupport/BusToken.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/HJProtocolManager.h"
#include "protocol/KeyPort.h"

namespace tallivon {

CPollCycle::CPollCycle(CRS232Handler& port, CHJProtocolManager& manager,
                       pluginsupport::CBusToken& token, IKeyStatusSink& sink)
    : port_(port), manager_(manager), token_(token), sink_(sink) {}

std::chrono::milliseconds CPollCycle::RunOnce() {
    if (!token_.TryTake()) {
        return kRest; // a command of the window uses the key
    }
    HJKeyInfo info;
    if (manager_.ReadKeyInfo(info)) {
        sink_.KeyAnswered(info);
    } else {
        sink_.KeyLost();
        ReopenKeyPort(port_);
    }
    token_.Release();
    return kRest;
}

void ReopenKeyPort(CRS232Handler& port) {
    port.Release();
    port.Reserve();
    ConfigureKeyPort(port, port.portIndex);
    port.Open();
}

} // namespace tallivon
