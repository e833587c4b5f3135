/*
 * Builds the validator plug-in's application object with its language options and string
 * resources, and starts it under the plug-in's registration key.
 */
#include "entry/QV7App.h"

#include "ui/ValidatorTexts.h"
#include "uikit/resources.h"

CPanTegraQV7App::CPanTegraQV7App()
    : CPluginApp(pantegra::PluginLanguageOptions(qv4hd::kProfileKey, "PanTegra-QV4HD.so",
                                                 "PanTegra-QV4HD"),
                 qv4hd::ValidatorResources()) {}

bool CPanTegraQV7App::InitInstance() {
    return CPluginApp::InitInstance(qv4hd::kRegistrationKey);
}
