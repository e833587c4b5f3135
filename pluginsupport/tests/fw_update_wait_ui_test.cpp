// The firmware progress dialog, offscreen, running real updates against the simulators.
#include "fw_test_profiles.h"
#include "fw_update_fixture.h"

#include "bootloader/framed_bootloader.h"
#include "bootloader/legacy_bootloader.h"
#include "pluginsupport_ui/FWUpdateWait.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace fwtest;

namespace {

// Only the ids these runs reach are listed. 61274 and 275 carry the same notice text, so the
// expected lists below compare one text for either profile.
const uikit::StringEntry kStrings[] = {
    {61264, "Firmware Update Successful!"},
    {61267, "Cannot enter bootloader mode"},
    {61274, "Turn OFF and ON the device in the next 5 seconds, then press OK"},
    {262, "FW Update Process: error during update"},
    {275, "Turn OFF and ON the device in the next 5 seconds, then press OK"},
};
const uikit::DialogEntry kDialogTexts[] = {{7026, 0, "Updating Firmware, please WAIT"}};

// What the dialog showed, seen from inside each message box.
struct Seen {
    // Message box texts in the order they were shown.
    QStringList texts;
    // Stays -1 unless a box appears after the engine has finished.
    int barAtResult = -1;
    bool engineFinishedAtResult = false;
    // Whether the dialog was still visible after Escape, Return and close() during the update.
    bool openAfterKeys = false;
    int result = 0;
};

class FwUpdateWaitTest : public ::testing::Test {
protected:
    // A Qt application must exist before any widget is created.
    void SetUp() override { uikit::test::EnsureApplication(); }

    // Runs the dialog over an engine that is set up like RunUpdate's; keys Escape and Enter
    // are pressed while the update runs.
    Seen RunDialog(std::uint8_t kind, const pluginsupport::FwUpdateProfile& profile,
                   const pluginsupport::FwPortSetup& setup, const QString& screenshot) {
        Seen seen;
        CRS232Handler port;
        OpenPort(port, setup);
        CS19Parser parser;
        CFWUpdate engine(profile);
        Configure(engine, kind, port, parser, text);

        CFWUpdateWait dialog(engine, resources);
        // The hook stands in for real message boxes, so nothing blocks the modal loop, and it
        // answers IDOK as if the user pressed OK. Only a box shown after the engine finished
        // records the bar value and a screenshot.
        const auto previous = uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            seen.texts << box.text;
            EXPECT_EQ(box.owner, &dialog);
            if (engine.IsFinished()) {
                seen.engineFinishedAtResult = true;
                seen.barAtResult = dialog.ProgressBar()->value();
                uikit::test::SaveScreenshot(&dialog, screenshot);
            }
            return uikit::IDOK;
        });
        // 300 ms into the modal loop, the three ways of leaving the dialog are tried while the
        // update runs. The framed test expects the dialog to stay open after all three.
        QTimer::singleShot(300, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QTest::keyClick(&dialog, Qt::Key_Return);
            dialog.close();
            seen.openAfterKeys = dialog.isVisible();
        });
        seen.result = dialog.DoModal();
        // EXPECT failures do not return, so the previous hook is always put back.
        uikit::SetMessageBoxHook(previous);
        return seen;
    }

    uikit::CResourceModule resources{uikit::MakeResourceTables(kStrings, kDialogTexts)};
    devsim::PortsDirectory ports;
    std::vector<std::uint8_t> image = Pattern(120);
    // 120 bytes at 0x2000 in 32-byte records: 32, 32, 32 and 24.
    std::string text = MakeS19(image, 0x2000, 32);
};

} // namespace

// The framed kind shows the power-cycle notice before the result box, and the bar reads 100 when
// the result appears.
TEST_F(FwUpdateWaitTest, FramedUpdateShowsNoticeProgressAndResult) {
    devsim::FramedBootloaderSim sim(ports, "COM3");
    const Seen seen = RunDialog(CFWUpdate::kFramed, fwtest::kKeySystemFwProfile,
                                fwtest::kKeySystemFramedPort, "fw_update_wait_framed");
    EXPECT_EQ(seen.texts,
              (QStringList{"Turn OFF and ON the device in the next 5 seconds, then press OK",
                           "Firmware Update Successful!"}));
    EXPECT_TRUE(seen.engineFinishedAtResult);
    EXPECT_EQ(seen.barAtResult, 100);
    EXPECT_TRUE(seen.openAfterKeys);
    EXPECT_EQ(seen.result, uikit::IDCANCEL);
    EXPECT_EQ(sim.FlashedImage(), image);
}

TEST_F(FwUpdateWaitTest, LegacyUpdateShowsNoNotice) {
    devsim::LegacyBootloaderOptions options;
    // This unlock answer makes the legacy engine fail to enter the bootloader, so the result box
    // is the only box, with no notice before it.
    options.unlockAnswer = 2;
    devsim::LegacyBootloaderSim sim(ports, "COM3", options);
    const Seen seen = RunDialog(CFWUpdate::kLegacy, fwtest::kKeySystemFwProfile,
                                fwtest::kKeySystemLegacyPort, "fw_update_wait_legacy");
    EXPECT_EQ(seen.texts, QStringList{"Cannot enter bootloader mode"});
    EXPECT_EQ(seen.result, uikit::IDCANCEL);
}

TEST_F(FwUpdateWaitTest, ValidatorTextsAndCaption) {
    devsim::FramedBootloaderOptions options;
    // The second data frame is refused on every try, so the validator profile's error text 262
    // follows the notice.
    options.faults = {{bootloader::kCmdData, 2, -1, devsim::ReplyFault::Refuse}};
    devsim::FramedBootloaderSim sim(ports, "COM3", options);
    const Seen seen = RunDialog(CFWUpdate::kFramed, fwtest::kValidatorFwProfile,
                                fwtest::kValidatorFramedPort, "fw_update_wait_validator");
    EXPECT_EQ(seen.texts,
              (QStringList{"Turn OFF and ON the device in the next 5 seconds, then press OK",
                           "FW Update Process: error during update"}));
    EXPECT_EQ(seen.barAtResult, 100);
}
