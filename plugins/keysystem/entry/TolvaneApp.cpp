#include "entry/TolvaneApp.h"

#include "platform/path_text.h"
#include "ui/KeySystemTexts.h"
#include "uikit/resources.h"

namespace tolvane {

std::uint8_t protocolFlag = 0;
std::string pluginPath;
std::string currencyListPath;
std::string reportTemplatePath;

void SetModulePaths() {
    pluginsupport::StartPlugin(); // the start fills pluginPath
    const std::string folder = platform::ModuleFolder(pluginPath);
    currencyListPath = folder + "currencies.txt";
    // Relative to the current folder, like the currency list, when there is no plug-in folder.
    reportTemplatePath = folder + "AuditReportTemplate.html";
}

CPanTegraTolvaneApp::CPanTegraTolvaneApp()
    : CPluginApp(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Tolvane",
                                                 "PanTegra-Tolvane.so", "PanTegra-Tolvane"),
                 tolvane::KeySystemResources(), pluginPath) {}

bool CPanTegraTolvaneApp::InitInstance() {
    return CPluginApp::InitInstance(kRegistrationKey);
}

} // namespace tolvane
