// Paths a plug-in derives from its registered module path: the folder that holds its program
// data and the help file beside it.
#pragma once

#include <string>

namespace pantegra {

// The folder of `modulePath` with its final separator; empty when it names no folder.
std::string ModuleFolder(const std::string& modulePath);
// `path` with everything from the last dot of its file name replaced by ".chm"; ".chm" alone
// when the path has no dot.
std::string HelpPathFor(const std::string& path);

} // namespace pantegra
