// Device_UpdateFirmware through the real serial layer: a reader found by the ping restarts
// into its bootloader (framed for a ModBus reader, byte-echo for a legacy one) while the user
// chooses the firmware file, and the update runs behind the progress dialog.
#include "entry_fixture.h"

#include <gmock/gmock.h>

#include <QProgressBar>

#include "bootloader/framed_bootloader.h"
#include "bootloader/legacy_bootloader.h"
#include "common/plugin_interface.h"
#include "firmware_image.h"
#include "firmware_test_util.h"
#include "harness/restarting_device.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/serial_port.h"
#include "pluginsupport/FirmwareContainer.h"
#include "uikit/file_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Zero-based port number: 2 is COM3.
constexpr std::uint8_t kCom3 = 2;
// The load address written into the S19 records, which the framed bootloader must report back.
constexpr std::uint16_t kStart = 0x4000;

// What the user did and saw during one update.
struct UpdateOutcome {
    std::int32_t result = -1;
    int releases = 0;
    // Every file dialog request, in order. An empty list shows the update stopped before asking
    // for a file.
    std::vector<uikit::FileDialogRequest> fileDialogs;
    std::vector<std::uint32_t> messages; // string ids (0 for a plain text)
    std::vector<QString> texts;
};

class FirmwareUpdateTest : public ::testing::Test {
protected:
    // Builds a 150-byte pattern image and writes it as S19 records at kStart. It then encrypts
    // that file with openssl triple-DES CBC, using the key derived from the default key material
    // and a zero IV, to make fw.vms. damaged.vms holds 24 bytes that the tests expect not to
    // decrypt.
    void SetUp() override {
        const std::vector<std::uint8_t> material(pluginsupport::kDefaultFirmwareKeyMaterial.begin(),
                                                 pluginsupport::kDefaultFirmwareKeyMaterial.end());
        image = fwtest::Pattern(150);
        WriteWholeFile(files.File("fw.s19"), fwtest::MakeS19(image, kStart, 16));
        const auto key = pluginsupport::DeriveFirmwareKey(material);
        const auto r = devsim::RunProgram({"openssl", "enc", "-des-ede3-cbc", "-K",
                                           fwtest::Hex(key), "-iv", "0000000000000000", "-in",
                                           files.File("fw.s19"), "-out", files.File("fw.vms")});
        // Without a result from openssl there is no encrypted firmware, so the test stops here.
        ASSERT_TRUE(r.has_value());
        WriteWholeFile(files.File("damaged.vms"), std::string(24, 'x'));
    }
    // Clears the hook so no later dialog calls a lambda that captures this fixture's finished
    // Update.
    void TearDown() override { uikit::SetFileDialogHook({}); }

    // Runs the export; `choose` answers the file dialog (the reader restarts meanwhile).
    UpdateOutcome Update(std::function<std::optional<QString>()> choose) {
        // Message boxes are recorded only while `boxes` lives, that is, for the span of this one
        // update.
        UpdateOutcome run;
        uikit::test::MessageBoxRecorder boxes;
        entrytest::ReleaseCounter counter;
        uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
            run.fileDialogs.push_back(r);
            return choose();
        });
        run.result = Device_UpdateFirmware(nullptr, kCom3, &entrytest::ReleaseCounter::Callback,
                                           &counter, 1);
        // The counter's calls show how many times Device_UpdateFirmware handed the connection back
        // through the release callback.
        run.releases = counter.calls;
        for (const auto& box : boxes.Boxes()) {
            run.messages.push_back(box.stringId);
            run.texts.push_back(box.text);
        }
        return run;
    }

    // The reader restarts into its bootloader and the user picks `file`.
    std::function<std::optional<QString>()> RestartAndChoose(const std::string& file) {
        // The switch to COM2 runs inside the dialog answer, that is, while Device_UpdateFirmware
        // waits for the file. This is the moment the reader restarts into its bootloader. EXPECT
        // is used because a lambda that returns a value cannot ASSERT.
        return [this, file] {
            EXPECT_TRUE(device.SwitchTo("COM2"));
            return std::optional<QString>(QString::fromStdString(files.File(file)));
        };
    }

    // Opening COM3 exclusively succeeds only if the update closed the port again.
    static bool PortIsFree() {
        platform::SerialPort other;
        const bool opened = other.Open("\\\\.\\COM3");
        other.Close();
        return opened;
    }

    uikit::test::ApplicationScope app;
    entrytest::PrivateHives hives;
    TempDir files;
    std::vector<std::uint8_t> image;
    devsim::PortsDirectory ports;
    // Members are built in declaration order, so `ports` must come before `device`, which takes
    // it.
    devsim::RestartingDevice device{ports, "COM3"};
};

TEST_F(FirmwareUpdateTest, ModBusReaderIsUpdatedThroughTheFramedBootloader) {
    devsim::ModbusReaderSim reader(device.Inside(), "COM1");
    devsim::FramedBootloaderSim bootloader(device.Inside(), "COM2");
    ASSERT_TRUE(device.SwitchTo("COM1"));

    const UpdateOutcome run = Update(RestartAndChoose("fw.vms"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.releases, 1);
    ASSERT_EQ(run.fileDialogs.size(), 1u);
    EXPECT_EQ(run.fileDialogs[0].title, "Select Firmware file");
    EXPECT_EQ(run.fileDialogs[0].filter,
              "Firmware Encrypted Files (*.vms)|*.vms|All Files (*.*)|*.*||");
    EXPECT_EQ(run.fileDialogs[0].owner, nullptr);
    // The power-cycle notice, then the outcome.
    EXPECT_THAT(run.messages, ElementsAre(61274u, 61264u));
    EXPECT_EQ(run.texts.back(), "Firmware Update Successful!");
    std::uint32_t start = 0;
    // FlashedImage returns the bytes written and stores the reported start address through the
    // pointer.
    EXPECT_EQ(bootloader.FlashedImage(&start), image);
    EXPECT_EQ(start, kStart);
    EXPECT_TRUE(bootloader.Exited());
    EXPECT_TRUE(PortIsFree());
}

TEST_F(FirmwareUpdateTest, LegacyReaderIsUpdatedThroughTheByteEchoBootloader) {
    devsim::LegacyReaderSim reader(device.Inside(), "COM1");
    devsim::LegacyBootloaderSim bootloader(device.Inside(), "COM2");
    ASSERT_TRUE(device.SwitchTo("COM1"));

    const UpdateOutcome run = Update(RestartAndChoose("fw.vms"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.releases, 1);
    // The legacy path shows only the outcome box.
    EXPECT_THAT(run.messages, ElementsAre(61264u)); // no power-cycle notice
    EXPECT_EQ(bootloader.FlashedImage(), image);
    EXPECT_TRUE(bootloader.Finished());
    EXPECT_TRUE(PortIsFree());
}

TEST_F(FirmwareUpdateTest, CancelledOrUnreadableFileStillGivesTheConnectionBack) {
    devsim::ModbusReaderSim reader(device.Inside(), "COM1");
    ASSERT_TRUE(device.SwitchTo("COM1"));

    UpdateOutcome run = Update([] { return std::optional<QString>(); });
    // A cancelled dialog still counts as a handled update: result 1, one release, no box.
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.releases, 1);
    EXPECT_THAT(run.messages, IsEmpty());
    EXPECT_TRUE(PortIsFree());

    // A missing file gives two boxes, the last saying that decryption failed.
    run = Update([this] { return QString::fromStdString(files.File("missing.vms")); });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.releases, 1);
    EXPECT_THAT(run.messages, ElementsAre(61260u, 61259u));
    EXPECT_EQ(run.texts.back(), "Error decrypting firmware file!");

    // A file that does not decrypt says one thing: the crypto layer's own text ("Bad Data.")
    // tells a technician nothing more.
    run = Update([this] { return QString::fromStdString(files.File("damaged.vms")); });
    // For the damaged file only the release and the single box are checked, not the result.
    EXPECT_EQ(run.releases, 1);
    EXPECT_THAT(run.messages, ElementsAre(61259u));
    EXPECT_TRUE(PortIsFree());
}

TEST_F(FirmwareUpdateTest, NoReaderMeansNoFileDialogAndNoRelease) {
    const UpdateOutcome run = Update([] { return std::optional<QString>(); });
    // Without a reader the ping fails. The update returns 0 before any dialog, and nothing is
    // released.
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.releases, 0);
    EXPECT_THAT(run.fileDialogs, IsEmpty());
    EXPECT_THAT(run.messages, IsEmpty());
}

} // namespace
