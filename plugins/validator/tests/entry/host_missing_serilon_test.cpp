// Without libSerilon.so beside it the plug-in does not load: the host reports it and goes on
// without it. (This program must not link Serilon itself, or the loader would find it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fake_host_ui.h"
#include "host/pantegra_app.h"
#include "test_hive.h"
#include "testsupport/Files.h"

namespace fs = std::filesystem;

TEST(HostMissingSerilon, PluginIsReportedAndNotUsed) {
    testsupport::TempDir folder;
    const fs::path bin = fs::path(VALIDATOR_PLUGIN).parent_path();
    // Everything the plug-in needs but the ccTalk library.
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" && name != "libSerilon.so" &&
            name != "PanTegra-QV4HD.so") {
            fs::create_symlink(entry.path(), fs::path(folder.Path()) / name);
        }
    }
    const fs::path plugin = fs::path(folder.Path()) / "PanTegra-QV4HD.so";
    // The build tree's copy also searches the build folder after its own: keep only its own
    // folder ("$ORIGIN"), as an installed plug-in has it.
    std::string bytes = testsupport::ReadWholeFile(VALIDATOR_PLUGIN);
    const std::string runpath = "$ORIGIN:" + bin.string();
    const std::size_t at = bytes.find(runpath);
    ASSERT_NE(at, std::string::npos);
    std::fill(bytes.begin() + std::ptrdiff_t(at + 7),
              bytes.begin() + std::ptrdiff_t(at + runpath.size()), '\0');
    testsupport::WriteWholeFile(plugin.string(), bytes);
    testsupport::TestHive hive;
    hive.AddPlugin("QV4HD-Professional-Release", "QV4HD Professional", plugin.string(), 1);
    hive.Write();

    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app(ui);
    app.LoadRegisteredDevices();
    EXPECT_EQ(app.Devices().count("QV4HD Professional"), 0u);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].find("libSerilon.so"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[1].find("QV4HD Professional"), std::string::npos) << ui.messages[1];
}
