// The plug-in with libSerilon.so missing, cut short or replaced by a FIFO beside it: the host
// reports that the plug-in cannot be loaded and goes on without it. (This program must not link
// Serilon itself, or the loader would find it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fake_host_ui.h"
#include "fixture_control.h"
#include "host/host_texts.h"
#include "host/pantegra_app.h"
#include "platform/dynload.h"
#include "platform/resource_tables.h"
#include "test_hive.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginName = "QV4HD Professional";

// A folder with the plug-in and everything it needs from the build's folder but the ccTalk
// library, which the caller puts there or not. The build tree's plug-in also searches the build
// folder after its own: its copy keeps only its own folder ("$ORIGIN"), as an installed plug-in
// has it. The plug-in's path.
std::string PluginFolderWithoutSerilon(const testsupport::TempDir& folder) {
    const fs::path bin = fs::path(VALIDATOR_PLUGIN).parent_path();
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" && name != "libSerilon.so" &&
            name != "PanTegra-QV4HD.so") {
            fs::create_symlink(entry.path(), fs::path(folder.Path()) / name);
        }
    }
    const fs::path plugin = fs::path(folder.Path()) / "PanTegra-QV4HD.so";
    std::string bytes = testsupport::ReadWholeFile(VALIDATOR_PLUGIN);
    const std::string runpath = "$ORIGIN:" + bin.string();
    const std::size_t at = bytes.find(runpath);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        std::fill(bytes.begin() + std::ptrdiff_t(at + 7),
                  bytes.begin() + std::ptrdiff_t(at + runpath.size()), '\0');
    }
    testsupport::WriteWholeFile(plugin.string(), bytes);
    return plugin.string();
}

} // namespace

TEST(HostMissingSerilon, PluginIsReportedAndNotUsed) {
    testsupport::TempDir folder;
    const std::string plugin = PluginFolderWithoutSerilon(folder);
    testsupport::TestHive hive;
    hive.AddPlugin("QV4HD-Professional-Release", kPluginName, plugin, 1);
    hive.Write();

    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app(ui);
    app.LoadRegisteredDevices();
    EXPECT_EQ(app.Devices().count(kPluginName), 0u);
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("libSerilon.so"), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(kPluginName), std::string::npos) << ui.messages[0];
}

namespace {

constexpr std::uintmax_t kFifo = UINTMAX_MAX;

// The start in a process of its own, as the program's, in Italian: the registered plug-ins loaded
// with libSerilon.so beside the validator's cut to `size` bytes (or a FIFO no writer opens). Ends
// with 0 when the start went on, said once in Italian that the validator cannot be loaded, naming
// it and the ccTalk library, and loaded the other plug-in; else with the code of the first thing
// that went wrong, named on the standard error.
[[noreturn]] void StartWithSerilonCut(const std::string& serilon, std::uintmax_t size) {
    platform::DynLibrary italian;
    if (!italian.Load(HOST_ITALIAN_SATELLITE)) {
        std::fprintf(stderr, "%s\n", italian.LastError().c_str());
        std::_Exit(9);
    }
    pantegra::SetHostSatelliteTexts(
        italian.Function<PantegraGetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME)());
    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app(ui);
    bool started = false;
    int code = 0;
    if (size == kFifo) {
        if (!testsupport::ReturnsWithoutAWriter(serilon,
                                                [&] { started = app.LoadRegisteredDevices(); })) {
            std::fprintf(stderr, "the start waited on the FIFO\n");
            code = 1;
        }
    } else {
        started = app.LoadRegisteredDevices();
    }
    for (const std::string& m : ui.messages) {
        std::fprintf(stderr, "box: %s\n", m.c_str());
    }
    const auto fail = [&code](int c, const char* what) {
        if (code == 0) {
            std::fprintf(stderr, "%s\n", what);
            code = c;
        }
    };
    if (!started) {
        fail(2, "the start ended");
    }
    if (ui.messages.size() != 2) {
        fail(3, "not one box for the plug-in and the closing one");
    } else {
        const std::string italianStart =
            std::string("Impossibile caricare il dispositivo ") + kPluginName + ":\n" + serilon;
        if (ui.messages[0].rfind(italianStart, 0) != 0) {
            fail(4, "the box does not name the plug-in and the ccTalk library in Italian");
        }
        if (ui.messages[1] != pantegra::HostText(pantegra::HostString::NotAllLinked)) {
            fail(5, "the last box is not the closing one");
        }
    }
    if (app.Devices().count(kPluginName) != 0 || app.Devices().count(hosttest::kFile.name) != 1) {
        fail(6, "the device table is wrong");
    }
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

// libSerilon.so beside the validator cut short (a copy interrupted, a disk full during an update)
// or a FIFO in its place: the system's loader would map it with the plug-in and kill the program,
// or wait for a writer for ever. The plug-in is refused before, said once, and the start goes on
// with the others.
TEST(HostMissingSerilon, ASerilonThatCannotBeLoadedWholeRefusesThePluginAndTheStartGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::uintmax_t size :
         {std::uintmax_t{100000}, std::uintmax_t{200000}, std::uintmax_t{300000}, kFifo}) {
        SCOPED_TRACE(size == kFifo ? std::string("FIFO") : std::to_string(size));
        hosttest::ResetFixtures();
        testsupport::TempDir folder;
        const std::string plugin = PluginFolderWithoutSerilon(folder);
        const std::string serilon = folder.File("libSerilon.so");
        if (size == kFifo) {
            ASSERT_TRUE(testsupport::MakeFifo(serilon));
        } else {
            const std::string whole =
                (fs::path(VALIDATOR_PLUGIN).parent_path() / "libSerilon.so").string();
            ASSERT_GT(fs::file_size(whole), size);
            fs::copy_file(whole, serilon);
            fs::resize_file(serilon, size);
        }
        testsupport::TestHive hive;
        hive.AddPlugin("QV4HD-Professional-Release", kPluginName, plugin, 1);
        hive.AddPlugin("FILE-Professional-Release", hosttest::kFile.name, hosttest::kFile.path, 3);
        hive.Write();
        EXPECT_EXIT(StartWithSerilonCut(serilon, size), ::testing::ExitedWithCode(0), "");
    }
}
