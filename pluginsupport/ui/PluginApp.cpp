/*
 * Sets up a plug-in's language and help paths when it starts. The constructors connect the
 * language to its resources and to message boxes. InitInstance then picks the module path, the
 * start-up language and the help path, in that order.
 */
#include "pluginsupport/PluginApp.h"

#include "platform/dynload.h"
#include "platform/path_text.h"
#include "platform/registry.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pluginsupport {
namespace {

// Internal linkage: its address lies in the module this file is linked into, never in another
// plug-in's copy of it.
const char thisModuleMarker = 0;

} // namespace

std::string OwnModulePath() {
    return platform::ModulePathOf(&thisModuleMarker);
}

// Delegates with ownPath_ as the path reference, so modulePath_ names a string this object owns.
// Binding the reference needs only the member's address, not its value.
CPluginApp::CPluginApp(pantegra::UiLanguageOptions options,
                       pantegra::CUiLanguage::ResourceSink resources)
    : CPluginApp(std::move(options), std::move(resources), ownPath_) {}

CPluginApp::CPluginApp(pantegra::UiLanguageOptions options,
                       pantegra::CUiLanguage::ResourceSink resources, std::string& modulePath)
    : language_(std::move(options)), modulePath_(modulePath) {
    language_.SetResourceSink(std::move(resources));
    // Language messages appear in a message box that has no owner window.
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

namespace {

pantegra::CUiLanguage::ResourceSink SatelliteInto(uikit::CResourceModule& texts) {
    // The lambda holds texts by reference, so the resource module must outlive the language that
    // calls it.
    return [&texts](const PantegraResourceTables* tables) { return texts.SetSatellite(tables); };
}

} // namespace

CPluginApp::CPluginApp(pantegra::UiLanguageOptions options, uikit::CResourceModule& texts)
    : CPluginApp(std::move(options), SatelliteInto(texts)) {}

CPluginApp::CPluginApp(pantegra::UiLanguageOptions options, uikit::CResourceModule& texts,
                       std::string& modulePath)
    : CPluginApp(std::move(options), SatelliteInto(texts), modulePath) {}

bool CPluginApp::InitInstance(const char* registrationKey, std::size_t pathBuffer) {
    const auto path =
        platform::Registry::QueryString(platform::Hive::LocalMachine, registrationKey, "Pathname");
    std::string module;
    // The path must fit pathBuffer together with its terminator. With the default of 1000, a
    // 999-character path is taken, and a 1000-character one falls back to the module's own file.
    if (path && !path->empty() && path->size() + 1 <= pathBuffer) {
        module = *path;
    } else {
        module = OwnModulePath();
    }
    // An empty result leaves the module name and ModulePath() as they were. The help path is still
    // derived from ModulePath().
    if (!module.empty()) {
        language_.SetModuleName(module);
        modulePath_ = module;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = platform::HelpPathFor(modulePath_);
    return true;
}

} // namespace pluginsupport
