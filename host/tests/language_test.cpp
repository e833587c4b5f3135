// The program started in Italian with the host's real satellite beside it: its own texts and
// those of the UI framework (standard buttons, its own messages) are Italian, and so are the
// splash's version text and the notice that no help is installed.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "fixture_control.h"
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
