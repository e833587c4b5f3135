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

// A late reply says nothing in its own time and comes, whole, when the next request has reached
// the reader, before that request's own reply; a lost one never comes.
TEST_F(ModbusReaderSimWire, ALateReplyComesBeforeTheNextRequestsOwnAndALostOneNever) {
    const Bytes reply{0x05, 0x03, 0x04, 0x00, 0x64, 0x00, 0x65, 0x3E, 0x07};
    sim.InjectFault(ModbusFault::LateReply);
    EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()), Bytes{});
    Bytes twice = reply;
    twice.insert(twice.end(), reply.begin(), reply.end());
    EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()), twice);
    sim.InjectFault(ModbusFault::DropReply);
    EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()), Bytes{});
    EXPECT_EQ(devsim_test::WholeReply(port, kReadTwo, ports.Path()), reply);
}

// A reader that refuses writes of its cash-box registers 0x8201-0x8202 answers them with
// exception 2 (illegal data address) and keeps what they held, even the register beside them
// in a multiple write that touches one; it still lets them be read, and takes a write beside
// them. Reads are refused the same way, and "refuse none" takes every refusal back.
TEST_F(ModbusReaderSimWire, ARefusedAddressIsAnsweredWithAnExceptionAndNothingIsWritten) {
    const Bytes writeOne{0x05, 0x06, 0x82, 0x01, 0x12, 0x34, 0xFC, 0x81};    // 0x8201 = 0x1234
    const Bytes writeBeside{0x05, 0x06, 0x82, 0x00, 0x12, 0x34, 0xAD, 0x41}; // 0x8200 = 0x1234
    const Bytes writeTwo{0x05, 0x10, 0x82, 0x00, 0x00, 0x02, 0x04,
                         0x00, 0x07, 0x00, 0x08, 0x2E, 0x3E}; // 0x8200-0x8201 = 7, 8
    const Bytes readOne{0x05, 0x03, 0x82, 0x01, 0x00, 0x01, 0xFC, 0x36};
    const Bytes readAnswer{0x05, 0x03, 0x02, 0x00, 0x22, 0xC9, 0x9D};
    sim.SetRegisters(0x8200, {0x0011, 0x0022});
    ASSERT_TRUE(sim.ApplyOption("refusewrite", "0x8201-0x8202"));

    EXPECT_EQ(devsim_test::Exchange(port, writeOne, 5), (Bytes{0x05, 0x86, 0x02, 0x82, 0x60}));
    EXPECT_EQ(devsim_test::Exchange(port, writeTwo, 5), (Bytes{0x05, 0x90, 0x02, 0x8C, 0x00}));
    EXPECT_EQ(sim.Register(0x8200), 0x0011);
    EXPECT_EQ(sim.Register(0x8201), 0x0022);
    EXPECT_EQ(devsim_test::Exchange(port, readOne, 7), readAnswer);
    EXPECT_EQ(devsim_test::Exchange(port, writeBeside, 8), writeBeside);
    EXPECT_EQ(sim.Register(0x8200), 0x1234);

    EXPECT_EQ(sim.InputLine({"refuse", "read", "0x8201"}), "refuses reads of 0x8201");
    EXPECT_EQ(devsim_test::Exchange(port, readOne, 5), (Bytes{0x05, 0x83, 0x02, 0x81, 0x30}));
    EXPECT_EQ(sim.InputLine({"refuse", "none"}), "refuses nothing");
    EXPECT_EQ(devsim_test::Exchange(port, writeOne, 8), writeOne);
    EXPECT_EQ(sim.Register(0x8201), 0x1234);
}

TEST(ModbusReaderSimOptions, ARefusalNamesAnAddressOrARangeInOrder) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim{ports, "COM1"};
    EXPECT_TRUE(sim.ApplyOption("refuseread", "0xC000"));
    EXPECT_TRUE(sim.ApplyOption("refusewrite", "33281-33282"));
    EXPECT_FALSE(sim.ApplyOption("refusewrite", "0x8202-0x8201"));
    EXPECT_FALSE(sim.ApplyOption("refusewrite", "0x8201-"));
    EXPECT_FALSE(sim.ApplyOption("refuseread", "0x10000"));
    EXPECT_FALSE(sim.ApplyOption("refuseread", ""));
    EXPECT_EQ(sim.InputLine({"refuse", "write"}), "refuse read|write FIRST[-LAST], or refuse none");
    EXPECT_EQ(sim.InputLine({"refuse", "both", "0x8201"}),
              "refuse read|write FIRST[-LAST], or refuse none");
}

} // namespace
