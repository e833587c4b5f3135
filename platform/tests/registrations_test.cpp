// Plug-in registrations as the build writes them (pantegra_write_hklm_hive) read through the
// registry: a hive the build wrote for two test libraries, and the build tree's own hive.
#include "platform/dynload.h"
#include "platform/registry.h"
#include "platform/version_block.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using platform::Hive;
using platform::Registry;
using platform_test::ScopedEnv;

namespace {

const std::string kRegistered = "SOFTWARE\\Velmora Group\\PanTegra\\Registered";

TEST(RegistrationsTest, BuildWrittenHiveNamesTheBuiltLibraries) {
    ScopedEnv hklm("PANTEGRA_HKLM", std::string(PLATFORM_REGISTRATIONS));
    EXPECT_EQ(Registry::EnumSubkeys(Hive::LocalMachine, kRegistered),
              (std::vector<std::string>{"Test Device", "Plain"}));
    const std::string device = kRegistered + "\\Test Device";
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, device, "Name"),
              "Test \"quoted\" \\ device");
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, device, "Connection"), 2u);
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, kRegistered + "\\Plain", "Connection"), 0u);

    // The path is the library's own, so the host can load it and read its version.
    const auto path = Registry::QueryString(Hive::LocalMachine, device, "Pathname");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, PLATFORM_TESTLIB);
    platform::DynLibrary lib;
    EXPECT_TRUE(lib.Load(*path)) << lib.LastError();
    EXPECT_TRUE(platform::VersionBlock::ReadFromFile(*path));
}

TEST(RegistrationsTest, BuildTreeHiveRegistersEveryPluginWithItsThreeValues) {
    const char* binDir = std::getenv("PANTEGRA_BIN_DIR");
    ASSERT_NE(binDir, nullptr);
    const std::string hive =
        (std::filesystem::path(binDir).parent_path() / "etc/pantegra/HKLM.reg").string();
    ASSERT_TRUE(std::filesystem::exists(hive)) << hive;
    ScopedEnv hklm("PANTEGRA_HKLM", hive);
    ASSERT_TRUE(Registry::KeyExists(Hive::LocalMachine, kRegistered));
    for (const std::string& subkey : Registry::EnumSubkeys(Hive::LocalMachine, kRegistered)) {
        const std::string key = kRegistered + "\\" + subkey;
        EXPECT_TRUE(Registry::QueryString(Hive::LocalMachine, key, "Name")) << subkey;
        EXPECT_TRUE(Registry::QueryString(Hive::LocalMachine, key, "Pathname")) << subkey;
        EXPECT_TRUE(Registry::QueryDword(Hive::LocalMachine, key, "Connection")) << subkey;
    }
}

} // namespace
