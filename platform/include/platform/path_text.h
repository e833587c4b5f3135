// Text operations on file paths that every module shares.
#pragma once

#include <string>

namespace platform {

// The folder a file path names its file in: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

} // namespace platform
