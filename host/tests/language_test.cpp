// The program started in Italian with the host's real satellite beside it: its own texts and
// those of the UI framework (standard buttons, its own messages) are Italian, and so are the
// splash's version text and the notice that no help is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "connect_dialog_answer.h"
#include "fixture_control.h"
#include "harness/pty_device.h"
#include "host/command_ids.h"
#include "host/connect_new_device_dlg.h"
#include "host/host_resources.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "host/splash_wnd.h"
#include "platform/dynload.h"
#include "platform/registry.h"
#include "test_hive.h"
#include "uikit/framework_texts.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/translation_check.h"

namespace {

TEST(ProgramLanguage, ItalianSatelliteAlsoTranslatesTheFrameworksTexts) {
    uikit::test::EnsureApplication();
    hosttest::ResetFixtures();
    hosttest::TempDir home;
    hosttest::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    platform::Registry::SetDword(platform::Hive::CurrentUser, "Software\\Velmora Group\\Pantegra",
                                 "LanguageId", 0x0410);
    hosttest::TestHive hive;
    hive.AddPlugin("Serial-Release", hosttest::kSerial.name, hosttest::kSerial.path, 1);
    hive.Write();
    uikit::test::MessageBoxRecorder boxes;
    {
        pantegra::CPantegraProgram program;
        ASSERT_TRUE(program.InitInstance());
        ASSERT_EQ(program.App().Language().CurrentLanguage(), 0x0410);
        ASSERT_NE(pantegra::CSplashWnd::Instance(), nullptr);
        EXPECT_EQ(pantegra::CSplashWnd::Instance()->VersionText().toStdString(),
                  " Versione  1.0.0.0 - Build 12/12/2026/1");
        EXPECT_EQ(uikit::FrameworkString(uikit::FrameworkText::EnterIntegerBetween).toStdString(),
                  "Inserire un numero intero tra %1 e %2.");

        pantegra::CConnectNewDeviceDlg dialog(pantegra::ConnectDialogMode::ConnectNewDevice,
                                              &program.Frame());
        dialog.SetCollections(program.App().Devices(), program.App().Connections());
        dialog.OnInitDialog();
        dialog.show();
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Collega nuovo dispositivo");
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Annulla");
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "OK");
        uikit::test::SaveScreenshot(&dialog, "host_connect_dialog_italian");

        program.Frame().Command(pantegra::kIdHelpTopics)->trigger();
        ASSERT_EQ(boxes.Texts(),
                  std::vector<QString>{"Nessuna guida \u00e8 installata per questo programma."});
    }
    // The program gone, the framework speaks its own language again.
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
    EXPECT_EQ(uikit::FrameworkString(uikit::FrameworkText::EnterIntegerBetween).toStdString(),
              "Enter an integer between %1 and %2.");
}

// "Autodetect" heads both lists of Connect New Device and of Firmware Update and is chosen,
// whatever the word is in the language in force (in Italian it sorts after the ports); the
// names after it stay sorted. Confirmed as it opens, the dialog autodetects: the device that
// answers only on the second port is found there.
TEST(ProgramLanguage, AutodetectHeadsBothListsAndIsChosenInEveryLanguage) {
    const struct {
        std::uint32_t language;
        const char* autodetect;
        const char* name;
    } cases[] = {
        {0x0409, "Autodetect", "english"},
        {0x0410, "Rilevamento automatico", "italian"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uikit::test::EnsureApplication();
        hosttest::ResetFixtures();
        hosttest::SetFixture(hosttest::kSerial, "PING", "4");
        hosttest::SetFixture(hosttest::kSerial, "START", "release-ok");
        hosttest::SetFixture(hosttest::kSerial, "UPDATE", "release-ok");
        hosttest::TempDir home;
        hosttest::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
        platform::Registry::SetDword(platform::Hive::CurrentUser,
                                     "Software\\Velmora Group\\Pantegra", "LanguageId", c.language);
        devsim::PortsDirectory ports;
        devsim::PtyDevice com3(ports, "COM3");
        devsim::PtyDevice com5(ports, "COM5");
        hosttest::TestHive hive;
        hive.AddPlugin("Serial-Release", hosttest::kSerial.name, hosttest::kSerial.path, 1);
        hive.AddPlugin("Serial2-Release", hosttest::kSerial2.name, hosttest::kSerial2.path, 1);
        hive.AddPlugin("File-Release", hosttest::kFile.name, hosttest::kFile.path, 3);
        hive.Write();
        uikit::test::MessageBoxRecorder boxes;
        pantegra::CPantegraProgram program;
        ASSERT_TRUE(program.InitInstance());
        ASSERT_EQ(program.App().Language().CurrentLanguage(), c.language);

        const QString autodetect = QString::fromUtf8(c.autodetect);
        const auto expectAutodetectFirst = [&](pantegra::CConnectNewDeviceDlg& dialog,
                                               const std::string& screenshot) {
            EXPECT_EQ(
                hosttest::Items(dialog.DeviceList()),
                QStringList({autodetect, "Another Serial Device", "File Device", "Serial Device"}));
            EXPECT_EQ(dialog.DeviceList()->currentIndex(), 0);
            EXPECT_EQ(hosttest::Items(dialog.ConnectionList()),
                      QStringList({autodetect, "COM3", "COM5", "File"}));
            EXPECT_EQ(dialog.ConnectionList()->currentIndex(), 0);
            EXPECT_EQ(dialog.ConnectionList()->currentText(), autodetect);
            // The other device's list starts with the word too.
            hosttest::Pick(dialog.DeviceList(), hosttest::kFile.name);
            EXPECT_EQ(hosttest::Items(dialog.ConnectionList()), QStringList({autodetect, "File"}));
            EXPECT_EQ(dialog.ConnectionList()->currentText(), autodetect);
            hosttest::Pick(dialog.DeviceList(), autodetect);
            EXPECT_EQ(dialog.ConnectionList()->currentText(), autodetect);
            uikit::test::SaveScreenshot(&dialog, QString::fromStdString(screenshot + "_" + c.name));
        };

        hosttest::AnswerNextDialog({}, {}, [&](pantegra::CConnectNewDeviceDlg& dialog) {
            expectAutodetectFirst(dialog, "host_connect_dialog_autodetect");
        });
        program.Frame().Command(pantegra::kIdFileNew)->trigger();
        EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front().toStdString();

        boxes.QueueAnswer(uikit::IDYES); // the warning before an update
        hosttest::AnswerNextDialog({}, {}, [&](pantegra::CConnectNewDeviceDlg& dialog) {
            expectAutodetectFirst(dialog, "host_firmware_dialog_autodetect");
        });
        program.Frame().Command(pantegra::kIdFirmwareUpdate)->trigger();
        EXPECT_EQ(boxes.Texts().size(), 1u); // the warning only

        // Both times every port was asked; the device answered on COM5 (port index 4).
        const std::vector<std::string> calls = hosttest::FixtureCalls(hosttest::kSerial);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "start 4 1"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "update 4 2"), calls.end());
    }
}

// The host's Italian satellite holds every text of the host, with its placeholders.
TEST(ProgramLanguage, TheItalianSatelliteHasEveryTextOfTheHost) {
    const std::string program = platform::ProgramPath();
    platform::DynLibrary library;
    ASSERT_TRUE(library.Load(program + "ITA.so")) << library.LastError();
    const auto get = library.Function<uikit::GetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
    ASSERT_NE(get, nullptr) << library.LastError();
    const uikit::CResourceModule english(pantegra::HostResourceTables());
    uikit::test::ExpectCompleteTranslation(english, *get());
}

} // namespace
