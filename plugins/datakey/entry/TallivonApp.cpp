#include "entry/TallivonApp.h"

#include "model/Config.h"
#include "platform/path_text.h"
#include "ui/TallivonTexts.h"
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
    : CPluginApp(
          pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Tallivon",
                                          "PanTegra-QV7.so", "PanTegra-Tallivon"),
          [](const PantegraResourceTables* tables) {
              return tallivon::TallivonResources().SetSatellite(tables);
          },
          tallivon::pluginPath) {}

bool CPanTegraTallivonApp::InitInstance() {
    CPluginApp::InitInstance(tallivon::kRegistrationKey, tallivon::kPathBuffer);
    tallivon::CConfig().Load();
    return true;
}
