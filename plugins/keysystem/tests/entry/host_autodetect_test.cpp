// The real host loads PanTegra-Tolvane.so from the build's hive, shows its version, and its
// autodetection finds a ModBus reader on one port and a legacy reader on another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_host_ui.h"
#include "harness/pty_device.h"
#include "host/pantegra_app.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/registry.h"
#include "stored_settings.h"
#include "test_hive.h"
#include "uikit/test/application.h"

using testing::ElementsAre;

namespace {

constexpr const char* kDevice = "Tolvane Professional";
constexpr const char* kAuto = "Autodetect";
constexpr const char* kStartFailed = "Device connection initialization failed";
constexpr const char* kNoDeviceHere = "No device found on the specified connection";

class HostAutodetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        entrytest::StoreCompleteSettings(); // the start asks nothing
        ASSERT_TRUE(app.LoadRegisteredDevices());
        ASSERT_TRUE(app.ScanConnections());
        ASSERT_TRUE(app.Devices().count(kDevice));
    }

    void Connect(const std::string& connection) {
        ui.messages.clear();
        ui.Choose(kAuto, connection);
        app.OnConnectNewDevice();
    }

    uikit::test::ApplicationScope qt;
    testsupport::TempDir home;
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", TOLVANE_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim modbus{ports, "COM3"};
    devsim::PtyDevice silent{ports, "COM5"};
    devsim::LegacyReaderSim legacy{ports, "COM7"};
    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app{ui};
};

TEST_F(HostAutodetectTest, FindsEachReaderOnItsOwnPort) {
    Connect("COM3");
    ASSERT_FALSE(modbus.Requests().empty());
    EXPECT_EQ(modbus.Requests().front().address, 0x0010); // the ping coil
    // Found: the host went on to start the plug-in on COM3. This host has no frame for the
    // window, so the start gives the connection back and reports 0.
    EXPECT_THAT(ui.messages, ElementsAre(kStartFailed));

    Connect("COM7");
    const auto commands = legacy.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), 1), commands.end()); // identify
    EXPECT_THAT(ui.messages, ElementsAre(kStartFailed));

    Connect("COM5");
    EXPECT_THAT(ui.messages, ElementsAre(kNoDeviceHere));
    for (const auto& [name, entry] : app.Connections()) {
        EXPECT_EQ(entry->InUse(), 0) << name;
    }
}

TEST_F(HostAutodetectTest, VersionComesFromThePluginsOwnVersionBlock) {
    std::uint8_t major = 0, minor = 0, release = 0, build = 0, day = 0, month = 0;
    std::int32_t year = 0;
    ASSERT_EQ(app.Devices().at(kDevice)->GetDllVersion(&major, &minor, &release, &build, &day,
                                                       &month, &year),
              1);
    EXPECT_EQ(std::vector<int>({major, minor, release, build, day, month, year}),
              std::vector<int>({4, 2, 0, 3, 12, 12, 2026}));
}

} // namespace
