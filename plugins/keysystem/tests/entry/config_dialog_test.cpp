// The settings dialog, offscreen: what it shows after loading, what OK stores, what Cancel
// leaves, and its browse buttons with the file chooser answered by the test.
#include "entry_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "ui/ConfigDialog.h"
#include "ui/KeySystemTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

using entrytest::Stored;
using namespace tolvane;

namespace {

// Each test starts from settings saved in SetUp and a dialog that loaded them when shown.
class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The serial-number options are saved as on with file names, so the tests can show that
        // the dialog disables and empties them anyway and that OK stores them as off.
        tolvaneSettings.SeparateDeviceNumbers = 1;
        tolvaneSettings.DeviceNumbersFile = "/srv/devices.txt";
        tolvaneSettings.SeparateKeyNumbers = 1;
        tolvaneSettings.KeyNumbersFile = "/srv/keys.txt";
        tolvaneSettings.ProductionModeFile = "/srv/prod/mode.tlm";
        tolvaneSettings.ProductionPriceFile = "/srv/prod/price.tlp";
        tolvaneSettings.ProductionValidatorFile = "/srv/prod/validators.tlv";
        // No control edits this value; after OK it is checked to be kept at 4711.
        tolvaneSettings.TL_Serial = 4711;
        // ASSERT_TRUE stops the test before the dialog opens if saving fails.
        ASSERT_TRUE(CConfig().Save());
        dialog.show();
    }
    // The browse test's hook captures its locals by reference, so it is cleared before those
    // locals are gone.
    void TearDown() override { uikit::SetFileDialogHook({}); }

    // A missing or differently typed control fails the expectation with its id in the message.
    template <class W> W* Control(int id) {
        auto* w = qobject_cast<W*>(uikit::FindControl(&dialog, id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Id 1 is the button whose click ends the dialog with IDOK in these tests.
    void PressOk() { QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton); }

    // Members are built in declaration order, so the application scope and the private hives exist
    // before the dialog is constructed, and the dialog is destroyed first.
    uikit::test::ApplicationScope app;
    entrytest::PrivateHives hives;
    CConfigDialog dialog;
};

TEST_F(ConfigDialogTest, ShowsTheStoredSettingsWithTheFileFieldsFollowingMassProduction) {
    EXPECT_EQ(dialog.windowTitle(), "Configuration");
    EXPECT_EQ(Control<QCheckBox>(kIdMassProduction)->text(), "Activate Mass Production Support");
    EXPECT_TRUE(Control<QCheckBox>(kIdMaskCodes)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(kIdMaskCodes)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(kIdLimitRechargeKey)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(kIdMassProduction)->isChecked());

    // The serial-number groups are off and empty whatever was stored.
    for (int id : {kIdDeviceNumbersGroup, kIdSeparateDeviceNumbers, kIdDeviceNumbersFile,
                   kIdBrowseDeviceNumbers, kIdKeyNumbersGroup, kIdSeparateKeyNumbers,
                   kIdKeyNumbersFile, kIdBrowseKeyNumbers}) {
        EXPECT_FALSE(uikit::FindControl(&dialog, id)->isEnabled()) << id;
    }
    EXPECT_EQ(Control<QLineEdit>(kIdDeviceNumbersFile)->text(), "");
    EXPECT_FALSE(Control<QCheckBox>(kIdSeparateKeyNumbers)->isChecked());

    // Without mass production the default files are kept but cannot be edited.
    const int followers[] = {kIdModeFileGroup,   kIdPriceFileGroup,     kIdModeFile,
                             kIdPriceFile,       kIdValidatorFile,      kIdBrowseModeFile,
                             kIdBrowsePriceFile, kIdBrowseValidatorFile};
    EXPECT_EQ(Control<QLineEdit>(kIdModeFile)->text(), "/srv/prod/mode.tlm");
    for (int id : followers) {
        EXPECT_FALSE(uikit::FindControl(&dialog, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Control<QGroupBox>(kIdValidatorFileGroup)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(kIdMassProduction)->isEnabled());

    // Turning mass production on enables every follower; the screenshot is taken in that state,
    // and turning it off disables them again.
    Control<QCheckBox>(kIdMassProduction)->click();
    for (int id : followers) {
        EXPECT_TRUE(uikit::FindControl(&dialog, id)->isEnabled()) << id;
    }
    uikit::test::SaveScreenshot(&dialog, "keysystem_config_dialog");
    Control<QCheckBox>(kIdMassProduction)->click();
    EXPECT_FALSE(Control<QLineEdit>(kIdModeFile)->isEnabled());
}

TEST_F(ConfigDialogTest, OkStoresEverySettingAndClearsTheSerialNumberFiles) {
    // Each click flips the loaded state: ExtendedEVA and Ignore120Prices go from 0 to 1, masking
    // and the recharge limit from 1 to 0, as the stored values below confirm.
    Control<QCheckBox>(kIdExtendedEva)->click();
    Control<QCheckBox>(kIdMaskCodes)->click();
    Control<QCheckBox>(kIdLimitRechargeKey)->click();
    Control<QCheckBox>(kIdIgnore120Prices)->click();
    PressOk();
    EXPECT_EQ(dialog.result(), uikit::IDOK);

    EXPECT_EQ(Stored("ExtendedEVA")->dword, 1u);
    EXPECT_EQ(Stored("PwdFields")->dword, 0u);
    EXPECT_EQ(Stored("LimitRechargeKey")->dword, 0u);
    // Stored as off and empty although SetUp saved them as on with paths.
    EXPECT_EQ(Stored("SeparateDeviceNumbers")->dword, 0u);
    EXPECT_EQ(Stored("DeviceNumbersFile")->text, "");
    EXPECT_EQ(Stored("SeparateKeyNumbers")->dword, 0u);
    EXPECT_EQ(Stored("KeyNumbersFile")->text, "");
    // Names behind a disabled mass production are saved unchanged; hidden values are kept.
    EXPECT_EQ(Stored("MassProduction")->dword, 0u);
    EXPECT_EQ(Stored("ProductionPriceFile")->text, "/srv/prod/price.tlp");
    EXPECT_EQ(Stored("TL_Serial")->dword, 4711u);
    // "Ignore 120 prices" lives in memory only.
    EXPECT_EQ(tolvaneSettings.Ignore120Prices, 1u);
    EXPECT_FALSE(Stored("Ignore120Prices"));

    // The masking choice survives the next load (and the next dialog shows it).
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tolvaneSettings.PwdFields, 0u);
    // A second dialog shows what Load brought back; Ignore120Prices still shows checked because
    // the setting in memory was not reset.
    CConfigDialog again;
    again.show();
    EXPECT_FALSE(qobject_cast<QCheckBox*>(uikit::FindControl(&again, kIdMaskCodes))->isChecked());
    EXPECT_TRUE(
        qobject_cast<QCheckBox*>(uikit::FindControl(&again, kIdIgnore120Prices))->isChecked());
}

TEST_F(ConfigDialogTest, OkReportsSettingsThatCouldNotBeStored) {
    // A hive whose folder is a plain file cannot be written.
    const std::string blocker = hives.Dir() + "/not-a-folder";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The hive path lies inside a plain file, so saving fails, yet the dialog still closes with
    // IDOK and the setting in memory has changed.
    testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", blocker + "/HKCU.reg");
    uikit::test::MessageBoxRecorder boxes;
    Control<QCheckBox>(kIdExtendedEva)->click();
    PressOk();
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Failed to save some registry values"}));
    EXPECT_EQ(dialog.result(), uikit::IDOK);
    EXPECT_EQ(tolvaneSettings.ExtendedEVA, 1u);
}

TEST_F(ConfigDialogTest, ATooLongFileNameIsRefusedBeforeAnythingIsStored) {
    uikit::test::MessageBoxRecorder boxes;
    Control<QCheckBox>(kIdMassProduction)->click();
    Control<QCheckBox>(kIdExtendedEva)->click();
    QString name;
    // The name alternates é and a: 128 é and 127 a, 255 characters. After one chop 254 characters
    // remain but 381 UTF-8 bytes, so the limit counts characters.
    for (int i = 0; i < 255; ++i) {
        name += i % 2 == 0 ? QStringLiteral("é") : QStringLiteral("a");
    }
    Control<QLineEdit>(kIdModeFile)->setText(name);
    PressOk();
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Enter no more than 254 characters."}));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open for a shorter name";
    EXPECT_EQ(Stored("ExtendedEVA")->dword, 0u) << "nothing was stored";
    EXPECT_EQ(Stored("ProductionModeFile")->text, "/srv/prod/mode.tlm");

    name.chop(1);
    Control<QLineEdit>(kIdModeFile)->setText(name);
    PressOk();
    EXPECT_EQ(dialog.result(), uikit::IDOK);
    EXPECT_EQ(QString::fromStdString(Stored("ProductionModeFile")->text), name);
}

TEST_F(ConfigDialogTest, CancelLeavesTheRegistryAsItWas) {
    Control<QCheckBox>(kIdExtendedEva)->click();
    Control<QCheckBox>(kIdIgnore120Prices)->click();
    // Id 2 rejects the dialog; neither the registry nor Ignore120Prices in memory changes.
    QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Stored("ExtendedEVA")->dword, 0u);
    EXPECT_EQ(Stored("SeparateKeyNumbers")->dword, 1u);
    EXPECT_EQ(Stored("KeyNumbersFile")->text, "/srv/keys.txt");
    EXPECT_EQ(tolvaneSettings.Ignore120Prices, 0u);
}

TEST_F(ConfigDialogTest, BrowseButtonsPutTheChosenFileIntoTheirFieldOnly) {
    Control<QCheckBox>(kIdMassProduction)->click();
    Control<QLineEdit>(kIdModeFile)->setText("/typed/mode.tlm");

    std::vector<uikit::FileDialogRequest> asked;
    std::optional<QString> answer = QStringLiteral("/chosen/price.tlp");
    // The hook stands in for the file chooser: it records each request and returns answer, where
    // an empty optional is a cancelled choice.
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    QTest::mouseClick(Control<QPushButton>(kIdBrowsePriceFile), Qt::LeftButton);
    answer.reset(); // cancelled
    QTest::mouseClick(Control<QPushButton>(kIdBrowseValidatorFile), Qt::LeftButton);
    answer = QStringLiteral("/chosen/other.tlv");
    // The cancelled validator browse leaves its field alone, the second one fills it, and the
    // price browse does not touch the mode name typed before.
    QTest::mouseClick(Control<QPushButton>(kIdBrowseValidatorFile), Qt::LeftButton);

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Select file to load");
    EXPECT_EQ(asked[0].filter, "Tolvane Price files (*.tlp)|*.tlp||");
    EXPECT_EQ(asked[0].defaultExtension, "tlp");
    EXPECT_EQ(asked[0].owner, &dialog);
    EXPECT_EQ(asked[1].filter, "Tolvane Validator files (*.tlv)|*.tlv||");
    // QtFileFilter keeps only the name part of the bar-separated filter.
    EXPECT_EQ(uikit::QtFileFilter(asked[1].filter), "Tolvane Validator files (*.tlv)");
    EXPECT_EQ(Control<QLineEdit>(kIdPriceFile)->text(), "/chosen/price.tlp");
    EXPECT_EQ(Control<QLineEdit>(kIdModeFile)->text(), "/typed/mode.tlm");
    EXPECT_EQ(Control<QLineEdit>(kIdValidatorFile)->text(), "/chosen/other.tlv");

    PressOk();
    EXPECT_EQ(Stored("MassProduction")->dword, 1u);
    EXPECT_EQ(Stored("ProductionModeFile")->text, "/typed/mode.tlm");
    EXPECT_EQ(Stored("ProductionPriceFile")->text, "/chosen/price.tlp");
    EXPECT_EQ(Stored("ProductionValidatorFile")->text, "/chosen/other.tlv");
}

// Name and pattern alternate between single bars and the list ends at the double bar; the pairs
// are joined with ;;, *.* becomes *, and ; inside a pattern becomes a space.
TEST(FileFilterTest, EveryFileMatchesAllFilesAndTheListEndsAtTheDoubleBar) {
    EXPECT_EQ(uikit::QtFileFilter("Firmware Encrypted Files (*.vms)|*.vms|All Files (*.*)|*.*||"),
              "Firmware Encrypted Files (*.vms);;All Files (*)");
    EXPECT_EQ(uikit::QtFileFilter("Pictures (*.png;*.jpg)|*.png;*.jpg||"),
              "Pictures (*.png *.jpg)");
}

} // namespace
