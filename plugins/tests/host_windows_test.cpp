// The real program with every plug-in the build registers, run from a folder that holds no
// plug-in file, as a user starts it: for each plug-in, Connect New Device autodetects its
// simulated device, the plug-in's window opens in the frame's MDI area, a file the plug-in
// reads from its own folder is found there, and Cancel closes the window and gives the
// connection back. What each plug-in reads from its folder:
//   validator, MDB interface  their Italian satellite (the window's texts)
//   data key                  the audit report template (a downloaded audit's report)
//   change-giver              the audit report template in Audit/ (an audit file's report)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "autodetect_dialog.h"
#include "datakey/audit_block_builder.h"
#include "datakey/datakey_sim.h"
#include "generated_audit.h"
#include "harness/pty_device.h"
#include "host/host_texts.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "image_files.h"
#include "mdbinterface/mdb_interface_sim.h"
#include "platform/registry.h"
#include "testsupport/Files.h"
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

constexpr std::uint32_t kItalian = 0x0410;

bool WaitFor(const std::function<bool()>& done) {
    return uikit::test::WaitFor(done, 30000);
}

using uikit::test::ButtonWithText;
using uikit::test::LabelWithText;

// The host's own "Autodetect", in the language the program runs in.
QString Autodetect() {
    return QString::fromStdString(pantegra::HostText(pantegra::HostString::Autodetect));
}

// What a case works with: its folders, its simulated devices, and what the opener was asked.
struct Scene {
    devsim::PortsDirectory& ports;
    std::string volumes;    // stand-in removable volumes
    std::string openedFile; // where the stand-in opener writes what it was asked to open
    std::vector<std::shared_ptr<void>> devices;
    std::vector<QString> fileAnswers; // file dialogs, in order; none left: Cancel
    std::vector<std::string> written; // files the case wrote beside the plug-ins, removed after

    std::string Opened() const {
        return std::filesystem::exists(openedFile) ? testsupport::ReadWholeFile(openedFile)
                                                   : std::string();
    }
};

struct PluginCase {
    const char* name;
    std::uint32_t languageId; // 0: the user's, English here
    const char* connection;   // what Autodetect runs on
    std::function<void(Scene&)> prepare;
    const char* readyLabel;   // the window shows it once it has read its device
    const char* cancelButton; // in the window's language
    // Checks, with the open window, the file the plug-in reads from its folder.
    std::function<void(Scene&, QWidget*)> besideThePlugin;
};

// Names the case in test names and failure messages.
void PrintTo(const PluginCase& c, std::ostream* out) {
    *out << c.name;
}

// The validator and the MDB interface read nothing from their folder but their satellites.
void ShowsItalianCancel(Scene&, QWidget* window, const char* text) {
    EXPECT_NE(ButtonWithText(window, QString::fromUtf8(text)), nullptr)
        << "the Italian satellite beside the plug-in was not loaded";
}

void PrepareValidator(Scene& s) {
    s.devices.push_back(std::make_shared<devsim::validator::ValidatorSim>(s.ports, "COM3"));
}

void PrepareMdbInterface(Scene& s) {
    s.devices.push_back(std::make_shared<devsim::MdbInterfaceSim>(s.ports, "COM3"));
}

constexpr std::uint32_t kAuditSerial = 4711;

void PrepareDataKey(Scene& s) {
    // Stored settings: the window opens without asking for them.
    const char* key = "Software\\Velmora Group\\PanTegra-Tallivon";
    for (const char* flag : {"PwdFields", "MassProduction", "ExtendedEVA", "FTDIinstalled"}) {
        ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, key, flag, 0));
    }
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, key, "DownloadPath", ""));
    auto sim = std::make_shared<devsim::DataKeySim>(s.ports, "COM3");
    sim->SetAuditMemory(devsim::BuildAuditMemory({devsim::SampleAudit(kAuditSerial, 3)}));
    s.devices.push_back(sim);
}

// Downloads the key's audit and double-clicks it: the report is filled from the template
// beside the plug-in and handed to the opener.
void DataKeyReport(Scene& s, QWidget* window) {
    QPushButton* download = ButtonWithText(window, "Download Audit");
    QPushButton* cancel = ButtonWithText(window, "Cancel");
    QPushButton* exportAll = ButtonWithText(window, "Export All");
    QTableView* grid = window->findChild<QTableView*>();
    ASSERT_TRUE(download != nullptr && cancel != nullptr && exportAll != nullptr &&
                grid != nullptr);
    // A click that finds the poll talking to the key does nothing: the user clicks again.
    ASSERT_TRUE(WaitFor([&] {
        if (exportAll->isEnabled()) { // there are audits to export
            return true;
        }
        if (download->isEnabled() && cancel->isEnabled()) {
            download->click();
        }
        return false;
    }));
    const QRect cell = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(WaitFor([&] { return !s.Opened().empty(); }));
    const std::string report = s.Opened();
    s.written.push_back(report);
    EXPECT_EQ(std::filesystem::path(report).parent_path(),
              std::filesystem::path(std::getenv("PANTEGRA_BIN_DIR")))
        << report;
    const std::string html = testsupport::ReadWholeFile(report);
    EXPECT_NE(html.find("<html"), std::string::npos) << "not filled from the template";
    EXPECT_NE(html.find(std::to_string(kAuditSerial)), std::string::npos);
}

void PrepareChangeGiver(Scene& s) {
    const std::string disk = s.volumes + "/Velmora";
    std::filesystem::create_directories(disk);
    cgtest::WriteImage(disk + "/Config.KG6", 123456);
    testsupport::WriteWholeFile(disk + "/Audit0001.txt", cgtest::GeneratedAudit(3));
}

// Builds the report of the disk's audit file: filled from the template in the plug-in's
// Audit folder, written there and handed to the opener.
void ChangeGiverReport(Scene& s, QWidget* window) {
    s.fileAnswers.push_back(QString::fromStdString(s.volumes + "/Velmora/Audit0001.txt"));
    QPushButton* audit = ButtonWithText(window, "Audit");
    ASSERT_NE(audit, nullptr);
    audit->click();
    ASSERT_TRUE(WaitFor([&] { return !s.Opened().empty(); }));
    const std::string report = s.Opened();
    s.written.push_back(report);
    EXPECT_EQ(std::filesystem::path(report).parent_path(),
              std::filesystem::path(std::getenv("PANTEGRA_BIN_DIR")) / "Audit")
        << report;
    const std::string html = testsupport::ReadWholeFile(report);
    EXPECT_NE(html.find("<html"), std::string::npos) << "not filled from the template";
    EXPECT_NE(html.find("4455"), std::string::npos); // the audit's machine serial
}

const PluginCase kCases[] = {
    {"Validator", kItalian, "COM3", PrepareValidator, "Ping OK", "&Annulla",
     [](Scene& s, QWidget* w) { ShowsItalianCancel(s, w, "&Annulla"); }},
    {"MdbInterface", kItalian, "COM3", PrepareMdbInterface, "Ping OK", "Annulla",
     [](Scene& s, QWidget* w) { ShowsItalianCancel(s, w, "Annulla"); }},
    {"DataKey", 0, "COM3", PrepareDataKey, "Ping: OK", "Cancel", DataKeyReport},
    {"ChangeGiver", 0, "File", PrepareChangeGiver, "Serial : 123456", "Cancel", ChangeGiverReport},
};

class HostWindows : public ::testing::TestWithParam<PluginCase> {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        std::filesystem::create_directories(scene.volumes);
        // An opener that notes what it was asked to open instead of starting a browser.
        const std::string tools = work.File("tools");
        std::filesystem::create_directories(tools);
        testsupport::WriteWholeFile(tools + "/xdg-open",
                                    "#!/bin/sh\nprintf '%s' \"$1\" > '" + scene.openedFile + "'\n");
        std::filesystem::permissions(tools + "/xdg-open", std::filesystem::perms::owner_all);
        path = std::make_unique<testsupport::ScopedEnv>("PATH", tools + ":" + std::getenv("PATH"));
        previousHook = uikit::SetFileDialogHook([this](const uikit::FileDialogRequest&) {
            if (scene.fileAnswers.empty()) {
                return std::optional<QString>();
            }
            const QString answer = scene.fileAnswers.front();
            scene.fileAnswers.erase(scene.fileAnswers.begin());
            return std::optional<QString>(answer);
        });
        if (GetParam().languageId != 0) {
            ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, "Software\\Velmora Group\\PanTegra",
                                           "LanguageId", GetParam().languageId));
        }
        GetParam().prepare(scene);
        std::filesystem::current_path(foreignFolder.Path());
        program = std::make_unique<pantegra::CPantegraProgram>();
        ASSERT_TRUE(program->InitInstance());
        program->Frame().resize(1200, 860); // room for the whole window in the screenshot
    }
    void TearDown() override {
        program.reset();
        std::filesystem::current_path(startFolder);
        uikit::SetFileDialogHook(previousHook);
        for (const std::string& file : scene.written) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }

    std::uint8_t Mark() const {
        return program->App().Connections().at(GetParam().connection)->InUse();
    }

    const std::filesystem::path startFolder = std::filesystem::current_path();
    testsupport::TempDir foreignFolder;
    testsupport::TempDir work;
    testsupport::ScopedEnv hklm{"PANTEGRA_HKLM", PANTEGRA_BUILD_HIVE};
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", work.File("HKCU.reg")};
    testsupport::ScopedEnv volumesEnv{"PANTEGRA_VOLUMES", work.File("volumes")};
    devsim::PortsDirectory ports;
    Scene scene{ports, work.File("volumes"), work.File("opened.txt"), {}, {}, {}};
    std::unique_ptr<testsupport::ScopedEnv> path;
    uikit::FileDialogHook previousHook;
    uikit::test::MessageBoxRecorder boxes{uikit::IDOK};
    std::unique_ptr<pantegra::CPantegraProgram> program;
};

TEST_P(HostWindows, AutodetectedDeviceOpensItsWindowWithTheFilesBesideThePlugin) {
    const PluginCase& c = GetParam();
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "currencies.txt"));
    entrytest::ChooseInNextDialog(Autodetect(), c.connection);
    program->Frame().Command(pantegra::kIdFileNew)->trigger();

    const QList<QMdiSubWindow*> windows = program->Frame().MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1) << (boxes.Texts().empty() ? "" : boxes.Texts()[0].toStdString());
    QPointer<QWidget> window = windows[0]->widget();
    const bool marked = c.connection != std::string("File"); // never marked
    EXPECT_EQ(Mark(), marked ? 1 : 0);
    ASSERT_TRUE(WaitFor([&] { return LabelWithText(window, c.readyLabel) != nullptr; }));
    QPushButton* cancel = ButtonWithText(window, QString::fromUtf8(c.cancelButton));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));

    c.besideThePlugin(scene, window);
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0].toStdString();
    uikit::test::SaveScreenshot(&program->Frame(), QStringLiteral("host_windows_") + c.name);

    ASSERT_TRUE(WaitFor([&] { return cancel->isEnabled(); }));
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(program->Frame().MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(Mark(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, HostWindows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PluginCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
