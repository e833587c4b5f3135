/*
 * Keeps the module's list of open change-giver windows, finds a window by its file, derives the
 * help file's path and builds the application object. The list lives in a function-local static,
 * so it exists from its first use, whatever order static objects are built in. Windows join the
 * list through AddOpenWindow and leave it through OnMainDialogClosed, which finds the entry and
 * hands its index to RemoveOpenWindow. InitInstance runs the base set-up first, then sets the help
 * path from the language that set-up chose.
 */
#include "entry/CambioraApp.h"

#include <algorithm>
#include <new>

#include "files/DeviceDisk.h"
#include "ui/KGMainDialog.h"
#include "ui/KGResources.h"
#include "uikit/resources.h"

namespace cambiora {

std::string deviceFilePath;
bool deviceFound = false;
std::string pluginPath;

namespace {

std::vector<CKGMainDialog*>& Windows() {
    static std::vector<CKGMainDialog*> windows;
    return windows;
}

} // namespace

// Returns the live list, not a copy: a caller that may close windows while it walks the list must
// copy it first.
const std::vector<CKGMainDialog*>& OpenWindows() {
    return Windows();
}

CKGMainDialog* WindowOnFile(const std::string& path) {
    const std::vector<CKGMainDialog*>& windows = Windows();
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const CKGMainDialog* w) {
        return SameFile(w->FilePath(), path);
    });
    return found == windows.end() ? nullptr : *found;
}

// A push_back that throws leaves the list as it was, so only this window goes without entry.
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

void OnMainDialogClosed(CKGMainDialog* window) {
    const std::vector<CKGMainDialog*>& windows = Windows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] == window) {
            RemoveOpenWindow(i);
            // Stops at the first match: erasing shifts the later entries down, so going on with
            // the same loop would skip the entry after it.
            break;
        }
    }
}

std::string HelpPathFor(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // The dot must lie in the last path component. For "/a.b/lang" the dot comes before the slash,
    // so the result is "/a.b/lang.chm"; "/x/lang.so" gives "/x/lang.chm".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ".chm";
    }
    return path.substr(0, dot) + ".chm";
}

CPanTegraCambioraApp::CPanTegraCambioraApp()
    : CPluginApp(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Cambiora",
                                                 "PanTegra-QV7.so", "PanTegra-Cambiora"),
                 KGResources(), pluginPath) {}

bool CPanTegraCambioraApp::InitInstance() {
    CPluginApp::InitInstance(kRegistrationKey);
    // The change giver's own rule, from the language's module name: a name without an
    // extension gets ".chm" appended.
    SetHelpFilePath(HelpPathFor(Language().ModuleName()));
    return true;
}

} // namespace cambiora
