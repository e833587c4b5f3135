/*
 * Derives folder and help-file paths from a module path, working only on the text around '/' and
 * '.'.
 */
#include "platform/path_text.h"

namespace platform {

std::string ModuleFolder(const std::string& modulePath) {
    if (modulePath.find('/') == std::string::npos) {
        return {};
    }
    const std::string folder = DirectoryOf(modulePath);
    return folder == "/" ? folder : folder + "/";
}

std::string HelpPathFor(const std::string& modulePath) {
    const std::size_t dot = modulePath.find_last_of('.');
    if (dot == std::string::npos) {
        return ".chm";
    }
    const std::size_t slash = modulePath.find_last_of('/');
    // For example, "/opt/a.b/tool" has its last dot before its last slash and gives
    // "/opt/a.b/tool.chm", while "/opt/tool.exe" gives "/opt/tool.chm".
    if (slash != std::string::npos && dot < slash) {
        return modulePath + ".chm"; // the dot belongs to a folder
    }
    return modulePath.substr(0, dot) + ".chm";
}

} // namespace platform
