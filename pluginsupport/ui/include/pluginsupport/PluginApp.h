// The start every device plug-in makes before it serves the host: its registered "Pathname" (or,
// without a readable one, the file the plug-in was loaded from) names the module whose language
// satellites and help files are used, the start-up language is chosen, that language's help file
// is installed and the help path derived. The plug-in's application object builds on this with
// its own registration, path buffer and resources. User-interface thread only.
//
// The object is built and started by the first export the host calls (StartPlugin), never while
// the library is being loaded: at that time the globals of the plug-in's other files may not be
// constructed yet, and a start that wrote them would be undone by their constructors or crash.
// The host calls the plug-in's start export as soon as it has loaded and bound it, so that the
// plug-in starts with the program, in the language the program starts in.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "common/ui_language.h"

namespace uikit {
class CResourceModule;
}

namespace pluginsupport {

// The bytes a plug-in reads its registered "Pathname" into.
inline constexpr std::size_t kRegisteredPathBuffer = 1000;

class CPluginApp {
public:
    // `options` and `resources` make the plug-in's language; its messages are shown in a
    // message box. The registered path is kept in `modulePath` (not owned, outlives the
    // object), a string the rest of the plug-in reads; without one the object keeps its own.
    CPluginApp(pantegra::UiLanguageOptions options, pantegra::CUiLanguage::ResourceSink resources);
    CPluginApp(pantegra::UiLanguageOptions options, pantegra::CUiLanguage::ResourceSink resources,
               std::string& modulePath);
    // The plug-in's texts `texts` take the language's satellite.
    CPluginApp(pantegra::UiLanguageOptions options, uikit::CResourceModule& texts);
    CPluginApp(pantegra::UiLanguageOptions options, uikit::CResourceModule& texts,
               std::string& modulePath);
    CPluginApp(const CPluginApp&) = delete;
    CPluginApp& operator=(const CPluginApp&) = delete;

    // Reads the "Pathname" of `registrationKey` under HKLM. The plug-in reads it into a buffer
    // of `pathBuffer` bytes: a path that fits there with its terminator becomes the language's
    // module name and ModulePath(); without one (missing, not a text, too long) both become the
    // file the plug-in's code was loaded from, so that the files beside the plug-in are still
    // found whatever the working folder. Then chooses
    // the start-up language (the host's first), installs its help file and derives the help
    // path from ModulePath(). Always true.
    bool InitInstance(const char* registrationKey, std::size_t pathBuffer = kRegisteredPathBuffer);

    pantegra::CUiLanguage& Language() { return language_; }
    const std::string& ModulePath() const { return modulePath_; }
    const std::string& HelpFilePath() const { return helpFilePath_; }

protected:
    // For a plug-in that derives its help path by a rule of its own.
    void SetHelpFilePath(std::string path) { helpFilePath_ = std::move(path); }

private:
    pantegra::CUiLanguage language_;
    std::string ownPath_;
    std::string& modulePath_;
    std::string helpFilePath_;
};

// The path of the program or library this code was linked into (dladdr on a symbol of its own).
std::string OwnModulePath();

// Builds and starts the plug-in's application object `App` at the first call and hands it out
// at every call (a function-local static: built once, at a point the caller chooses).
template <class App> App& StartedApp() {
    static App app;
    static const bool started = app.InitInstance();
    static_cast<void>(started);
    return app;
}

// Defined by every plug-in (entry/PluginMain.cpp) as StartedApp<its application>(). Every export
// the host calls begins with it, so the plug-in is started before it does anything, whichever
// export comes first. Hidden: each plug-in binds its own, never another loaded plug-in's.
__attribute__((visibility("hidden"))) void StartPlugin();

} // namespace pluginsupport
