/*
 * Defines the module-wide paths and the application object, which passes its language options,
 * resources and pluginPath to CPluginApp.
 */
#include "entry/TallivonApp.h"

#include "model/Config.h"
#include "platform/path_text.h"
#include "ui/TallivonTexts.h"
#include "uikit/resources.h"

namespace tallivon {

std::string pluginPath;
std::string currencyListPath;
std::string reportTemplatePath;

void SetModulePaths() {
    const std::string folder = platform::ModuleFolder(pluginPath);
    // Both file names are appended directly to the folder text that ModuleFolder returns.
    currencyListPath = folder + "currencies.txt";
    reportTemplatePath = folder + "AuditReportTemplate.html";
}

} // namespace tallivon

CPanTegraTallivonApp::CPanTegraTallivonApp()
    : CPluginApp(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Tallivon",
                                                 "PanTegra-QV7.so", "PanTegra-Tallivon"),
                 tallivon::TallivonResources(), tallivon::pluginPath) {}

bool CPanTegraTallivonApp::InitInstance() {
    CPluginApp::InitInstance(tallivon::kRegistrationKey);
    // The load result is ignored here; Device_StartDialog loads the settings again and offers the
    // settings dialog when that load fails.
    tallivon::CConfig().Load();
    return true;
}
