// Text operations on file paths that every module shares.
#pragma once

#include <string>

namespace platform {

// The folder a file path names its file in: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

// The folder of a module's path with its final separator, where its program data lies; empty
// when the path names no folder.
std::string ModuleFolder(const std::string& modulePath);

// The help file beside a module: `modulePath` with everything from the last dot of its file
// name replaced by ".chm", the path with ".chm" appended when its file name has no dot, and
// ".chm" alone for a path without any dot (an empty module path included).
std::string HelpPathFor(const std::string& modulePath);

// A file name built from device or file data, made safe to use inside a folder: only ASCII
// letters and digits, "-", "_", "." and spaces are kept (and the bytes of non-ASCII UTF-8
// letters), every other character is dropped, and a name of dots alone becomes empty.
std::string SafeFileName(const std::string& name);

} // namespace platform
