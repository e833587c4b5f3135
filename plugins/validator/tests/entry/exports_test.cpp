// The exports without the host: the version exports, and the
// firmware update through the real serial layer into the validator's bootloader at 38400.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/plugin_interface.h"
#include "firmware_image.h" // Pattern
#include "firmware_test_util.h"
#include "harness/run_program.h"
#include "platform/serial_port.h"
#include "pluginsupport/FirmwareContainer.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/file_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"

// Declared here with C linkage; the test expects 1 and a positive year back.
extern "C" std::int32_t QV7_GetCCTDllVersion(std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                             std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                             std::int32_t*);

namespace {

// The port index the exports are given for the simulator opened on "COM3".
constexpr std::uint8_t kCom3 = 2;
// Matches the -offset given to srec_cat in SetUp, so the bootloader must report this as the
// image's start.
constexpr std::uint16_t kStart = 0x4000;

using validator_test::ReleaseCounter;

// True only when another open of COM3 succeeds, that is, when the update released the port; it
// closes again at once so later checks can open it.
bool PortIsFree() {
    platform::SerialPort other;
    const bool opened = other.Open("\\\\.\\COM3");
    other.Close();
    return opened;
}

TEST(ValidatorVersions, OwnBlockAndSerilons) {
    std::uint8_t a = 0, b = 0, c = 0, build = 0, day = 0, month = 0;
    std::int32_t year = 0;
    EXPECT_EQ(QV7_GetCCTDllVersion(&a, &b, &c, &build, &day, &month, &year), 1);
    EXPECT_GT(year, 0); // libSerilon.so's own block
}

class ValidatorFirmware : public ::testing::Test {
protected:
    // Builds the file the user picks: a pattern image turned into S-records at 0x4000, then
    // encrypted with triple DES in CBC mode under the key derived from the default key material;
    // either tool failing stops the test.
    void SetUp() override {
        // The image as the maker's tools write it: srec_cat's S-records with CR LF line ends.
        image = fwtest::Pattern(150);
        fwtest::WriteFile(files.File("fw.bin"), image);
        ASSERT_TRUE(devsim::RunProgram({"srec_cat", files.File("fw.bin"), "-binary", "-offset",
                                        "0x4000", "-o", files.File("fw.s19"), "-motorola",
                                        "-address-length=2", "-obs=16", "-crlf"})
                        .has_value());
        const std::vector<std::uint8_t> material(pluginsupport::kDefaultFirmwareKeyMaterial.begin(),
                                                 pluginsupport::kDefaultFirmwareKeyMaterial.end());
        const auto key = pluginsupport::DeriveFirmwareKey(material);
        ASSERT_TRUE(devsim::RunProgram({"openssl", "enc", "-des-ede3-cbc", "-K", fwtest::Hex(key),
                                        "-iv", "0000000000000000", "-in", files.File("fw.s19"),
                                        "-out", files.File("fw.vms")})
                        .has_value());
    }
    // The hook's lambda captures this fixture and Update's `choose` by reference, so it must not
    // outlive the test.
    void TearDown() override { uikit::SetFileDialogHook({}); }

    // Every file dialog the export opens records its title and answers with `choose()`; the return
    // is the export's own result.
    std::int32_t Update(std::function<std::optional<QString>()> choose) {
        uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
            titles.push_back(r.title);
            return choose();
        });
        return Device_UpdateFirmware(nullptr, kCom3, &ReleaseCounter::Callback, &released, 1);
    }

    uikit::test::ApplicationScope app;
    testsupport::TempDir files;
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", files.File("HKLM.reg")};
    std::vector<std::uint8_t> image;
    devsim::PortsDirectory ports;
    ReleaseCounter released;
    std::vector<QString> titles;
};

TEST_F(ValidatorFirmware, ImageReachesTheBootloaderAt38400) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    uikit::test::MessageBoxRecorder boxes;
    // The user chooses the file, then switches the validator off and on (the notice).
    const std::int32_t result = Update([&] {
        sim.PowerCycleIntoBootloader();
        return std::optional<QString>(QString::fromStdString(files.File("fw.vms")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(released.calls, 1);
    EXPECT_EQ(titles, std::vector<QString>{"Select FW file"});
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{
                                 "Turn OFF and ON the device in the next 5 seconds, then press OK",
                                 "FW Update Succeeded"}));
    std::uint32_t start = 0;
    EXPECT_EQ(sim.Bootloader().FlashedImage(&start), image);
    EXPECT_EQ(start, kStart);
    EXPECT_TRUE(sim.Bootloader().Exited());
    // The line ends at 38400, showing the export switched speed for the bootloader.
    EXPECT_EQ(sim.Bootloader().Device().LineBaud(), 38400u);
    EXPECT_TRUE(PortIsFree());
}

// Five cases share one fixture: released.calls rises by one per Update, so the release callback
// runs on every path, including a cancelled choice and a busy port.
TEST_F(ValidatorFirmware, RefusedFrameCancelledChoiceAndBusyPort) {
    devsim::validator::ValidatorSim sim(ports, "COM3");
    {
        devsim::FramedBootloaderOptions options;
        // With one Refuse fault set on the bootloader, the export still returns 1, and its last
        // box says the update could not start.
        options.faults.push_back({0x29, 1, -1, devsim::ReplyFault::Refuse});
        sim.Bootloader().SetOptions(options);
        uikit::test::MessageBoxRecorder boxes;
        EXPECT_EQ(Update([&] {
                      sim.PowerCycleIntoBootloader();
                      return std::optional<QString>(QString::fromStdString(files.File("fw.vms")));
                  }),
                  1);
        EXPECT_EQ(boxes.Texts().back(), "FW Update Process: cannot start");
        EXPECT_EQ(released.calls, 1);
    }
    {
        uikit::test::MessageBoxRecorder boxes;
        // An empty choice means the user cancelled: no box, result 1.
        EXPECT_EQ(Update([] { return std::optional<QString>(); }), 1);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(released.calls, 2);
    }
    {
        uikit::test::MessageBoxRecorder boxes;
        // A missing file shows the open failure and then the decryption failure.
        EXPECT_EQ(Update([&] { return QString::fromStdString(files.File("missing.vms")); }), 1);
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<QString>{"Cannot open encrypted file", "Error decrypting file"}));
        EXPECT_EQ(released.calls, 3);
    }
    {
        // A file that is no firmware of this key: one message, not the decryption library's
        // own text before it.
        fwtest::WriteFile(files.File("bad.vms"), std::vector<std::uint8_t>(64, 0x5A));
        uikit::test::MessageBoxRecorder boxes;
        EXPECT_EQ(Update([&] { return QString::fromStdString(files.File("bad.vms")); }), 1);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error decrypting file"});
        EXPECT_EQ(released.calls, 4);
    }
    {
        // A port held open here makes the busy-port case the only one returning 0.
        platform::SerialPort holder;
        ASSERT_TRUE(holder.Open("\\\\.\\COM3"));
        uikit::test::MessageBoxRecorder boxes;
        EXPECT_EQ(Update([] { return std::optional<QString>(); }), 0);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Cannot open serial port"});
        EXPECT_EQ(released.calls, 5);
        EXPECT_EQ(titles.size(), 4u); // no file dialog for a busy port
    }
    // After all five cases, nothing keeps COM3 open.
    EXPECT_TRUE(PortIsFree());
}

} // namespace
