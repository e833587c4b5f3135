// The start every device plug-in makes when the host loads it: its registered "Pathname" names
// the module whose language satellites and help files are used, the start-up language is
// chosen, that language's help file is installed and the help path derived. The plug-in's
// application object builds on this with its own registration, path buffer and resources.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "common/ui_language.h"

namespace pluginsupport {

class CPluginApp {
public:
    // `options` and `resources` make the plug-in's language; its messages are shown in a
    // message box. The registered path is kept in `modulePath` (not owned, outlives the
    // object), a string the rest of the plug-in reads; without one the object keeps its own.
    CPluginApp(pantegra::UiLanguageOptions options, pantegra::CUiLanguage::ResourceSink resources);
    CPluginApp(pantegra::UiLanguageOptions options, pantegra::CUiLanguage::ResourceSink resources,
               std::string& modulePath);
    CPluginApp(const CPluginApp&) = delete;
    CPluginApp& operator=(const CPluginApp&) = delete;

    // Reads the "Pathname" of `registrationKey` under HKLM. The plug-in reads it into a buffer
    // of `pathBuffer` bytes: only a path that fits there with its terminator becomes the
    // language's module name and ModulePath(); otherwise both keep what they had. Then chooses
    // the start-up language (the host's first), installs its help file and derives the help
    // path from ModulePath(). Always true.
    bool InitInstance(const char* registrationKey, std::size_t pathBuffer);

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

} // namespace pluginsupport
