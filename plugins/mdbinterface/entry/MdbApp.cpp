#include "entry/MdbApp.h"

#include "platform/path_text.h"
#include "platform/registry.h"
#include "ui/MdbTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tq3mdb {
namespace {

// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;

} // namespace

} // namespace tq3mdb

CPanTegraTQ3MDBApp::CPanTegraTQ3MDBApp()
    : language_(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-TQ3-MDB",
                                                "PanTegra-QV4HD.so", "PanTegra-TQ3-MDB")) {
    language_.SetResourceSink([](const PantegraResourceTables* tables) {
        return tq3mdb::MdbResources().SetSatellite(tables);
    });
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

bool CPanTegraTQ3MDBApp::InitInstance() {
    const auto path = platform::Registry::QueryString(platform::Hive::LocalMachine,
                                                      tq3mdb::kRegistrationKey, "Pathname");
    if (path && path->size() + 1 <= tq3mdb::kPathBuffer) {
        language_.SetModuleName(*path);
        modulePath_ = *path;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = platform::HelpPathFor(modulePath_);
    return true;
}
