// The built plug-in, loaded as the host loads it: its exports are there and its version block
// gives 1.0.1, build 0, of 19-11-2009.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/plugin_interface.h"
#include "platform/dynload.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

TEST(PluginFile, ExportsAndVersionOfTheBuiltPlugin) {
    testsupport::TempDir dir;
    // The hive variables point at files inside a fresh temporary directory, so the load does not
    // depend on any registration outside the test.
    testsupport::ScopedEnv hklm("PANTEGRA_HKLM", dir.File("HKLM.reg"));
    testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", dir.File("HKCU.reg"));
    const char* bin = std::getenv("PANTEGRA_BIN_DIR");
    // The build directory comes only from the environment; without it the test fails instead of
    // skipping.
    ASSERT_NE(bin, nullptr);
    platform::DynLibrary plugin;
    ASSERT_TRUE(plugin.Load(std::string(bin) + "/PanTegra-TQ3-MDB.so")) << plugin.LastError();
    for (const char* name : {"Device_Ping", "Device_StartDialog", "Device_GetDllVersion",
                             "Device_UpdateFirmware", "QV7_GetCCTDllVersion"}) {
        EXPECT_NE(plugin.Symbol(name), nullptr) << name;
    }
    // The version function is looked up through its name constant and typed as the host's function
    // pointer.
    const auto version = plugin.Function<DeviceGetDllVersionFn>(pantegra::kDeviceGetDllVersionName);
    ASSERT_NE(version, nullptr);
    std::uint8_t v[6] = {};
    std::int32_t year = 0;
    EXPECT_EQ(version(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year), 1);
    // The six bytes are major, minor, patch and build, then day and month; the year comes through
    // its own output.
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 0, 1, 0, 19, 11}));
    EXPECT_EQ(year, 2009);
}
