// Start-up against a real hive file and real plug-in libraries: what is loaded, what is
// reported, and the connections listed from a ports directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/connection_entry.h"
#include "fake_host_ui.h"
#include "fixture_control.h"
#include "harness/pty_device.h"
#include "host/host_texts.h"
#include "host/pantegra_app.h"
#include "platform/dynload.h"
#include "platform/resource_tables.h"
#include "platform/serial_port.h"
#include "test_hive.h"
#include "testsupport/Fifo.h"
#include "testsupport/TempDir.h"

#include <filesystem>

namespace {

using hosttest::FakeHostUi;
using hosttest::TestHive;
using pantegra::CPantegraApp;
using testing::ElementsAre;
using testing::HasSubstr;

// Whenever any registration is left out, this summary is the last message, after the per-device
// messages; the tests check it with back() or as the final element.
constexpr const char* kNotAllLinked = "Not all registered devices have been linked correctly";
// The device name is appended straight after the trailing space, e.g. "...for device No Update
// Device", as the test below builds it.
constexpr const char* kExportsMissing =
    "Error some expected functions are not exported from registered dll for device ";

// The keys of the device or the connection table, in its order.
template <typename Table> std::vector<std::string> Names(const Table& table) {
    // Yields the keys in the table's own iteration order, so expectations spell out that order;
    // names compare as strings, so "COM10" comes before "COM3".
    std::vector<std::string> names;
    for (const auto& [name, entry] : table) {
        names.push_back(name);
    }
    return names;
}

// Each test gets a fresh hive, UI and app, so messages and loaded devices never carry over between
// cases.
class PluginRegistry : public testing::Test {
protected:
    // Runs before every test body; the free-standing load test has no fixture and calls it itself
    // for each damaged copy.
    void SetUp() override { hosttest::ResetFixtures(); }

    // The subkey is the fixture id followed by "-Professional-Release", the same form the load
    // test writes by hand.
    void Register(const hosttest::Fixture& f, std::uint32_t connection) {
        hive.AddPlugin(std::string(f.id) + "-Professional-Release", f.name, f.path, connection);
    }

    TestHive hive;
    FakeHostUi ui;
    // Members are built in declaration order, so ui exists before app is handed a reference to it;
    // moving ui below app would pass an unconstructed object.
    CPantegraApp app{ui};
};

// kSerial2 is registered last yet listed first: the table orders by device name, not by
// registration.
TEST_F(PluginRegistry, EveryGoodRegistrationIsBoundInSortedOrder) {
    Register(hosttest::kSerial, 1);
    Register(hosttest::kFile, 3);
    Register(hosttest::kSerial2, 1);
    hive.Write();

    // A clean load leaves ui.messages empty; the entry keeps the registered connection type 3 and
    // library path.
    ASSERT_TRUE(app.LoadRegisteredDevices());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_THAT(Names(app.Devices()),
                ElementsAre("Another Serial Device", "File Device", "Serial Device"));
    const pantegra::CDeviceEntry& file = *app.Devices().at("File Device");
    EXPECT_EQ(file.GetConnectionType(), 3);
    EXPECT_EQ(file.GetDllPath(), hosttest::kFile.path);
    EXPECT_TRUE(file.HasPing());

    // The plug-in reports the version block of its own library, not the program's.
    std::uint8_t major = 0, minor = 0, release = 0, build = 0, day = 0, month = 0;
    std::int32_t year = 0;
    // Returns 1 on success and fills every out-parameter; the expected values are those of the
    // fixture library's own version block.
    EXPECT_EQ(file.GetDllVersion(&major, &minor, &release, &build, &day, &month, &year), 1);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(release, 1);
    EXPECT_EQ(build, 7);
    EXPECT_EQ(day, 24);
    EXPECT_EQ(month, 10);
    EXPECT_EQ(year, 2012);
}

// Order of messages: the loader's own text naming the missing export first, then the host's
// exports message, then the summary; the good plug-in still loads.
TEST_F(PluginRegistry, PluginMissingAnExportIsReportedAndLeftOut) {
    Register(hosttest::kSerial, 1);
    Register(hosttest::kNoUpdate, 1);
    hive.Write();

    ASSERT_TRUE(app.LoadRegisteredDevices());
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_THAT(ui.messages[0], HasSubstr("Device_UpdateFirmware")); // the system's text
    EXPECT_EQ(ui.messages[1], std::string(kExportsMissing) + "No Update Device");
    EXPECT_EQ(ui.messages[2], kNotAllLinked);
    EXPECT_THAT(Names(app.Devices()), ElementsAre("Serial Device"));
}

// A missing dependency stops the library from loading at all, so only the combined device message
// and the summary appear.
TEST_F(PluginRegistry, PluginWithMissingDependencyIsReportedAndStartUpGoesOn) {
    Register(hosttest::kMissingDep, 1);
    Register(hosttest::kFile, 3);
    hive.Write();

    ASSERT_TRUE(app.LoadRegisteredDevices());
    // One box: the device, then the system's text. A library never loaded lacks no export.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_THAT(ui.messages[0],
                testing::StartsWith("The device Missing Dependency Device cannot be loaded:\n"));
    EXPECT_THAT(ui.messages[0], HasSubstr("libpantegra_fixture_absent.so"));
    EXPECT_THAT(ui.messages[0], HasSubstr("cannot open shared object file"));
    EXPECT_EQ(ui.messages[1], kNotAllLinked);
    EXPECT_THAT(Names(app.Devices()), ElementsAre("File Device"));
}

// A plug-in library cut short (an update that filled the disk) or a FIFO registered in its
// place cannot be loaded: one box in the language in force names the device and says why, and the
// start goes on with the others.
TEST(PluginRegistryLoad, PluginThatCannotBeLoadedWholeIsReportedAndStartUpGoesOn) {
    // The size of the intact library sets the cut lengths below.
    const std::uintmax_t whole = std::filesystem::file_size(hosttest::kSerial.path);
    const struct {
        const char* language;
        const char* satellite; // nullptr: the built-in texts
        const char* cannotBeLoaded;
        const char* cutShort;
        const char* notAFile;
        const char* notAllLinked;
    } languages[] = {
        {"English", nullptr, "The device Serial Device cannot be loaded:\n",
         " is incomplete: the file is shorter than it should be.", " is not a file.",
         kNotAllLinked},
        {"Italian", HOST_ITALIAN_SATELLITE, "Impossibile caricare il dispositivo Serial Device:\n",
         " \u00e8 incompleto: il file \u00e8 pi\u00f9 corto del dovuto.", " non \u00e8 un file.",
         "Non tutti i dispositivi registrati sono stati collegati correttamente"},
    };
    for (const auto& language : languages) {
        // The satellite library lives for one language pass; the texts are cleared at the end of
        // the pass, before it is unloaded, so the host never keeps tables from an unloaded
        // library.
        platform::DynLibrary satellite;
        if (language.satellite != nullptr) {
            ASSERT_TRUE(satellite.Load(language.satellite)) << satellite.LastError();
            const auto get =
                satellite.Function<PantegraGetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
            ASSERT_NE(get, nullptr);
            // The satellite's tables replace the built-in texts for every message the host shows
            // until they are cleared.
            pantegra::SetHostSatelliteTexts(get());
        }
        // For a 100000-byte library the passes cut it to 50000 and 20000 bytes; 0 selects the FIFO
        // case instead of a truncated copy.
        for (const std::uintmax_t cutTo : {whole / 2, whole / 5, std::uintmax_t{0}}) {
            SCOPED_TRACE(std::string(language.language) + " " + std::to_string(cutTo));
            hosttest::ResetFixtures();
            testsupport::TempDir dir;
            const std::string damaged = dir.File("PanTegra-FixtureSerial.so");
            // A FIFO at the registered path is not a regular file; opening one for reading blocks
            // until a writer appears.
            if (cutTo == 0) {
                ASSERT_TRUE(testsupport::MakeFifo(damaged));
            } else {
                std::filesystem::copy_file(hosttest::kSerial.path, damaged);
                std::filesystem::resize_file(damaged, cutTo);
            }
            // A fresh hive, UI and app per pass keep messages from earlier passes out of the
            // comparison.
            TestHive damagedHive;
            damagedHive.AddPlugin("SER-Professional-Release", hosttest::kSerial.name, damaged, 1);
            damagedHive.AddPlugin("FILE-Professional-Release", hosttest::kFile.name,
                                  hosttest::kFile.path, 3);
            damagedHive.Write();
            FakeHostUi damagedUi;
            CPantegraApp damagedApp{damagedUi};

            bool started = false;
            // Fails if loading hangs on the FIFO waiting for a writer.
            EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(
                damaged, [&] { started = damagedApp.LoadRegisteredDevices(); }));
            EXPECT_TRUE(started);
            // E.g. English, FIFO: "The device Serial Device cannot be loaded:\n" + path + " is not
            // a file.", then the summary.
            EXPECT_THAT(damagedUi.messages,
                        ElementsAre(std::string(language.cannotBeLoaded) + damaged +
                                        (cutTo == 0 ? language.notAFile : language.cutShort),
                                    language.notAllLinked));
            EXPECT_THAT(Names(damagedApp.Devices()), ElementsAre("File Device"));
        }
        // Restores the built-in texts so the next language and later tests start from English.
        pantegra::SetHostSatelliteTexts(nullptr);
    }
}

TEST_F(PluginRegistry, BadRegistrationValuesAreReportedOneByOne) {
    // The base ends in a backslash, so the name-error messages carry the full subkey path.
    const std::string base = std::string(hosttest::kRegistered) + "\\";
    // Sorted subkey names are not assumed: every message is looked for on its own.
    hive.AddValue(base + "Other-Purpose", "\"Settings\"=dword:00000001");
    hive.AddValue(base + "NameIsNumber", "\"Name\"=dword:00000001");
    // A missing Pathname and an empty one both give the path error.
    hive.AddValue(base + "NoPath", "\"Name\"=\"No Path\"");
    hive.AddValue(base + "NoPath", "\"Connection\"=dword:00000001");
    hive.AddValue(base + "EmptyPath", "\"Name\"=\"Empty Path\"");
    hive.AddValue(base + "EmptyPath", "\"Pathname\"=\"\"");
    hive.AddValue(base + "TextConnection", "\"Name\"=\"Text Connection\"");
    hive.AddValue(base + "TextConnection",
                  std::string("\"Pathname\"=\"") + hosttest::kFile.path + "\"");
    // Connection stored as text, or as only two bytes, gives a type error rather than being
    // converted.
    hive.AddValue(base + "TextConnection", "\"Connection\"=\"1\"");
    hive.AddValue(base + "ShortConnection", "\"Name\"=\"Short Connection\"");
    hive.AddValue(base + "ShortConnection",
                  std::string("\"Pathname\"=\"") + hosttest::kFile.path + "\"");
    hive.AddValue(base + "ShortConnection", "\"Connection\"=hex(4):01,00");
    // Types 4 and 0xFFFFFFFF are read but not supported; type 0 is accepted, as Good Device shows.
    hive.AddPlugin("Four", "Connection Four", hosttest::kSerial.path, 4);
    hive.AddPlugin("Negative", "Connection Minus One", hosttest::kSerial2.path, 0xFFFFFFFFu);
    hive.AddPlugin("Good", "Good Device", hosttest::kFile.path, 0);
    hive.Write();

    ASSERT_TRUE(app.LoadRegisteredDevices());
    EXPECT_THAT(ui.messages,
                testing::UnorderedElementsAre(
                    "Device name error for subkey " + base + "Other-Purpose",
                    "Device name error for subkey " + base + "NameIsNumber",
                    "Dll path error for device No Path", "Dll path error for device Empty Path",
                    "Connection type error for device Text Connection",
                    "Connection type error for device Short Connection",
                    "Connection type not supported for device Connection Four",
                    "Connection type not supported for device Connection Minus One",
                    kNotAllLinked));
    // The other messages may come in any subkey order, but the summary is always last.
    EXPECT_EQ(ui.messages.back(), kNotAllLinked);
    EXPECT_THAT(Names(app.Devices()), ElementsAre("Good Device"));
    EXPECT_EQ(app.Devices().at("Good Device")->GetConnectionType(), 0);
}

// Two subkeys with one device name leave a single entry and no message.
TEST_F(PluginRegistry, SameNameTwiceKeepsOneEntryWithoutMessage) {
    hive.AddPlugin("First", "Twin", hosttest::kSerial.path, 1);
    hive.AddPlugin("Second", "Twin", hosttest::kSerial2.path, 1);
    hive.Write();

    ASSERT_TRUE(app.LoadRegisteredDevices());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(app.Devices().size(), 1u);
    // One of the two libraries serves the name; which one follows the hive's order.
    const std::string path = app.Devices().at("Twin")->GetDllPath();
    EXPECT_TRUE(path == hosttest::kSerial.path || path == hosttest::kSerial2.path);
}

// Loading still returns true when every plug-in fails; only the summary and an empty table remain.
TEST_F(PluginRegistry, EveryPluginFailingStillStartsWithAnEmptyTable) {
    Register(hosttest::kNoUpdate, 1);
    Register(hosttest::kMissingDep, 1);
    hive.Write();

    ASSERT_TRUE(app.LoadRegisteredDevices());
    EXPECT_EQ(ui.messages.back(), kNotAllLinked);
    EXPECT_TRUE(app.Devices().empty());
}

// With the parent key present but no Registered subkey, the load returns false with a query error.
TEST_F(PluginRegistry, MissingOrEmptyRegistrationKeyEndsStartUp) {
    hive.AddKey("SOFTWARE\\Velmora Group\\PanTegra");
    hive.Write();
    EXPECT_FALSE(app.LoadRegisteredDevices());
    EXPECT_THAT(ui.messages, ElementsAre("Error quering info for HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                                         "Velmora Group\\PanTegra\\Registered"));

    // Writing again replaces the hive file; messages are cleared so the second check sees only the
    // new message.
    hive.AddKey(hosttest::kRegistered);
    hive.Write();
    ui.messages.clear();
    EXPECT_FALSE(app.LoadRegisteredDevices());
    // An existing but empty Registered key also returns false, with its own message.
    EXPECT_THAT(ui.messages, ElementsAre("No managed devices registered"));
}

TEST(ConnectionScan, SerialPortsOfThePortsDirectoryAndFile) {
    devsim::PortsDirectory ports;
    // Each simulated device is listed in the ports directory that the scan reads.
    devsim::PtyDevice com3(ports, "COM3");
    devsim::PtyDevice com10(ports, "COM10");
    FakeHostUi ui;
    CPantegraApp app(ui);
    ASSERT_TRUE(app.ScanConnections());

    std::vector<std::string> names;
    for (const auto& [name, entry] : app.Connections()) {
        names.push_back(name);
        EXPECT_EQ(entry->GetName(), name);
        EXPECT_EQ(entry->InUse(), 0);
        // "File" is always added with type 3; serial ports get type 1; no connection starts in
        // use.
        EXPECT_EQ(entry->GetType(), name == "File" ? 3 : 1);
    }
    EXPECT_THAT(names, ElementsAre("COM10", "COM3", "File"));
}

// The index a plug-in is handed holds port numbers 1 to 256 only: a port beyond them is not
// offered, as it would open another port; every port offered opens itself.
TEST(ConnectionScan, OffersOnlyPortsThePluginsIndexOpens) {
    devsim::PortsDirectory ports;
    std::vector<std::unique_ptr<devsim::PtyDevice>> devices;
    // COM257 and COM300 lie beyond the 256 port numbers the index holds, so the scan leaves them
    // out.
    for (const char* name : {"COM1", "COM44", "COM256", "COM257", "COM300"}) {
        devices.push_back(std::make_unique<devsim::PtyDevice>(ports, name));
    }
    FakeHostUi ui;
    CPantegraApp app(ui);
    ASSERT_TRUE(app.ScanConnections());

    EXPECT_THAT(Names(app.Connections()), ElementsAre("COM1", "COM256", "COM44", "File"));
    for (const auto& [name, entry] : app.Connections()) {
        // Round trip: the index of each offered port must resolve to the same device path as its
        // own name.
        const int index = pantegra::GetPortIndex(entry->GetType(), name);
        if (entry->GetType() == pantegra::kConnectionSerial) {
            EXPECT_EQ(
                platform::SerialPort::ResolveDevicePath(platform::SerialPort::NameForIndex(index)),
                platform::SerialPort::ResolveDevicePath(name))
                << name << " opens port index " << index;
        }
    }
}

TEST(ConnectionScan, MachineWithoutSerialPortsHasOnlyFile) {
    devsim::PortsDirectory ports;
    FakeHostUi ui;
    CPantegraApp app(ui);
    // With no ports in the directory the scan still succeeds and lists only "File".
    ASSERT_TRUE(app.ScanConnections());
    ASSERT_EQ(app.Connections().size(), 1u);
    EXPECT_EQ(app.Connections().begin()->first, "File");
}

} // namespace
