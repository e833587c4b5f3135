#include "basic_simulators.h"

namespace devsim {

EchoSimulator::EchoSimulator(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    device_.Start(
        [](PtyDevice& dev, const std::uint8_t* data, std::size_t len) { dev.Send(data, len); });
}

// It still reads what the host writes, so the host's writes never stall.
SilentSimulator::SilentSimulator(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    device_.Start(nullptr);
}

} // namespace devsim
