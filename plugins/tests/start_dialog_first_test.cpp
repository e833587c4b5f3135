// Every plug-in starts itself at whichever of its exports the host calls first. Connect New
// Device with the device and the connection both named calls Device_StartDialog without a ping
// before it: the plug-in's window must still come up started, in the language the user chose in
// the host (Italian here, from the satellite beside the plug-in), with its device read.
// A language chosen in the host's menu while the program runs takes effect at the next start
// only: a plug-in whose window is first asked for after the choice still speaks the language the
// program started in.
// Each case runs in a child process of its own, so that the plug-in is loaded fresh and nothing
// of it has run before the window is asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include "autodetect_dialog.h"
#include "datakey/datakey_sim.h"
#include "harness/pty_device.h"
#include "host/command_ids.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "image_files.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "mdbinterface/mdb_interface_sim.h"
#include "platform/registry.h"
#include "plugin_language.h"
#include "protocol/ModBusReaderMap.h"
#include "stored_settings.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/file_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/widget_text.h"
#include "validator/validator_sim.h"

namespace {

using platform::Hive;
using platform::Registry;

constexpr std::uint32_t kEnglish = 0x0409;
constexpr std::uint32_t kItalian = 0x0410;

// What a case starts on: its simulated devices (kept alive for the case) and, for a plug-in
// that asks for a file, the file the user picks.
struct Scene {
    devsim::PortsDirectory& ports;
    std::string work;
    std::vector<std::shared_ptr<void>> devices;
    std::optional<QString> chosenFile;
};

// What the window shows in one language.
struct WindowTexts {
    const char* readyLabel; // once it has read its device
    const char* cancel;     // the window's Cancel
};

struct FirstStartCase {
    const char* name;
    const char* plugin;     // the plug-in's file name
    const char* connection; // named in Connect New Device
    std::function<void(Scene&)> prepare;
    WindowTexts italian;
    WindowTexts english;
};

// How the program's language came about.
enum class Session {
    StartedInItalian,       // Italian stored before the start
    ItalianChosenInTheMenu, // English stored; Italian chosen in the menu after the start
};

void PrintTo(const FirstStartCase& c, std::ostream* out) {
    *out << c.name;
}

void PrepareValidator(Scene& s) {
    s.devices.push_back(std::make_shared<devsim::validator::ValidatorSim>(s.ports, "COM3"));
}

void PrepareMdbInterface(Scene& s) {
    s.devices.push_back(std::make_shared<devsim::MdbInterfaceSim>(s.ports, "COM3"));
}

void PrepareDataKey(Scene& s) {
    // Stored settings: the window opens without asking for them.
    const char* key = "Software\\Velmora Group\\PanTegra-Tallivon";
    for (const char* flag : {"PwdFields", "MassProduction", "ExtendedEVA", "FTDIinstalled"}) {
        Registry::SetDword(Hive::CurrentUser, key, flag, 0);
    }
    Registry::SetString(Hive::CurrentUser, key, "DownloadPath", "");
    s.devices.push_back(std::make_shared<devsim::DataKeySim>(s.ports, "COM3"));
}

void PrepareKeySystem(Scene& s) {
    entrytest::StoreCompleteSettings();
    auto reader = std::make_shared<devsim::ModbusReaderSim>(s.ports, "COM3");
    namespace reader_map = tolvane::reader_map;
    reader->SetRegister(reader_map::kFirmware, 0x0300);
    reader->SetRegister(reader_map::kReleaseDate, 0x3E6F);
    reader->SetRegister(reader_map::kCurrency, 0x0205);
    s.devices.push_back(reader);
}

// No ping has found a device disk: the change-giver asks for an image file.
void PrepareChangeGiver(Scene& s) {
    const std::string image = s.work + "/Config.KG6";
    cgtest::WriteImage(image, 123456);
    s.chosenFile = QString::fromStdString(image);
}

const FirstStartCase kCases[] = {
    {"Validator",
     "PanTegra-QV4HD.so",
     "COM3",
     PrepareValidator,
     {"Ping OK", "&Annulla"},
     {"Ping OK", "&Cancel"}},
    {"MdbInterface",
     "PanTegra-TQ3-MDB.so",
     "COM3",
     PrepareMdbInterface,
     {"Ping OK", "Annulla"},
     {"Ping OK", "Cancel"}},
    {"DataKey",
     "PanTegra-Tallivon.so",
     "COM3",
     PrepareDataKey,
     {"Ping: OK", "Annulla"},
     {"Ping: OK", "Cancel"}},
    {"KeySystem",
     "PanTegra-Tolvane.so",
     "COM3",
     PrepareKeySystem,
     {"Ping: OK", "Annulla"},
     {"Ping: OK", "Cancel"}},
    {"ChangeGiver",
     "PanTegra-Cambiora.so",
     "File",
     PrepareChangeGiver,
     {"Matricola : 123456", "Annulla"},
     {"Serial : 123456", "Cancel"}},
};

bool WaitFor(const std::function<bool()>& done) {
    return uikit::test::WaitFor(done, 30000);
}

// Tools > Language > `language` in the program's menu; the restart notice it shows is answered.
bool ChooseLanguageInTheMenu(pantegra::CMainFrame& frame, const QString& language,
                             uikit::test::MessageBoxRecorder& boxes) {
    for (QAction* title : frame.menuBar()->actions()) {
        if (title->text() == "Tools" && title->menu() != nullptr) {
            emit title->menu()->aboutToShow();
        }
    }
    QMenu* menu = frame.LanguageMenu();
    for (QAction* item : menu != nullptr ? menu->actions() : QList<QAction*>()) {
        if (item->text() == language) {
            item->trigger();
            const bool noticed = boxes.Texts() == std::vector<QString>{"Riavviare PanTegra"};
            boxes.Clear();
            return noticed;
        }
    }
    return false;
}

// The child's life: the program starts, the case's device and connection are named in Connect
// New Device, the window comes up and is closed with its Cancel. The exit code names the first
// thing that went wrong (0: none).
int OpenFirst(const FirstStartCase& c, Session session, const std::string& work) {
    devsim::PortsDirectory ports;
    Scene scene{ports, work, {}, {}};
    c.prepare(scene);
    const uikit::FileDialogHook previousHook =
        uikit::SetFileDialogHook([&scene](const uikit::FileDialogRequest&) {
            std::optional<QString> answer = scene.chosenFile;
            scene.chosenFile.reset();
            return answer;
        });
    uikit::test::MessageBoxRecorder boxes{uikit::IDOK};
    pantegra::CPantegraProgram program;
    if (!program.InitInstance()) {
        return 10;
    }
    program.Frame().resize(1200, 860); // room for the whole window in the screenshot
    const bool italian = session == Session::StartedInItalian;
    if (!italian && !ChooseLanguageInTheMenu(program.Frame(), "italiano", boxes)) {
        std::fprintf(stderr, "Italian could not be chosen in the menu\n");
        return 18;
    }
    const WindowTexts& texts = italian ? c.italian : c.english;
    std::string deviceName;
    std::string pluginPath;
    for (const auto& [name, device] : program.App().Devices()) {
        if (std::filesystem::path(device->GetDllPath()).filename() == c.plugin) {
            deviceName = name;
            pluginPath = device->GetDllPath();
        }
    }
    if (deviceName.empty()) {
        std::fprintf(stderr, "%s is not registered\n", c.plugin);
        return 11;
    }
    entrytest::ChooseInNextDialog(QString::fromStdString(deviceName), c.connection);
    program.Frame().Command(pantegra::kIdFileNew)->trigger();

    const QList<QMdiSubWindow*> windows = program.Frame().MdiArea()->subWindowList();
    if (windows.size() != 1) {
        std::fprintf(stderr, "%d windows open; %s\n", static_cast<int>(windows.size()),
                     boxes.Texts().empty() ? "no message"
                                           : boxes.Texts().front().toStdString().c_str());
        return 12;
    }
    QPointer<QWidget> window = windows[0]->widget();
    if (hosttest::SpeaksItalian(pluginPath) != italian) {
        std::fprintf(stderr, "%s did not start in the language the program started in\n", c.plugin);
        return 13;
    }
    if (!WaitFor([&] {
            return uikit::test::LabelWithText(window, QString::fromUtf8(texts.readyLabel)) !=
                   nullptr;
        })) {
        std::fprintf(stderr, "no \"%s\" in the window\n", texts.readyLabel);
        return 17;
    }
    QPushButton* cancel = nullptr;
    if (!WaitFor([&] {
            cancel = uikit::test::ButtonWithText(window, QString::fromUtf8(texts.cancel));
            return cancel != nullptr && cancel->isEnabled();
        })) {
        std::fprintf(stderr, "no enabled \"%s\" in the window\n", texts.cancel);
        return 14;
    }
    uikit::test::SaveScreenshot(&program.Frame(), QStringLiteral("start_dialog_first_") + c.name +
                                                      (italian ? "" : "_after_language_choice"));
    if (!boxes.Texts().empty()) {
        std::fprintf(stderr, "message: %s\n", boxes.Texts().front().toStdString().c_str());
        return 15;
    }
    cancel->click();
    if (!WaitFor([&] { return window.isNull(); })) {
        return 16;
    }
    uikit::SetFileDialogHook(previousHook);
    return 0;
}

[[noreturn]] void RunChild(const FirstStartCase& c, Session session) {
    uikit::test::EnsureApplication();
    int code = 0;
    {
        testsupport::TempDir work;
        testsupport::ScopedEnv hklm("PANTEGRA_HKLM", PANTEGRA_BUILD_HIVE);
        testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", work.Path() + "/HKCU.reg");
        Registry::SetDword(Hive::CurrentUser, "Software\\Velmora Group\\PanTegra", "LanguageId",
                           session == Session::StartedInItalian ? kItalian : kEnglish);
        // From a folder that holds no plug-in file: the plug-in finds its own beside it.
        std::filesystem::current_path(work.Path());
        code = OpenFirst(c, session, work.Path());
        std::filesystem::current_path("/");
    }
    std::exit(code);
}

class StartDialogFirst : public ::testing::TestWithParam<FirstStartCase> {};

TEST_P(StartDialogFirst, WindowComesUpStartedWithoutAPingBeforeIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(GetParam(), Session::StartedInItalian), ::testing::ExitedWithCode(0), "");
}

TEST_P(StartDialogFirst, LanguageChosenInTheMenuWaitsForTheNextStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(GetParam(), Session::ItalianChosenInTheMenu), ::testing::ExitedWithCode(0),
                "");
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, StartDialogFirst, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FirstStartCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
