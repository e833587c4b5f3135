#include "entry/TolvaneApp.h"

#include "platform/path_text.h"
#include "platform/registry.h"
#include "pluginsupport/RS232Handler.h"
#include "ui/KeySystemTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

std::uint8_t protocolFlag = 0;
std::string pluginPath;
std::string currencyListPath;
std::string reportTemplatePath;
namespace {

// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;

} // namespace

const pluginsupport::FwPortSetup& ReaderPortSetup(std::uint8_t protocol) {
    return protocol == kProtocolModBus ? kModBusReaderPort : kLegacyReaderPort;
}

void SetModulePaths() {
    const std::string folder = platform::ModuleFolder(pluginPath);
    currencyListPath = folder + "currencies.txt";
    // Relative to the current folder, like the currency list, when there is no plug-in folder.
    reportTemplatePath = folder + "AuditReportTemplate.html";
}


CPanTegraTolvaneApp::CPanTegraTolvaneApp()
    : language_(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Tolvane",
                                                "PanTegra-Tolvane.so", "PanTegra-Tolvane")) {
    language_.SetResourceSink([](const PantegraResourceTables* tables) {
        return tolvane::KeySystemResources().SetSatellite(tables);
    });
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

bool CPanTegraTolvaneApp::InitInstance() {
    using platform::Hive;
    const auto path =
        platform::Registry::QueryString(Hive::LocalMachine, tolvane::kRegistrationKey, "Pathname");
    if (path && path->size() + 1 <= tolvane::kPathBuffer) {
        language_.SetModuleName(*path);
        pluginPath = *path;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = platform::HelpPathFor(pluginPath);
    return true;
}

} // namespace tolvane
