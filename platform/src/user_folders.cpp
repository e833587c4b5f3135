/*
 * Finds the per-user data folder for pantegra and tells whether a folder can be written to.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::string UserDataFolder() {
    // Only an absolute XDG_DATA_HOME counts, so a relative or empty one falls back to HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return std::string(data) + "/pantegra";
    }
    const char* home = std::getenv("HOME");
    // With HOME unset the result is "/.local/share/pantegra".
    return std::string(home != nullptr ? home : "") + "/.local/share/pantegra";
}

bool FolderWritable(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace platform
