// The plug-in's exports: the ping through Serilon, the version outputs, the firmware answer
// and a window opened and closed through Device_StartDialog.
#include "window/window_fixture.h"

#include <serilon/Serilon.h>

#include "common/plugin_interface.h"

#include <harness/noisy_line.h>

extern "C" std::int32_t QV7_GetCCTDllVersion(std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                             std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                             std::int32_t*);

namespace {

class ExportsTest : public mdbtest::WindowTest {};

} // namespace

TEST_F(ExportsTest, PingAnswersForTheInterfaceOnly) {
    EXPECT_EQ(Device_Ping(2), 1);
    sim.SetProductCode("MDB INT REV 10");
    EXPECT_EQ(Device_Ping(2), 0);
    EXPECT_EQ(Device_Ping(30), 0); // no such port
}

// Another protocol's device, or a noisy cable: the line never goes quiet, and after its three
// attempts the ping says no interface is there.
TEST_F(ExportsTest, PingOnALineThatNeverGoesQuietSaysNo) {
    devsim::NoisyLine noisy(ports, "COM5");
    EXPECT_EQ(Device_Ping(4), 0);
    EXPECT_TRUE(noisy.HostWroteOnly({2, 0, 1, 244, 9}, 3, 20000)); // the product code, asked
}

TEST_F(ExportsTest, FirmwareUpdateSaysThereIsNoneAndReleases) {
    EXPECT_EQ(Device_UpdateFirmware(&frame, 2, &mdbtest::ReleaseCounter::Callback, &released, 1),
              1);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"This device has no Firmware Update capability"}));
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(sim.Slave().Requests().empty());
}

TEST_F(ExportsTest, VersionsComeFromTheBlocksOfPluginAndLibrary) {
    std::uint8_t v[6] = {};
    std::int32_t year = 0;
    // The test program carries no version block of its own: every output is 0.
    EXPECT_EQ(Device_GetDllVersion(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year), 1);
    std::uint8_t s[6] = {9, 9, 9, 9, 9, 9};
    std::int32_t serilonYear = 0;
    EXPECT_EQ(QV7_GetCCTDllVersion(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &serilonYear), 1);
    std::uint8_t e[6] = {};
    std::int32_t expectedYear = 0;
    CCT_GetCurrentDllInfo(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &expectedYear);
    EXPECT_EQ(std::vector<int>(s, s + 6), std::vector<int>(e, e + 6));
    EXPECT_EQ(serilonYear, expectedYear);
}

TEST_F(ExportsTest, StartDialogOpensTheWindowAndReturnsOneEvenWhenItFails) {
    EXPECT_EQ(Device_StartDialog(&frame, 2, &mdbtest::ReleaseCounter::Callback, &released, 1), 1);
    auto windows = frame.findChildren<tq3mdb::CTQ3MDB_MainDialog*>();
    ASSERT_EQ(windows.size(), 1);
    window = windows.front();
    ASSERT_TRUE(mdbtest::WaitFor([&] { return window->Button(tq3mdb::kIdWrite)->isEnabled(); }));
    Close();
    EXPECT_EQ(released.calls, 1);

    // A frame without an MDI area: nothing shown, the connection given back.
    QMainWindow bare;
    EXPECT_EQ(Device_StartDialog(&bare, 2, &mdbtest::ReleaseCounter::Callback, &released, 2), 1);
    EXPECT_EQ(released.calls, 2);
}
