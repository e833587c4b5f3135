// Device_Ping through the real serial layer: a ModBus reader and a legacy reader on
// pseudo-terminals, a port that stays silent and a port another program holds.
#include <gtest/gtest.h>

#include "common/plugin_interface.h"
#include "entry/TolvaneApp.h"
#include "harness/pty_device.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/serial_port.h"
#include "protocol/ModBusReaderMap.h"

namespace reader_map = tolvane::reader_map;

using namespace tolvane;

namespace {

constexpr std::uint8_t kCom3 = 2;
constexpr const char* kCom3Name = "\\\\.\\COM3";

// True when the port can be taken exclusively, i.e. the ping left it closed.
bool PortIsFree() {
    platform::SerialPort other;
    const bool opened = other.Open(kCom3Name);
    other.Close();
    return opened;
}

class PingTest : public ::testing::Test {
protected:
    devsim::PortsDirectory ports;
};

TEST_F(PingTest, ModBusReaderIsFoundWhateverItsPingCoilHolds) {
    devsim::ModbusReaderSim reader(ports, "COM3");
    for (const bool coil : {true, false}) {
        reader.SetCoil(reader_map::kPingFlag, coil);
        reader.ClearRequests();
        protocolFlag = tolvane::kProtocolLegacy;
        EXPECT_EQ(Device_Ping(kCom3), 1) << coil;
        EXPECT_EQ(protocolFlag, tolvane::kProtocolModBus) << coil;
        // One coil read of the ping flag, and the port closed again.
        ASSERT_EQ(reader.Requests().size(), 1u);
        EXPECT_EQ(reader.Requests()[0].function, 1);
        EXPECT_EQ(reader.Requests()[0].address, reader_map::kPingFlag);
        EXPECT_EQ(reader.Requests()[0].slave, devsim::ModbusReaderSim::kSlave);
        EXPECT_TRUE(PortIsFree());
    }
}

TEST_F(PingTest, LegacyReaderIsFoundAfterTheModBusAttempt) {
    devsim::LegacyReaderSim reader(ports, "COM3");
    protocolFlag = tolvane::kProtocolModBus;
    EXPECT_EQ(Device_Ping(kCom3), 1);
    EXPECT_EQ(protocolFlag, tolvane::kProtocolLegacy);
    ASSERT_FALSE(reader.Commands().empty());
    EXPECT_EQ(reader.Commands().back(), 1); // identify
    EXPECT_TRUE(PortIsFree());
}

TEST_F(PingTest, SilentPortAnswersNoAndIsClosedAgain) {
    devsim::PtyDevice silent(ports, "COM3");
    silent.Start({}); // takes every byte, answers none
    protocolFlag = tolvane::kProtocolModBus;
    EXPECT_EQ(Device_Ping(kCom3), 0);
    EXPECT_EQ(protocolFlag, tolvane::kProtocolModBus); // only a found reader sets it
    EXPECT_FALSE(silent.HostBytes().empty());          // both attempts were made
    EXPECT_TRUE(PortIsFree());
}

TEST_F(PingTest, PortHeldByAnotherProgramOrMissingAnswersNo) {
    devsim::ModbusReaderSim reader(ports, "COM3");
    platform::SerialPort other;
    ASSERT_TRUE(other.Open(kCom3Name));
    EXPECT_EQ(Device_Ping(kCom3), 0);
    EXPECT_TRUE(reader.Requests().empty());
    other.Close();
    EXPECT_EQ(Device_Ping(kCom3), 1);

    EXPECT_EQ(Device_Ping(9), 0); // COM10: no such port
}

} // namespace
