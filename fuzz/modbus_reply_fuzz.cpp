// A ModBus reader's replies, through the real serial layer: the master must take any bytes a
// reader sends without harm, and never store what a refused reply carried.
#include "handler_line.h"

#include "protocol/ModBus.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* line = new fuzzing::HandlerLine(4);
    if (size < 1) {
        return 0;
    }
    const std::vector<std::uint8_t> reply(data + 1, data + size);
    bool sent = false;
    line->device.Begin([&](const std::vector<std::uint8_t>&) {
        if (sent) {
            return std::vector<std::uint8_t>{};
        }
        sent = true;
        return reply;
    });
    CModBus modbus;
    modbus.port = &line->port;
    modbus.slaveAddress = 5;
    modbus.attempts = 1;
    const std::uint16_t before = modbus.Value(0x8153);
    bool ok = false;
    switch (data[0] % 7) {
    case 0:
        ok = modbus.ReadHoldingRegisters(0x8153, 10);
        break;
    case 1:
        ok = modbus.ReadInputRegisters(0xC000, 3);
        break;
    case 2:
        ok = modbus.ReadCoils(0x01FF, 8);
        break;
    case 3:
        ok = modbus.ReadRegister(0x0010);
        break;
    case 4:
        ok = modbus.WriteRegister(0x8101, 7);
        break;
    case 5:
        ok = modbus.WriteMultipleRegisters(0x8153, 10);
        break;
    default:
        ok = modbus.WriteMultipleCoils();
        break;
    }
    if (!ok && data[0] % 7 == 0 && modbus.Value(0x8153) != before) {
        std::abort(); // a refused reply reached the image
    }
    line->device.End();
    return 0;
}
