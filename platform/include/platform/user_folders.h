// Folders for files the program generates: where they go when the folder beside a module is
// not writable (on Windows the program writes them beside itself).
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME/pantegra, or ~/.local/share/pantegra when $XDG_DATA_HOME is not an absolute
// path. The folder need not exist.
std::string UserDataFolder();

// True when `folder` is not empty and the calling process may create files in it.
bool FolderWritable(const std::string& folder);

} // namespace platform
