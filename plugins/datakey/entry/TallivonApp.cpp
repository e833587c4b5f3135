#include "entry/TallivonApp.h"

#include "model/Config.h"
#include "platform/path_text.h"
#include "platform/registry.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tallivon {

std::string pluginPath;
std::string currencyListPath;
std::string reportTemplatePath;

namespace {

// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;

} // namespace

void SetModulePaths() {
    const std::string folder = platform::ModuleFolder(pluginPath);
    currencyListPath = folder + "currencies.txt";
    reportTemplatePath = folder + "AuditReportTemplate.html";
}

} // namespace tallivon

CPanTegraTallivonApp::CPanTegraTallivonApp()
    : language_(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Tallivon",
                                                "PanTegra-QV7.so", "PanTegra-Tallivon")) {
    language_.SetResourceSink([](const PantegraResourceTables* tables) {
        return tallivon::TallivonResources().SetSatellite(tables);
    });
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

bool CPanTegraTallivonApp::InitInstance() {
    const auto path = platform::Registry::QueryString(platform::Hive::LocalMachine,
                                                      tallivon::kRegistrationKey, "Pathname");
    if (path && path->size() + 1 <= tallivon::kPathBuffer) {
        language_.SetModuleName(*path);
        tallivon::pluginPath = *path;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = platform::HelpPathFor(tallivon::pluginPath);
    tallivon::CConfig().Load();
    return true;
}
