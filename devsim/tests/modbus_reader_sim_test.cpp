// The ModBus reader simulator's spoiled replies, byte for byte on the wire: a fault that is
// meant to leave a valid frame must carry a correct CRC, or every test that uses it would pass
// for the wrong reason (the master would drop the reply for its CRC alone). The frames and
// their CRCs are written out here, not computed.
#include "keysystem_modbus/modbus_reader_sim.h"
#include "port_exchange.h"

#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using devsim::ModbusFault;

class ModbusReaderSimWire : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Open("COM1")) << port.LastError();
        sim.SetRegisters(0x8112, {0x0064, 0x0065});
    }

    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim{ports, "COM1"};
    platform::SerialPort port;
};

// Slave 5, read holding registers 0x8112-0x8113.
const Bytes kReadTwo{0x05, 0x03, 0x81, 0x12, 0x00, 0x02, 0x4D, 0xB6};

TEST_F(ModbusReaderSimWire, SpoiledRepliesAreWholeFrames) {
    struct Case {
        ModbusFault fault;
        Bytes reply;
    };
    const Case cases[] = {
        {ModbusFault::WrongSlave, {0x06, 0x03, 0x04, 0x00, 0x64, 0x00, 0x65, 0x0D, 0x07}},
        {ModbusFault::WrongFunction, {0x05, 0x04, 0x04, 0x00, 0x64, 0x00, 0x65, 0x3F, 0xB0}},
        {ModbusFault::ShortByteCount, {0x05, 0x03, 0x03, 0x00, 0x64, 0x00, 0x6E, 0xCA}},
        {ModbusFault::LongByteCount, {0x05, 0x03, 0x05, 0x00, 0x64, 0x00, 0x65, 0x00, 0x87, 0x01}},
        {ModbusFault::ExceptionReply, {0x05, 0x83, 0x02, 0x81, 0x30}},
        {ModbusFault::BadCrc, {0x05, 0x03, 0x04, 0x00, 0x64, 0x00, 0x65, 0x3E, 0xF8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        sim.InjectFault(c.fault);
        EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()), c.reply);
        // One reply only: the next is the reader's own.
        EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()),
                  (Bytes{0x05, 0x03, 0x04, 0x00, 0x64, 0x00, 0x65, 0x3E, 0x07}));
    }
}

} // namespace
