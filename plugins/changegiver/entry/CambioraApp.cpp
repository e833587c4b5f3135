#include "entry/CambioraApp.h"

#include <new>

#include "platform/registry.h"
#include "ui/KGResources.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {

std::string deviceFilePath;
bool deviceFound = false;
std::string pluginPath;

namespace {

// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;

std::vector<CKGMainDialog*>& Windows() {
    static std::vector<CKGMainDialog*> windows;
    return windows;
}

} // namespace

const std::vector<CKGMainDialog*>& OpenWindows() {
    return Windows();
}

bool AddOpenWindow(CKGMainDialog* window) {
    try {
        Windows().push_back(window);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool RemoveOpenWindow(std::size_t index) {
    std::vector<CKGMainDialog*>& windows = Windows();
    if (index >= windows.size()) {
        return false;
    }
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void OnMainDialogClosed(ReleaseCallback release, void* releaseArg, CKGMainDialog* window) {
    const std::vector<CKGMainDialog*>& windows = Windows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] == window) {
            RemoveOpenWindow(i);
            break;
        }
    }
    if (release != nullptr) {
        release(releaseArg);
    }
}

std::string HelpPathFor(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ".chm";
    }
    return path.substr(0, dot) + ".chm";
}

CPanTegraCambioraApp::CPanTegraCambioraApp()
    : language_(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Cambiora",
                                                "PanTegra-QV7.so", "PanTegra-Cambiora")) {
    language_.SetResourceSink(
        [](const PantegraResourceTables* tables) { return KGResources().SetSatellite(tables); });
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

bool CPanTegraCambioraApp::InitInstance() {
    using platform::Hive;
    const auto path =
        platform::Registry::QueryString(Hive::LocalMachine, kRegistrationKey, "Pathname");
    if (path && path->size() + 1 <= kPathBuffer) {
        language_.SetModuleName(*path);
        pluginPath = *path;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = HelpPathFor(language_.ModuleName());
    return true;
}

} // namespace cambiora
