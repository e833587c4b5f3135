// Lasting COM numbers for the machine's serial ttys, as Windows gives them: an adapter keeps
// the number it got first, also while it is unplugged, and a new adapter gets the lowest number
// no adapter has ever had. The numbers are stored in the HKCU hive under kComNumbersKey, one
// DWORD value per device, named by its stable id: its name under /dev/serial/by-id (which
// carries the adapter's serial number), or its /dev path where it has none (built-in UARTs).
#pragma once

#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kComNumbersKey = "Software\\Velmora Group\\Pantegra\\COM Numbers";

struct MachinePort {
    std::string path;     // "/dev/ttyUSB0"
    std::string stableId; // "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", or the path
};

// The serial ttys in `devDir` (ttyS* with a UART behind it, ttyUSB*, ttyACM*) in a stable
// order, each with the by-id name in `byIdDir` that links to it.
std::vector<MachinePort> ScanMachinePorts(const std::string& devDir, const std::string& byIdDir);

// The COM number of each port (same order), giving new ones the lowest free number and
// storing those. When the hive cannot be written the numbers still hold for this call.
std::vector<unsigned> AssignComNumbers(const std::vector<MachinePort>& ports);

} // namespace platform
