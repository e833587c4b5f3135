#include "entry/QV7App.h"

#include "ui/ValidatorTexts.h"
#include "uikit/resources.h"

namespace {
// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;
} // namespace

CPanTegraQV7App::CPanTegraQV7App()
    : CPluginApp(pantegra::PluginLanguageOptions(qv4hd::kProfileKey, "PanTegra-QV4HD.so",
                                                 "PanTegra-QV4HD"),
                 [](const PantegraResourceTables* tables) {
                     return qv4hd::ValidatorResources().SetSatellite(tables);
                 }) {}

bool CPanTegraQV7App::InitInstance() {
    return CPluginApp::InitInstance(qv4hd::kRegistrationKey, kPathBuffer);
}
