#include "common/module_paths.h"

#include "platform/path_text.h"

namespace pantegra {

std::string ModuleFolder(const std::string& modulePath) {
    if (modulePath.find('/') == std::string::npos) {
        return {};
    }
    const std::string folder = platform::DirectoryOf(modulePath);
    return folder == "/" ? folder : folder + "/";
}

std::string HelpPathFor(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos) {
        return ".chm";
    }
    if (slash != std::string::npos && dot < slash) {
        return path + ".chm"; // the dot belongs to a folder: the file name has no extension
    }
    return path.substr(0, dot) + ".chm";
}

} // namespace pantegra
