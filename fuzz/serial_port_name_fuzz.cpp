// Port names as the registry and the user give them ("COM5", "\\.\COM12", "/dev/ttyUSB0",
// anything): any name resolves to a path or to itself, never outside the ports folder for a
// COM name that the folder holds no link for.
#include "platform/serial_port.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        ::setenv("PANTEGRA_PORTS", "/nonexistent/pantegra-fuzz-ports", 1);
        return true;
    }();
    (void)once;
    const std::string name(reinterpret_cast<const char*>(data), size);
    (void)platform::SerialPort::ResolveDevicePath(name);
    if (size >= 1) {
        (void)platform::SerialPort::NameForIndex(static_cast<int>(data[0]) - 8);
    }
    return 0;
}
